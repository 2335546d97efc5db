// The registry store while another program holds its lock, and a store file
// that can only be read.

#include "platform/Exceptions.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryStore.h"
#include "shared/WinRegistry.h"

#include "tests/support/ConfigHome.h"
#include "tests/support/Numbered.h"
#include "tests/support/ReadOnlyFile.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/Sqlite3Tool.h"
#include "tests/support/StoreLock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace platform;
using testing_support::Numbered;
using testing_support::ScopedConfigHome;
using testing_support::ScopedDialogs;
using testing_support::ScopedReadOnlyFile;
using testing_support::Sqlite3;
using testing_support::StoreLock;

namespace {

class RegistryContentionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Written by a program that has ended: a lock on all access can only
        // be taken while no other connection is open.
        TWinRegistry seed(HKEY_CURRENT_USER, "Software\\Muralto\\",
                          {"cfg_Action|2|Integer", "cfg_FileInUse|/home/u/a.mrl|String", "cfg_Activate|True|Boolean",
                           "cfg_LastAplly|01/03/2024 10:00:00|DateTime"});
        ASSERT_TRUE(seed.WriteAll());
    }
    std::string Stored(const std::string &name) {
        return Sqlite3(m_home.RegistryFile(), "SELECT hex(data) FROM reg_value WHERE name = '" + name + "'");
    }
    // The class name of what the call raises.
    static std::string Raised(const std::function<void()> &call) {
        try {
            call();
        } catch (const Exception &e) {
            return std::string(e.ClassName()) + ": " + e.what();
        }
        return "nothing";
    }

    ScopedConfigHome m_home;
    ScopedDialogs m_dialogs;
    TWinRegistry m_reg{HKEY_CURRENT_USER, "Software\\Muralto\\", {}};
};

} // namespace

TEST_F(RegistryContentionTest, AValueKeptFromReadingByALockIsNoMissingValue) {
    StoreLock lock(MURALTO_REGISTRY_WRITER, StoreLock::AllAccess);
    ASSERT_TRUE(lock.Held());
    TWinRegistry other(HKEY_CURRENT_USER, "Software\\Muralto\\", {});
    // Each type, the text among them, tells "not read" from "not there".
    for (const char *line : {"cfg_Action||Integer", "cfg_FileInUse||String", "cfg_Activate||Boolean",
                             "cfg_LastAplly||DateTime", "cfg_Nothing||String"})
        EXPECT_EQ(Raised([&] { other.ReadValue(line); }),
                  "ERegistryBusy: Failed to get data for '" + TWinRegistry::SplitLine(line)[0] + "'")
            << line;
    std::size_t n = 0;
    other.SetRegistryLines({"cfg_Action||Integer"});
    EXPECT_EQ(ReadRegistryLine(other, n, [](const TVariant &) {}), TLineRead::Busy);

    lock.Release();
    EXPECT_EQ(ReadRegistryLine(other, n, [](const TVariant &v) { EXPECT_EQ(v.AsInteger(), 2); }), TLineRead::Read);
    other.SetRegistryLines({"cfg_Nothing||Integer"});
    EXPECT_EQ(ReadRegistryLine(other, n, [](const TVariant &) {}), TLineRead::Failed);
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(RegistryContentionTest, WritesThatCannotGetTheLockAreKeptAndWrittenLater) {
    struct Case {
        StoreLock::Kind kind;
        const char *what;
    };
    for (const Case c : {Case{StoreLock::AllAccess, "all access"}, Case{StoreLock::WritesOnly, "writes only"}}) {
        StoreLock lock(MURALTO_REGISTRY_WRITER, c.kind);
        ASSERT_TRUE(lock.Held()) << c.what;
        m_reg.WriteValue("cfg_Action|4|Integer");
        m_reg.WriteTogether([](TRegistry &r) {
            r.WriteString("cfg_CurrentIMG", "/fotos/b.jpg");
            r.WriteInteger("cfg_CurrentImgPos", 1);
        });
        // Written over again while kept: the last value goes to the store.
        m_reg.WriteValue("cfg_Action|5|Integer");
        EXPECT_TRUE(m_reg.HasPendingWrites()) << c.what;
        EXPECT_EQ(m_reg.ReadValue("cfg_Action||Integer").AsInteger(), 5) << "a kept value reads as written";
        if (c.kind == StoreLock::WritesOnly) {
            EXPECT_EQ(Stored("cfg_Action"), "02000000") << "readers see the stored value meanwhile";
        }
        EXPECT_FALSE(m_reg.WritePendingValues()) << c.what;

        lock.Release();
        // The next access writes what was kept, before anything else.
        m_reg.WriteValue("cfg_FileInUse|/home/u/b.mrl|String");
        EXPECT_FALSE(m_reg.HasPendingWrites()) << c.what;
        EXPECT_EQ(Stored("cfg_Action"), "05000000") << c.what;
        EXPECT_EQ(Stored("cfg_CurrentImgPos"), "01000000") << c.what;
        EXPECT_EQ(Sqlite3(m_home.RegistryFile(), "SELECT data FROM reg_value WHERE name = 'cfg_CurrentIMG'"),
                  "/fotos/b.jpg");
        EXPECT_EQ(Sqlite3(m_home.RegistryFile(), "SELECT data FROM reg_value WHERE name = 'cfg_FileInUse'"),
                  "/home/u/b.mrl");
        m_reg.WriteValue("cfg_Action|2|Integer");
    }
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(RegistryContentionTest, TheProgramsLoopWritesWhatWasKept) {
    StoreLock lock(MURALTO_REGISTRY_WRITER, StoreLock::WritesOnly);
    ASSERT_TRUE(lock.Held());
    m_reg.WriteValue("cfg_Action|4|Integer");
    ASSERT_TRUE(m_reg.HasPendingWrites());
    lock.Release();
    // No further call of the program: its loop's timer writes the value.
    QElapsedTimer waited;
    waited.start();
    while (m_reg.HasPendingWrites() && waited.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    EXPECT_FALSE(m_reg.HasPendingWrites());
    EXPECT_EQ(Stored("cfg_Action"), "04000000");
}

TEST_F(RegistryContentionTest, AnActionWaitsOnceForTheLockHoweverManyValuesItWrites) {
    struct Case {
        const char *journal;
        StoreLock::Kind kind;
        const char *what;
    };
    const Case cases[] = {
        {"WAL", StoreLock::WritesOnly, "a writer holds the WAL store"},
        {"DELETE", StoreLock::ReadTransaction, "a reader holds the rollback store"},
    };
    for (const Case &c : cases) {
        Sqlite3(m_home.RegistryFile(), std::string("PRAGMA journal_mode=") + c.journal);
        TWinRegistry reg(HKEY_CURRENT_USER, "Software\\Muralto\\", {});
        StoreLock lock(MURALTO_REGISTRY_WRITER, c.kind);
        ASSERT_TRUE(lock.Held()) << c.what;
        for (int action = 0; action < 2; ++action) {
            const int waits = RegistryLockWaits();
            {
                TRegistryAction saving;
                for (int i = 0; i < 12; ++i) {
                    reg.WriteValue(Numbered("v", i) + Numbered("|", 10 * action + i) + "|Integer");
                    // Reads go through meanwhile; they do not renew the wait.
                    EXPECT_EQ(reg.ReadValue("cfg_FileInUse||String").AsString(), "/home/u/a.mrl") << c.what;
                }
            }
            // Each action waits once: the first write that met the lock; the
            // others were kept at once.
            EXPECT_EQ(RegistryLockWaits() - waits, 1) << c.what << " action " << action;
            EXPECT_TRUE(reg.HasPendingWrites()) << c.what;
        }
        EXPECT_EQ(Sqlite3(m_home.RegistryFile(), "SELECT count(*) FROM reg_value WHERE name LIKE 'v%'"), "0");
        lock.Release();
        EXPECT_TRUE(reg.WritePendingValues()) << c.what;
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(reg.ReadValue(Numbered("v", i) + "||Integer").AsInteger(), 10 + i) << c.what;
        Sqlite3(m_home.RegistryFile(), "DELETE FROM reg_value WHERE name LIKE 'v%'");
    }
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(RegistryContentionTest, AtExitWhatTheLockKeepsIsWrittenWhenTheComponentGoes) {
    {
        // The lock goes while the component's end waits for it.
        StoreLock lock(MURALTO_REGISTRY_WRITER, StoreLock::WritesOnly, TWinRegistry::ExitWaitMs / 4);
        ASSERT_TRUE(lock.Held());
        TWinRegistry reg(HKEY_CURRENT_USER, "Software\\Muralto\\", {});
        TRegistryAction shutdown;
        reg.WriteValue("cfg_Action|4|Integer");
        ASSERT_TRUE(reg.HasPendingWrites());
        const int waits = RegistryLockWaits();
        // The exit's wait is spent: no second wait, nothing raised, the value kept.
        EXPECT_EQ(Raised([&] { reg.WritePendingAtExit(); }), "nothing");
        EXPECT_EQ(RegistryLockWaits(), waits);
        EXPECT_TRUE(reg.HasPendingWrites());
    }
    EXPECT_EQ(Stored("cfg_Action"), "04000000");
}

TEST_F(RegistryContentionTest, AtExitWhatTheLockStillKeepsIsToldOnStandardError) {
    // The lock outlasts the component's end: the value is lost, and said so.
    StoreLock lock(MURALTO_REGISTRY_WRITER, StoreLock::WritesOnly);
    ASSERT_TRUE(lock.Held());
    testing::internal::CaptureStderr();
    {
        TWinRegistry reg(HKEY_CURRENT_USER, "Software\\Muralto\\", {});
        TRegistryAction shutdown;
        reg.WriteValue("cfg_Action|4|Integer");
        reg.WriteValue("cfg_ConType|3|Integer");
        ASSERT_TRUE(reg.HasPendingWrites());
    }
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("Failed to set data for 'cfg_Action'"), std::string::npos) << told;
    EXPECT_NE(told.find("Failed to set data for 'cfg_ConType'"), std::string::npos) << told;
    lock.Release();
    EXPECT_EQ(Stored("cfg_Action"), "02000000");
}

TEST_F(RegistryContentionTest, AStoreThatCanOnlyBeReadIsRead) {
    // The file and its folder, which then cannot take the store's
    // shared-memory file either; then the file alone.
    for (const bool folderToo : {true, false}) {
        ScopedReadOnlyFile file(m_home.RegistryFile());
        std::optional<ScopedReadOnlyFile> folder;
        if (folderToo)
            folder.emplace(m_home.Folder() + "/muralto");
        if (!file.Done() || (folder && !folder->Done()))
            GTEST_SKIP() << "no read-only file can be made here";
        TWinRegistry other(HKEY_CURRENT_USER, "Software\\Muralto\\", {});
        EXPECT_EQ(other.ReadValue("cfg_Action||Integer").AsInteger(), 2) << folderToo;
        EXPECT_EQ(other.ReadValue("cfg_FileInUse||String").AsString(), "/home/u/a.mrl") << folderToo;
        EXPECT_TRUE(other.ReadValue("cfg_Activate||Boolean").AsBoolean()) << folderToo;
        // Writes fail with their message, and nothing is kept for later.
        EXPECT_EQ(Raised([&] { other.WriteValue("cfg_Action|3|Integer"); }),
                  "ERegistryException: Failed to set data for 'cfg_Action'")
            << folderToo;
        EXPECT_FALSE(other.HasPendingWrites());
        EXPECT_EQ(other.ReadValue("cfg_Action||Integer").AsInteger(), 2) << folderToo;
    }
}

TEST_F(RegistryContentionTest, TheJournalModeIsSetOnlyWhenTheStoreIsMade) {
    EXPECT_EQ(Sqlite3(m_home.RegistryFile(), "PRAGMA journal_mode"), "wal") << "a store made by the programs";
    // A store whose journal mode was changed since: opening it changes
    // nothing, which another program's lock would otherwise hold up.
    Sqlite3(m_home.RegistryFile(), "PRAGMA journal_mode=DELETE");
    TWinRegistry other(HKEY_CURRENT_USER, "Software\\Muralto\\", {});
    EXPECT_EQ(other.ReadValue("cfg_Action||Integer").AsInteger(), 2);
    other.WriteValue("cfg_Action|3|Integer");
    EXPECT_EQ(Sqlite3(m_home.RegistryFile(), "PRAGMA journal_mode"), "delete");
    EXPECT_EQ(Stored("cfg_Action"), "03000000");
}
