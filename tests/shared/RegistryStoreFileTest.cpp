// The registry store's file while a program runs: removed, replaced, damaged,
// or in a folder that takes no new files.

#include "platform/Exceptions.h"
#include "platform/registry/Registry.h"
#include "shared/WinRegistry.h"

#include "tests/support/ConfigHome.h"
#include "tests/support/ReadOnlyFile.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/Sqlite3Tool.h"
#include "tests/support/StoreLock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

using namespace platform;
using testing_support::ScopedConfigHome;
using testing_support::ScopedDialogs;
using testing_support::ScopedReadOnlyFile;
using testing_support::Sqlite3;
using testing_support::StoreLock;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RegistryStoreFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        TWinRegistry seed(HKEY_CURRENT_USER, "Software\\Muralto\\",
                          {"cfg_Action|2|Integer", "cfg_FileInUse|/home/u/a.mrl|String"});
        ASSERT_TRUE(seed.WriteAll());
    }
    // The value as another program reads it from the file at the path.
    std::string Stored(const std::string &name) {
        return Sqlite3(m_home.RegistryFile(), "SELECT hex(data) FROM reg_value WHERE name = '" + name + "'");
    }
    std::string Folder() const { return m_home.Folder() + "/muralto"; }

    ScopedConfigHome m_home;
    ScopedDialogs m_dialogs;
};

} // namespace

TEST_F(RegistryStoreFileTest, AStoreRemovedOrReplacedWhileOpenIsMadeAgainBeforeAWrite) {
    struct Case {
        const char *what;
        std::function<void()> change;
        const char *action; // cfg_Action in the store written to, before the write
    };
    const Case cases[] = {
        {"file removed", [this] { fs::remove(m_home.RegistryFile()); }, ""},
        {"folder removed", [this] { fs::remove_all(Folder()); }, ""},
        {"replaced by another store",
         [this] {
             const std::string other = Folder() + "/other.db";
             Sqlite3(other, "CREATE TABLE reg_key(key TEXT COLLATE NOCASE PRIMARY KEY);"
                            "CREATE TABLE reg_value(key TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE,"
                            " type INTEGER, data BLOB, PRIMARY KEY(key, name));"
                            "INSERT INTO reg_value VALUES('HKEY_CURRENT_USER\\Software\\Muralto', 'cfg_Action', 4,"
                            " x'09000000');");
             fs::rename(other, m_home.RegistryFile());
         },
         "09000000"},
    };
    for (const Case &c : cases) {
        TWinRegistry reg(HKEY_CURRENT_USER, "Software\\Muralto\\", {});
        ASSERT_EQ(reg.ReadValue("cfg_Action||Integer").AsInteger(), 2) << c.what;
        const int renewals = reg.StoreRenewals();
        c.change();
        if (*c.action)
            EXPECT_EQ(Stored("cfg_Action"), c.action) << c.what;
        else
            EXPECT_FALSE(fs::exists(m_home.RegistryFile())) << c.what;

        // The program tells a store it must fill again before it writes.
        EXPECT_TRUE(reg.RenewReplacedStore()) << c.what;
        EXPECT_EQ(reg.StoreRenewals(), renewals + 1) << c.what;
        EXPECT_FALSE(reg.RenewReplacedStore()) << c.what;
        reg.WriteValue("cfg_Order|1|Integer");
        EXPECT_EQ(Stored("cfg_Order"), "01000000") << c.what << ": the write reaches the file at the path";
        EXPECT_EQ(Stored("cfg_Action"), c.action) << c.what;
        EXPECT_EQ(Sqlite3(m_home.RegistryFile(), "PRAGMA integrity_check"), "ok") << c.what;

        // Without the program asking first, a write still goes to the file at the path.
        fs::remove(m_home.RegistryFile());
        reg.WriteValue("cfg_Silent|True|Boolean");
        EXPECT_EQ(Stored("cfg_Silent"), "01000000") << c.what;
        EXPECT_EQ(reg.StoreRenewals(), renewals + 2) << c.what;
        fs::remove_all(Folder());
        SetUp();
    }
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(RegistryStoreFileTest, AStoreRemovedWhileAnotherProgramKeepsItOpenIsMadeAfreshAndKept) {
    // The other program's files beside the removed store are not taken for
    // those of the new one, and its end removes nothing of the new one.
    StoreLock other(MURALTO_REGISTRY_WRITER, StoreLock::OpenOnly);
    ASSERT_TRUE(other.Held());
    TWinRegistry reg(HKEY_CURRENT_USER, "Software\\Muralto\\", {});
    ASSERT_EQ(reg.ReadValue("cfg_Action||Integer").AsInteger(), 2);
    ASSERT_TRUE(fs::exists(m_home.RegistryFile() + "-wal"));
    fs::remove(m_home.RegistryFile());

    reg.WriteValue("cfg_Order|1|Integer");
    EXPECT_EQ(Stored("cfg_Order"), "01000000");
    other.Release();
    // The new store's own journal is still there: the value, not yet copied
    // into the file itself, stays.
    EXPECT_EQ(Stored("cfg_Order"), "01000000");
    EXPECT_EQ(Sqlite3(m_home.RegistryFile(), "PRAGMA integrity_check"), "ok");
    reg.WriteValue("cfg_Silent|True|Boolean");
    EXPECT_EQ(reg.ReadValue("cfg_Order||Integer").AsInteger(), 1);
    EXPECT_EQ(Stored("cfg_Silent"), "01000000");
}

TEST_F(RegistryStoreFileTest, ADamagedStoreIsToldOfAndNeverWrittenOver) {
    const std::string damaged = "SQLite format 3" + std::string(4081, '\x5a');
    { std::ofstream(m_home.RegistryFile(), std::ios::binary | std::ios::trunc) << damaged; }
    TWinRegistry reg(HKEY_CURRENT_USER, "Software\\Muralto\\",
                     {"cfg_Action|0|Integer", "cfg_FileInUse| |String", "cfg_Activate|False|Boolean"});
    for (std::size_t n = 0; n < 3; ++n)
        EXPECT_EQ(ReadRegistryLine(reg, n, [](const TVariant &) {}), TLineRead::Unreadable) << n;
    ASSERT_TRUE(reg.StoreProblem());
    EXPECT_EQ(reg.StoreProblem()->fault, TStoreFault::Damaged);
    EXPECT_EQ(reg.StoreProblem()->errorCode, ERROR_REGISTRY_CORRUPT_CODE);
    EXPECT_NE(reg.StoreProblem()->text.find("\"" + m_home.RegistryFile() + "\""), std::string::npos)
        << reg.StoreProblem()->text;
    EXPECT_NE(reg.StoreProblem()->text.find("danificado"), std::string::npos);

    // Writes fail; nothing goes over the file, also not through what was kept.
    EXPECT_THROW(reg.WriteValue("cfg_Action|3|Integer"), ERegistryException);
    EXPECT_FALSE(reg.WriteAll());
    EXPECT_FALSE(reg.HasPendingWrites());
    EXPECT_EQ(ReadBytes(m_home.RegistryFile()), damaged);
    EXPECT_FALSE(fs::exists(m_home.RegistryFile() + "-wal"));

    // A good store put in its place is used again, and counts as a new one.
    const int renewals = reg.StoreRenewals();
    fs::remove(m_home.RegistryFile());
    reg.WriteValue("cfg_Action|3|Integer");
    EXPECT_FALSE(reg.StoreProblem());
    EXPECT_EQ(reg.StoreRenewals(), renewals + 1);
    EXPECT_EQ(Stored("cfg_Action"), "03000000");
    EXPECT_TRUE(m_dialogs->boxes.empty()) << "the programs tell the user, not the component";
}

TEST_F(RegistryStoreFileTest, AWritableStoreInAFolderThatTakesNoNewFilesIsReadAndToldOf) {
    // Whatever its journal mode: WAL needs its two files beside the store, a
    // rollback journal (a store made by another tool, or copied) one file
    // at every write.
    struct Case {
        const char *what;
        std::function<void()> make;
        const char *journal; // the store's journal mode, kept
    };
    const Case cases[] = {
        {"made by the programs", [] {}, "wal"},
        {"turned to a rollback journal by the sqlite3 tool",
         [this] { Sqlite3(m_home.RegistryFile(), "PRAGMA journal_mode=DELETE"); }, "delete"},
        {"made by the sqlite3 tool",
         [this] {
             fs::remove(m_home.RegistryFile());
             Sqlite3(m_home.RegistryFile(),
                     "CREATE TABLE reg_key(key TEXT COLLATE NOCASE PRIMARY KEY);"
                     "CREATE TABLE reg_value(key TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE,"
                     " type INTEGER, data BLOB, PRIMARY KEY(key, name));"
                     "INSERT INTO reg_value VALUES('HKEY_CURRENT_USER\\Software\\Muralto', 'cfg_Action', 4,"
                     " x'02000000');"
                     "INSERT INTO reg_value VALUES('HKEY_CURRENT_USER\\Software\\Muralto', 'cfg_FileInUse', 1,"
                     " CAST('/home/u/a.mrl' AS BLOB));");
         },
         "delete"},
    };
    for (const Case &c : cases) {
        c.make();
        const std::string before = ReadBytes(m_home.RegistryFile());
        {
            // Root is not stopped by file modes: the folder is made immutable
            // then (chattr +i), which root honours; as another user it loses
            // its write permission.
            ScopedReadOnlyFile folder(Folder());
            if (!folder.Done())
                GTEST_SKIP() << "no read-only folder can be made here";
            TWinRegistry reg(HKEY_CURRENT_USER, "Software\\Muralto\\", {});
            EXPECT_EQ(reg.ReadValue("cfg_Action||Integer").AsInteger(), 2) << c.what;
            EXPECT_EQ(reg.ReadValue("cfg_FileInUse||String").AsString(), "/home/u/a.mrl") << c.what;
            // Told before the first write, as the store opens.
            ASSERT_TRUE(reg.StoreProblem()) << c.what;
            EXPECT_EQ(reg.StoreProblem()->fault, TStoreFault::ReadOnlyFolder) << c.what;
            EXPECT_EQ(reg.StoreProblem()->errorCode, ERROR_ACCESS_DENIED_CODE);
            EXPECT_NE(reg.StoreProblem()->text.find("\"" + m_home.RegistryFile() + "\""), std::string::npos);
            EXPECT_NE(reg.StoreProblem()->text.find("pasta"), std::string::npos) << c.what;
            EXPECT_THROW(reg.WriteValue("cfg_Action|3|Integer"), ERegistryException) << c.what;
            EXPECT_FALSE(reg.HasPendingWrites()) << c.what;
            EXPECT_EQ(reg.StoreProblem()->fault, TStoreFault::ReadOnlyFolder) << c.what;
            EXPECT_EQ(reg.ReadValue("cfg_Action||Integer").AsInteger(), 2) << c.what;
        }
        EXPECT_EQ(ReadBytes(m_home.RegistryFile()), before) << c.what;
        EXPECT_FALSE(fs::exists(m_home.RegistryFile() + "-journal")) << c.what;
        // The store keeps the journal mode its maker gave it.
        EXPECT_EQ(Sqlite3(m_home.RegistryFile(), "PRAGMA journal_mode"), c.journal) << c.what;
        fs::remove_all(Folder());
        SetUp();
    }
}

TEST_F(RegistryStoreFileTest, AFolderThatStopsTakingNewFilesIsToldOfAtTheFirstWriteItRefuses) {
    // A store with a rollback journal needs a new file beside it at every
    // write: once its folder takes none, the write that fails names why,
    // whichever statement of it met the missing journal.
    struct Case {
        const char *what;
        std::function<void(TWinRegistry &)> write;
    };
    const Case cases[] = {
        {"a stored value replaced", [](TWinRegistry &r) { r.WriteValue("cfg_Action|4|Integer"); }},
        {"new values written together",
         [](TWinRegistry &r) {
             r.WriteTogether([](TRegistry &values) {
                 values.WriteString("cfg_CurrentIMG", "/a.jpg");
                 values.WriteInteger("cfg_CurrentImgPos", 1);
             });
         }},
    };
    Sqlite3(m_home.RegistryFile(), "PRAGMA journal_mode=DELETE");
    for (const Case &c : cases) {
        TWinRegistry reg(HKEY_CURRENT_USER, "Software\\Muralto\\", {});
        reg.WriteValue("cfg_Action|3|Integer");
        ASSERT_FALSE(reg.StoreProblem()) << c.what;
        const std::string before = ReadBytes(m_home.RegistryFile());
        {
            ScopedReadOnlyFile folder(Folder());
            if (!folder.Done())
                GTEST_SKIP() << "no read-only folder can be made here";
            EXPECT_THROW(c.write(reg), ERegistryException) << c.what;
            EXPECT_FALSE(reg.HasPendingWrites()) << c.what;
            ASSERT_TRUE(reg.StoreProblem()) << c.what;
            EXPECT_EQ(reg.StoreProblem()->fault, TStoreFault::ReadOnlyFolder) << c.what;
            EXPECT_NE(reg.StoreProblem()->text.find("pasta"), std::string::npos) << c.what;
            EXPECT_EQ(reg.ReadValue("cfg_Action||Integer").AsInteger(), 3) << c.what;
        }
        EXPECT_EQ(ReadBytes(m_home.RegistryFile()), before) << c.what;
        EXPECT_EQ(Stored("cfg_Action"), "03000000") << c.what;
    }
    EXPECT_TRUE(m_dialogs->boxes.empty()) << "the programs tell the user, not the component";
}
