/*
 * Starts the agent over stores that the fixture prepares, and checks how its configuration is read
 * into Cfg and how UpdateWinRegistry writes it back through TRegistry. The tests cover missing
 * values and their defaults, the field each stored value lands in, values stored as the wrong
 * kind, round trips of the four values the agent writes, concurrent writes from a separate writer
 * process, and stores that are locked, read-only, damaged or removed. Store and StoreImageSet
 * prepare values before Start. StoreLock or ScopedReadOnlyFile then change what the store allows,
 * and Sqlite3 reads the file directly to see what actually landed. Loops that start several forms
 * reset m_form between rounds.
 */
#include "tests/agent/AgentTestBase.h"

#include "platform/DateTime.h"
#include "platform/gui/Application.h"

#include "tests/support/ReadOnlyFile.h"
#include "tests/support/Sqlite3Tool.h"
#include "tests/support/StoreLock.h"

#include <QCoreApplication>
#include <QProcess>

#include <filesystem>
#include <fstream>

using namespace platform;
using testing_support::ScopedReadOnlyFile;
using testing_support::Sqlite3;
using testing_support::StoreLock;

namespace {

class AgentRegistryTest : public AgentTestBase {};

// One stored value and where it lands in Cfg.
struct StoredCase {
    const char *name;
    // Writes the one value into the store before the agent starts.
    std::function<void(TRegistry &)> store;
    // True when Cfg holds what store wrote.
    std::function<bool(const TConfig &)> check;
};

} // namespace

TEST_F(AgentRegistryTest, EmptyStoreStartsWithTheDefaults) {
    // The image set is the only thing stored, so every field read below falls back to its default.
    StoreImageSet("1|/a.jpg\n");
    // Only the two values above are stored; every other one is missing.
    TMainForm &form = Start();
    EXPECT_TRUE(m_dialogs->boxes.empty());
    const TConfig &c = form.Cfg;
    EXPECT_EQ(c.Action, 0);
    EXPECT_EQ(c.TimeLenght, 0);
    EXPECT_EQ(c.Order, 0);
    EXPECT_EQ(c.ProxyIP, "");
    EXPECT_EQ(c.ProxyPort, 0);
    EXPECT_EQ(c.CurrentIMG, "");
    EXPECT_EQ(c.CurrentImgPos, 0);
    EXPECT_EQ(c.LastAplly, 0.0);
    EXPECT_EQ(c.ConType, 0);
    EXPECT_FALSE(c.UseDefaultImage || c.IEProxyAuto || c.Silent);
    EXPECT_EQ(c.Priority, 0);
    EXPECT_EQ(c.Theme, "");
    EXPECT_EQ(c.Lang, "");
    EXPECT_EQ(c.MailUser, "") << "the agent has no line for the mail user";
    // Missing values are no error: the start goes on and the action manager runs.
    EXPECT_TRUE(form.ActionManager->Started());
}

TEST_F(AgentRegistryTest, StoredValuesTable) {
    const TDateTime when = EncodeDateTime({2024, 3, 5, 13, 45, 10, 0});
    // Each case stores one value in a fresh config home and checks the field it lands in. Two
    // cases show conversions: a priority of 70000 keeps only its low 16 bits (70000 − 65536 =
    // 4464), and a stored cfg_LastImageError is ignored, leaving -1.
    const StoredCase cases[] = {
        {"action", [](TRegistry &r) { r.WriteInteger("cfg_Action", 4); },
         [](const TConfig &c) { return c.Action == 4; }},
        {"hours", [](TRegistry &r) { r.WriteInteger("cfg_TimeLenght", 3); },
         [](const TConfig &c) { return c.TimeLenght == 3; }},
        {"order", [](TRegistry &r) { r.WriteInteger("cfg_Order", 1); }, [](const TConfig &c) { return c.Order == 1; }},
        {"proxy", [](TRegistry &r) { r.WriteString("cfg_ProxyIP", "10.0.0.1"); },
         [](const TConfig &c) { return c.ProxyIP == "10.0.0.1"; }},
        {"port", [](TRegistry &r) { r.WriteInteger("cfg_ProxyPort", 3128); },
         [](const TConfig &c) { return c.ProxyPort == 3128; }},
        {"current", [](TRegistry &r) { r.WriteString("cfg_CurrentIMG", "/a.jpg"); },
         [](const TConfig &c) { return c.CurrentIMG == "/a.jpg"; }},
        {"position", [](TRegistry &r) { r.WriteInteger("cfg_CurrentImgPos", 7); },
         [](const TConfig &c) { return c.CurrentImgPos == 7; }},
        {"last change", [&](TRegistry &r) { r.WriteDateTime("cfg_LastAplly", when); },
         [&](const TConfig &c) { return c.LastAplly == when; }},
        {"connection", [](TRegistry &r) { r.WriteInteger("cfg_ConType", 4); },
         [](const TConfig &c) { return c.ConType == 4; }},
        {"default picture", [](TRegistry &r) { r.WriteBool("cfg_UseDefaultImage", true); },
         [](const TConfig &c) { return c.UseDefaultImage; }},
        {"browser proxy", [](TRegistry &r) { r.WriteBool("cfg_IEProxyAuto", true); },
         [](const TConfig &c) { return c.IEProxyAuto; }},
        {"silent", [](TRegistry &r) { r.WriteBool("cfg_Silent", true); }, [](const TConfig &c) { return c.Silent; }},
        {"priority", [](TRegistry &r) { r.WriteInteger("cfg_Priority", 2); },
         [](const TConfig &c) { return c.Priority == 2; }},
        {"priority low 16 bits", [](TRegistry &r) { r.WriteInteger("cfg_Priority", 70000); },
         [](const TConfig &c) { return c.Priority == 4464; }},
        {"resume position ignored", [](TRegistry &r) { r.WriteInteger("cfg_LastImageError", 5); },
         [](const TConfig &c) { return c.LastImageError == -1; }},
        {"theme", [](TRegistry &r) { r.WriteString("cfg_theme", "Natureza"); },
         [](const TConfig &c) { return c.Theme == "Natureza"; }},
    };
    for (const StoredCase &k : cases) {
        // A new config home for each case keeps the earlier case's value out of this start.
        testing_support::ScopedConfigHome home;
        StoreImageSet("1|/a.jpg\n");
        Store(k.store);
        TMainForm &form = Start();
        EXPECT_TRUE(k.check(form.Cfg)) << k.name;
        EXPECT_TRUE(form.ActionManager->Started()) << k.name << ": a bad value never stops the start-up";
        // Dropping the form and clearing the terminated flag lets the next case start a new agent.
        m_form.reset();
        Application()->ClearTerminated();
    }
}

TEST_F(AgentRegistryTest, AValueOfAnotherKindIsReportedAndNothingRunsOnADefault) {
    // Stored as another kind than the line's: with a default in its place a
    // schedule stored as a text would run the at-start rule and end the agent.
    struct Case {
        const char *name;
        std::function<void(TRegistry &)> store;
    };
    // Each case writes a value as another kind: integers and a bool as text, a date-time and a
    // text as integers.
    const Case cases[] = {
        {"cfg_Action", [](TRegistry &r) { r.WriteString("cfg_Action", "4"); }},
        {"cfg_TimeLenght", [](TRegistry &r) { r.WriteString("cfg_TimeLenght", "3"); }},
        {"cfg_Silent", [](TRegistry &r) { r.WriteString("cfg_Silent", "True"); }},
        {"cfg_LastAplly", [](TRegistry &r) { r.WriteInteger("cfg_LastAplly", 5); }},
        {"cfg_theme", [](TRegistry &r) { r.WriteInteger("cfg_theme", 5); }},
    };
    for (const Case &k : cases) {
        testing_support::ScopedConfigHome home;
        StoreImageSet("1|/a.jpg\n");
        Store(k.store);
        m_dialogs->boxes.clear();
        // The error box is answered with OK; the start then ends the agent without running any
        // rule.
        m_dialogs->Answer(mrOk);
        TMainForm &form = Start();
        ASSERT_EQ(m_dialogs->boxes.size(), 1u) << k.name;
        EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
        // The message names the value by its store name, which is the case's name.
        EXPECT_NE(m_dialogs->boxes[0].text.find(std::string("Invalid data type for '") + k.name + "'"),
                  std::string::npos)
            << m_dialogs->boxes[0].text;
        EXPECT_FALSE(form.ActionManager->Started()) << k.name << ": no rule runs";
        EXPECT_TRUE(Application()->Terminated());
        m_form.reset();
        Application()->ClearTerminated();
    }
}

TEST_F(AgentRegistryTest, FourValuesRoundTripTogether) {
    StoreImageSet("1|/a.jpg\n");
    TMainForm &form = Start();
    struct Case {
        std::string picture;
        TDateTime when;
        TDateTime stored;
    };
    const TDateTime midnight = EncodeDateTime({2024, 3, 5, 0, 0, 0, 0});
    const TDateTime afternoon = EncodeDateTime({2024, 3, 5, 13, 45, 10, 0});
    const Case cases[] = {
        {"/fotos/praia.jpg", midnight, midnight},
        // The time keeps whole seconds.
        {"/fotos/praia.jpg", afternoon + 0.4 / 86400.0, afternoon},
        // Characters a definition line could not hold travel unharmed.
        {"/fotos/a|b.jpg", afternoon, afternoon},
        {"http://www.a.com/x.jpg?q=1\r\n|Integer", afternoon, afternoon},
    };
    // pos starts at 3 and grows each round, so every write differs from the last and a leftover
    // value would show.
    int pos = 3;
    for (const Case &c : cases) {
        form.Cfg.CurrentIMG = c.picture;
        form.Cfg.CurrentImgPos = pos;
        form.Cfg.LastAplly = c.when;
        // LastImageError is written back even though the start ignores its stored value.
        form.Cfg.LastImageError = pos - 1;
        form.UpdateWinRegistry();
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("Software\\Muralto", false));
        EXPECT_EQ(r.ReadString("cfg_CurrentIMG"), c.picture);
        EXPECT_EQ(r.ReadInteger("cfg_CurrentImgPos"), pos);
        // Compared both as text and as a number: the case 0.4 s past the afternoon must come back
        // as the whole-second afternoon, while Cfg keeps the 0.4 s.
        EXPECT_EQ(DateTimeToStr(r.ReadDateTime("cfg_LastAplly")), DateTimeToStr(c.stored));
        EXPECT_NEAR(r.ReadDateTime("cfg_LastAplly"), c.stored, 1e-9);
        EXPECT_EQ(r.ReadInteger("cfg_LastImageError"), pos - 1);
        EXPECT_EQ(form.Cfg.LastAplly, c.when) << "memory keeps the full time";
        ++pos;
    }
    EXPECT_TRUE(m_dialogs->boxes.empty()) << "no box in an unattended write";
}

TEST_F(AgentRegistryTest, SetDataTimeOnConfigTakesTheClock) {
    const TDateTime fixed = EncodeDateTime({2025, 6, 1, 8, 30, 0, 0});
    // A fixed clock makes the stored time known exactly; it is cleared right after the call.
    SetClockForTesting([fixed] { return fixed; });
    StoreImageSet("1|/a.jpg\n");
    TMainForm &form = Start();
    form.SetDataTimeOnConfig();
    SetClockForTesting(nullptr);
    EXPECT_EQ(form.Cfg.LastAplly, fixed);
}

TEST_F(AgentRegistryTest, ConsoleAndAgentWritingAtOnceLeaveNoTornValues) {
    StoreImageSet("1|/a.jpg\n");
    TMainForm &form = Start();
    form.ActionManager->Terminate();
    // Another process saves its values over and over meanwhile, each read
    // back as written (it fails otherwise).
    QProcess console;
    console.start(MURALTO_REGISTRY_WRITER, {"cfg_console", "150", "12"});
    ASSERT_TRUE(console.waitForStarted(10000));
    int rounds = 0;
    // Runs while the writer runs, and for at least 50 rounds either way; 5000 rounds is the cap.
    while (console.state() == QProcess::Running || rounds < 50) {
        // The name carries a '|' and the round number, so a torn or mixed write would not match
        // what is read back.
        form.Cfg.CurrentIMG = "/fotos/" + std::to_string(rounds) + "|x.jpg";
        form.Cfg.CurrentImgPos = rounds;
        form.Cfg.LastImageError = rounds;
        form.UpdateWinRegistry();
        // A save that did not get the lock within the main thread's short
        // wait is kept; written now, it must be as whole as any other.
        ASSERT_TRUE(form.WinRegistry.WritePendingValues(60000));
        TRegistry r;
        ASSERT_TRUE(r.OpenKey("Software\\Muralto", false));
        ASSERT_EQ(r.ReadString("cfg_CurrentIMG"), form.Cfg.CurrentIMG);
        ASSERT_EQ(r.ReadInteger("cfg_CurrentImgPos"), rounds);
        ASSERT_EQ(r.ReadInteger("cfg_LastImageError"), rounds);
        ++rounds;
        // Lets the application's queued events run between rounds.
        QCoreApplication::processEvents();
        if (rounds > 5000)
            break;
    }
    if (console.state() != QProcess::NotRunning) {
        ASSERT_TRUE(console.waitForFinished(60000));
    }
    EXPECT_EQ(console.exitStatus(), QProcess::NormalExit);
    // A non-zero code means one of the writer's own read-backs failed; its error output is shown.
    EXPECT_EQ(console.exitCode(), 0) << console.readAllStandardError().toStdString();
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(AgentRegistryTest, AStoreLockedAtStartRunsNoRuleOnDefaults) {
    StoreImageSet("1|/a.jpg\n");
    Store([](TRegistry &r) {
        r.WriteInteger("cfg_Action", 2);
        r.WriteInteger("cfg_TimeLenght", 3);
    });
    // AllAccess blocks reads as well as writes, so the start cannot read cfg_Action and stops
    // there.
    StoreLock lock(MURALTO_REGISTRY_WRITER, StoreLock::AllAccess);
    ASSERT_TRUE(lock.Held());
    m_dialogs->Answer(mrOk);
    TMainForm &form = Start();
    // The start stops with the store's error: no rule of a default schedule
    // runs, and the agent ends.
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_NE(m_dialogs->boxes[0].text.find("Failed to get data for 'cfg_Action'"), std::string::npos)
        << m_dialogs->boxes[0].text;
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_FALSE(form.ActionManager && form.ActionManager->Started());
    // No write is left pending either, so no default value reaches the store later.
    EXPECT_FALSE(form.WinRegistry.HasPendingWrites());
    lock.Release();
    // The stored 2 is still there, as the hex of its four little-endian bytes.
    EXPECT_EQ(Sqlite3(m_configHome.RegistryFile(), "SELECT hex(data) FROM reg_value WHERE name = 'cfg_Action'"),
              "02000000");
}

TEST_F(AgentRegistryTest, WritesBackKeptWhileTheStoreIsLocked) {
    StoreImageSet("1|/a.jpg\n");
    TMainForm &form = Start();
    form.ActionManager->Terminate();
    // WritesOnly leaves reads free but blocks writes, so UpdateWinRegistry keeps the values
    // instead of throwing.
    StoreLock lock(MURALTO_REGISTRY_WRITER, StoreLock::WritesOnly);
    ASSERT_TRUE(lock.Held());
    form.Cfg.CurrentIMG = "/fotos/b.jpg";
    form.Cfg.CurrentImgPos = 1;
    form.Cfg.LastImageError = 1;
    EXPECT_NO_THROW(form.UpdateWinRegistry());
    EXPECT_TRUE(form.WinRegistry.HasPendingWrites());
    lock.Release();
    // Once the lock is gone, the kept values are written.
    EXPECT_TRUE(form.WinRegistry.WritePendingValues());
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\Muralto", false));
    EXPECT_EQ(r.ReadString("cfg_CurrentIMG"), "/fotos/b.jpg");
    EXPECT_EQ(r.ReadInteger("cfg_CurrentImgPos"), 1);
    EXPECT_EQ(r.ReadInteger("cfg_LastImageError"), 1);
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(AgentRegistryTest, AtExitKeptValuesAreWritten) {
    StoreImageSet("1|/a.jpg\n");
    TMainForm &form = Start();
    form.ActionManager->Terminate();
    {
        // The lock lasts a quarter of ExitWaitMs, so it frees before the exit wait runs out.
        StoreLock lock(MURALTO_REGISTRY_WRITER, StoreLock::WritesOnly, TWinRegistry::ExitWaitMs / 4);
        ASSERT_TRUE(lock.Held());
        form.Cfg.CurrentImgPos = 7;
        form.UpdateWinRegistry();
        ASSERT_TRUE(form.WinRegistry.HasPendingWrites());
        // SairClick ends the agent with the write still pending and shows no box.
        form.SairClick(nullptr);
        EXPECT_TRUE(Application()->Terminated());
        EXPECT_TRUE(m_dialogs->boxes.empty());
        // The window is gone; the registry component waits for the lock at its end.
        m_form.reset();
    }
    // The hex of 7 shows that the kept value was written after the lock went away.
    EXPECT_EQ(Sqlite3(m_configHome.RegistryFile(), "SELECT hex(data) FROM reg_value WHERE name = 'cfg_CurrentImgPos'"),
              "07000000");
}

TEST_F(AgentRegistryTest, AStoreThatCanOnlyBeReadIsRead) {
    const std::string set = StoreImageSet("1|/a.jpg\n");
    // Both the store file and its folder are made read-only; where the system cannot do that, the
    // test is skipped.
    ScopedReadOnlyFile file(m_configHome.RegistryFile());
    ScopedReadOnlyFile folder(m_configHome.Folder() + "/muralto");
    if (!file.Done() || !folder.Done())
        GTEST_SKIP() << "no read-only file can be made here";
    m_dialogs->Answer(mrOk);
    TMainForm &form = Start();
    // The values are still read, so the image set and Activate come through.
    EXPECT_EQ(form.Cfg.FileInUse, set);
    EXPECT_TRUE(form.Cfg.Activate);
    // Told once that changes are not kept; no word of a missing image set.
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    // The one box starts with the 'Erro Nº 5| ' prefix and quotes the store's path.
    EXPECT_EQ(m_dialogs->boxes[0].text.rfind("Erro Nº 5| ", 0), 0u) << m_dialogs->boxes[0].text;
    EXPECT_NE(m_dialogs->boxes[0].text.find("\"" + m_configHome.RegistryFile() + "\""), std::string::npos);
    EXPECT_EQ(PictureEntries(form).size(), 1u);
    EXPECT_FALSE(Application()->Terminated());
    // A change of wallpaper is not told of again.
    form.ActionManager->Terminate();
    form.Cfg.CurrentImgPos = 3;
    // A later write neither throws nor brings a second box.
    EXPECT_NO_THROW(form.UpdateWinRegistry());
    EXPECT_EQ(m_dialogs->boxes.size(), 1u);
}

TEST_F(AgentRegistryTest, AStoreInAFolderThatTakesNoNewFilesIsToldOfAtStartWhateverItsJournal) {
    // The file itself can be written; its folder cannot: the programs' own
    // store (WAL), and one another tool keeps with a rollback journal.
    for (const char *journal : {"wal", "delete"}) {
        const std::string set = StoreImageSet("1|/a.jpg\n");
        // The journal mode is set with the external tool before the agent opens the store.
        Sqlite3(m_configHome.RegistryFile(), std::string("PRAGMA journal_mode=") + journal);
        {
            // Only the folder is made read-only, inside this block, so it is writable again before
            // the checks and the removal below.
            ScopedReadOnlyFile folder(m_configHome.Folder() + "/muralto");
            if (!folder.Done())
                GTEST_SKIP() << "no read-only folder can be made here";
            // shown carries the box count over from the earlier journal round.
            const std::size_t shown = m_dialogs->boxes.size();
            m_dialogs->Answer(mrOk);
            TMainForm &form = Start();
            EXPECT_EQ(form.Cfg.FileInUse, set) << journal;
            ASSERT_EQ(m_dialogs->boxes.size(), shown + 1) << journal;
            const std::string &text = m_dialogs->boxes.back().text;
            EXPECT_EQ(text.rfind("Erro Nº 5| ", 0), 0u) << text;
            // The text must hold 'pasta', naming the folder rather than the file.
            EXPECT_NE(text.find("pasta"), std::string::npos) << text;
            EXPECT_FALSE(Application()->Terminated()) << journal;
            // The values of a change of wallpaper are not written, and not
            // told of again.
            form.ActionManager->Terminate();
            form.Cfg.CurrentIMG = "/a.jpg";
            EXPECT_NO_THROW(form.UpdateWinRegistry()) << journal;
            EXPECT_EQ(m_dialogs->boxes.size(), shown + 1) << journal;
            m_form.reset();
        }
        // No cfg_CurrentIMG row landed and the journal mode is the one set, so the agent changed
        // neither.
        EXPECT_EQ(Sqlite3(m_configHome.RegistryFile(), "SELECT count(*) FROM reg_value WHERE name = 'cfg_CurrentIMG'"),
                  "0")
            << journal;
        EXPECT_EQ(Sqlite3(m_configHome.RegistryFile(), "PRAGMA journal_mode"), journal);
        // Removing the store lets the next journal round begin with none.
        std::filesystem::remove_all(m_configHome.Folder() + "/muralto");
    }
}

TEST_F(AgentRegistryTest, AFolderThatStopsTakingNewFilesIsToldOfAfterAChangeInsteadOfTheWritesError) {
    // A store with a rollback journal whose folder becomes read-only while
    // the agent runs: the change's save names what is wrong, once.
    StoreImageSet("1|/a.jpg\n");
    Sqlite3(m_configHome.RegistryFile(), "PRAGMA journal_mode=DELETE");
    TMainForm &form = Start();
    ASSERT_TRUE(m_dialogs->boxes.empty());
    form.ActionManager->Terminate();
    ScopedReadOnlyFile folder(m_configHome.Folder() + "/muralto");
    if (!folder.Done())
        GTEST_SKIP() << "no read-only folder can be made here";
    m_dialogs->Answer(mrOk);
    form.Cfg.CurrentIMG = "/a.jpg";
    EXPECT_NO_THROW(form.UpdateWinRegistry());
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    const std::string &text = m_dialogs->boxes[0].text;
    EXPECT_EQ(text.rfind("Erro Nº 5| ", 0), 0u) << text;
    EXPECT_NE(text.find("pasta"), std::string::npos) << text;
    // The box is the folder message and carries no 'Failed' text from the write's own error.
    EXPECT_EQ(text.find("Failed"), std::string::npos) << text;
    form.Cfg.CurrentImgPos = 1;
    EXPECT_NO_THROW(form.UpdateWinRegistry());
    // A second change is not told of again.
    EXPECT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_FALSE(Application()->Terminated());
}

TEST_F(AgentRegistryTest, ADamagedStoreStopsTheStartWithOneMessageNamingIt) {
    std::filesystem::create_directories(m_configHome.Folder() + "/muralto");
    // A file that starts with the SQLite header and goes on with filler bytes, so it looks like a
    // store but cannot be read.
    const std::string damaged = "SQLite format 3" + std::string(8177, '\x5a');
    std::ofstream(m_configHome.RegistryFile(), std::ios::binary) << damaged;
    m_dialogs->Answer(mrOk);
    TMainForm &form = Start();
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    const std::string &text = m_dialogs->boxes[0].text;
    // The prefix carries 1015 and the text holds 'danificado'; 'Nenhum arquivo' must not appear.
    EXPECT_EQ(text.rfind("Erro Nº 1015| ", 0), 0u) << text;
    EXPECT_NE(text.find("\"" + m_configHome.RegistryFile() + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("danificado"), std::string::npos) << text;
    EXPECT_EQ(text.find("Nenhum arquivo"), std::string::npos) << text;
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_FALSE(form.ActionManager && form.ActionManager->Started());
    m_form.reset();
    std::ifstream in(m_configHome.RegistryFile(), std::ios::binary);
    // The damaged bytes stay as they were: the agent neither repairs nor replaces the file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), damaged);
}

TEST_F(AgentRegistryTest, AStoreRemovedWhileTheAgentRunsGetsEveryValueItHolds) {
    const std::string set = StoreImageSet("1|/a.jpg\n2|/b.jpg\n");
    Store([](TRegistry &r) {
        r.WriteInteger("cfg_Action", 2);
        r.WriteInteger("cfg_TimeLenght", 3);
        r.WriteString("cfg_theme", "Natureza");
    });
    TMainForm &form = Start();
    form.ActionManager->Terminate();
    // The whole store folder is removed while the agent runs.
    std::filesystem::remove_all(m_configHome.Folder() + "/muralto");
    form.Cfg.CurrentImgPos = 1;
    form.UpdateWinRegistry();
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\Muralto", false));
    // The next write recreates the store with all 18 values the agent holds, not only the one that
    // changed.
    EXPECT_EQ(r.GetValueNames().size(), 18u);
    EXPECT_EQ(r.ReadInteger("cfg_Action"), 2);
    EXPECT_EQ(r.ReadInteger("cfg_TimeLenght"), 3);
    EXPECT_TRUE(r.ReadBool("cfg_Activate"));
    EXPECT_EQ(r.ReadString("cfg_FileInUse"), set);
    EXPECT_EQ(r.ReadString("cfg_theme"), "Natureza");
    EXPECT_EQ(r.ReadInteger("cfg_CurrentImgPos"), 1);
    EXPECT_TRUE(m_dialogs->boxes.empty());
}
