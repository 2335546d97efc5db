/*
 * Drives the console's settings store from end to end. Each test seeds or damages the store,
 * through a separate registry object or the sqlite3 tool, and starts a console with Start(). It
 * then checks what reached Cfg and the window, and what UpdateWinRegistry or close() wrote back.
 * Read() builds a new registry object on each call, so it reports what the store holds rather than
 * the console's own lines. m_dialogs records every message box and returns the answer queued with
 * Answer(). Tests that start several consoles reset m_console between starts, so each start reads
 * the store anew.
 */
#include "console/Main.h"
#include "tests/console/ConsoleTestBase.h"
#include "ui_Main.h"

#include "tests/support/ConfigHome.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ReadOnlyFile.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/Sqlite3Tool.h"
#include "tests/support/StoreLock.h"
#include "tests/support/TempDir.h"

#include "platform/AppPath.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/gui/Application.h"
#include "platform/gui/WindowPlacement.h"
#include "platform/registry/RegistryStore.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace platform;
using testing_support::ScopedConfigHome;
using testing_support::ScopedDialogs;
using testing_support::Sqlite3;
using testing_support::StoreLock;
using testing_support::TempDir;

namespace {

// The fixture adds helpers that look at the store from outside the console: one seeds lines, one
// reads values back, one lists the names stored under the console's key, and one finds a line in
// the console's own list.
class ConsoleRegistryTest : public ConsoleTestBase {
protected:
    // Another program's view of the key, as the agent would write it.
    void Seed(const std::vector<std::string> &lines, const std::string &path = "Software\\Muralto\\") {
        // A registry object of its own on the same key writes the given "name|value|kind" lines.
        // The assertion leaves only this helper, so the calling test carries on even after a
        // failed write.
        TWinRegistry other(HKEY_CURRENT_USER, path, lines);
        ASSERT_TRUE(other.WriteAll());
    }
    TVariant Read(const std::string &line, const std::string &path = "Software\\Muralto\\") {
        // With an empty line list this object only reads. The line passed in, such as
        // "cfg_Action||Integer", gives the name and the kind to read as, and its middle field is
        // left empty.
        TWinRegistry other(HKEY_CURRENT_USER, path, {});
        return other.ReadValue(line);
    }
    // The console's registry line of a value, found by its name.
    static std::string LineOf(TConsole &c, const std::string &name) {
        // Searches the console's own line list rather than the store, so it shows the text the
        // console set at its last save. The bar in the prefix keeps a name from matching a longer
        // name that begins the same way.
        for (const std::string &line : c.WinRegistry.RegistryLines())
            if (line.rfind(name + "|", 0) == 0)
                return line;
        // When no line has that name the result is an empty string, and no expected line equals
        // it.
        return "";
    }
    std::string StoredNames() {
        // Lists the names stored under the console's key, sorted and joined with commas. A key
        // with no values gives the empty string that the tests below compare against.
        return Sqlite3(m_configHome.RegistryFile(),
                       "SELECT group_concat(name, ',') FROM (SELECT name FROM reg_value "
                       "WHERE key = 'HKEY_CURRENT_USER\\Software\\Muralto' ORDER BY name)");
    }
};

} // namespace

TEST_F(ConsoleRegistryTest, FirstStartWithAnEmptyStore) {
    // With no store at all, every read comes back missing and each Cfg field keeps its default.
    // Start-up must still reach its end and show no box.
    TConsole &c = Start();
    // Every line failed or read empty, and start-up went on to its end.
    EXPECT_TRUE(m_dialogs->boxes.empty());
    // The hint pause is one of the last things start-up sets, so finding 4500 shows that no failed
    // read cut start-up short.
    EXPECT_EQ(Application()->HintHidePause(), 4500);
    EXPECT_EQ(c.windowTitle().toStdString(), "Muralto");
    // 864 by 560 is the designed size, which stays because no App_ bounds were read.
    EXPECT_EQ(c.geometry().size(), QSize(864, 560)) << "designed placement";
    EXPECT_FALSE(c.ui->FileSet->isHidden()) << "designed visibility";
    EXPECT_EQ(c.windowState(), Qt::WindowNoState);
    // A default-built TConfig supplies the expected Action, so the check follows the default
    // instead of hard-coding a number.
    const TConfig zero;
    EXPECT_EQ(c.Cfg.Action, zero.Action);
    EXPECT_EQ(c.Cfg.ProxyPort, 0);
    EXPECT_EQ(c.Cfg.CurrentImgPos, 0);
    EXPECT_EQ(c.Cfg.LastAplly, 0.0);
    EXPECT_EQ(c.Cfg.Priority, 0);
    EXPECT_FALSE(c.Cfg.Activate || c.Cfg.UseDefaultImage || c.Cfg.IEProxyAuto || c.Cfg.Silent);
    // A missing text is empty, never a designed blank taken for a name to load.
    for (const std::string *text :
         {&c.Cfg.ProxyIP, &c.Cfg.CurrentIMG, &c.Cfg.FileInUse, &c.Cfg.MailUser, &c.Cfg.Theme, &c.Cfg.Lang})
        EXPECT_EQ(*text, "");
    // No name was taken for an image set to reopen (a failed reopening beeps).
    EXPECT_EQ(m_dialogs->beeps, 0);
    // Reading made the key, and nothing else.
    EXPECT_EQ(StoredNames(), "");
}

TEST_F(ConsoleRegistryTest, ValuesOfAnotherKindAreSkippedLineByLine) {
    // Three lines have the wrong kind for their field: an integer where text is read, or text
    // where an integer is read. Only those fields stay at their defaults, while the correctly
    // typed Order and theme are still read. One bad line does not stop the reading.
    Seed({"cfg_FileInUse|5|Integer", "cfg_Action|text|String", "cfg_Order|1|Integer", "cfg_lang|7|Integer",
          "cfg_theme|Natureza|String"});
    TConsole &c = Start();
    EXPECT_EQ(c.Cfg.FileInUse, "");
    EXPECT_EQ(c.Cfg.Action, 0);
    EXPECT_EQ(c.Cfg.Order, 1);
    EXPECT_EQ(c.Cfg.Lang, "");
    EXPECT_EQ(c.Cfg.Theme, "Natureza");
}

TEST_F(ConsoleRegistryTest, StoredValuesReachTheWindowAndCfg) {
    // Seeds every line the console reads. App_FileFrame False hides the file panel. ConType 9 lies
    // outside the types the connection code acts on but is still read. The lone space in FileInUse
    // and the empty lang show that texts are neither trimmed nor replaced.
    Seed({"App_Top|40|Integer",
          "App_Left|30|Integer",
          "App_Width|640|Integer",
          "App_Height|480|Integer",
          "App_WindowState|0|Integer",
          "App_FileFrame|False|Boolean",
          "cfg_Action|2|Integer",
          "cfg_TimeLenght|6|Integer",
          "cfg_Order|1|Integer",
          "cfg_ProxyIP|proxy.lan|String",
          "cfg_ProxyPort|3128|Integer",
          "cfg_CurrentIMG|http://x/p.jpg|String",
          "cfg_CurrentImgPos|-1|Integer",
          "cfg_LastAplly|24/12/2025 18:30:15|DateTime",
          "cfg_FileInUse| |String",
          "cfg_ConType|9|Integer",
          "cfg_MailUser|eu@exemplo.com.br|String",
          "cfg_Activate|True|Boolean",
          "cfg_UseDefaultImage|True|Boolean",
          "cfg_IEProxyAuto|False|Boolean",
          "cfg_Silent|True|Boolean",
          "cfg_Priority|3|Integer",
          "cfg_theme|Praias|String",
          "cfg_lang||String"});
    TConsole &c = Start();
    // App_Left is the x coordinate and App_Top the y coordinate, so the stored 30 and 40 become
    // the point (30, 40).
    EXPECT_EQ(c.pos(), QPoint(30, 40));
    EXPECT_EQ(c.size(), QSize(640, 480));
    EXPECT_TRUE(c.ui->FileSet->isHidden());
    EXPECT_EQ(c.Cfg.Action, 2);
    EXPECT_EQ(c.Cfg.TimeLenght, 6);
    EXPECT_EQ(c.Cfg.Order, 1);
    EXPECT_EQ(c.Cfg.ProxyIP, "proxy.lan");
    EXPECT_EQ(c.Cfg.ProxyPort, 3128);
    EXPECT_EQ(c.Cfg.CurrentIMG, "http://x/p.jpg");
    EXPECT_EQ(c.Cfg.CurrentImgPos, -1);
    // The stored text is day/month/year with the time. Formatting the read value again gives the
    // same text, so the moment came through to the second.
    EXPECT_EQ(DateTimeToStr(c.Cfg.LastAplly), "24/12/2025 18:30:15");
    EXPECT_EQ(c.Cfg.FileInUse, " ") << "a stored text comes back as stored";
    EXPECT_EQ(c.Cfg.ConType, 9) << "no range check on read";
    EXPECT_EQ(c.Cfg.MailUser, "eu@exemplo.com.br");
    EXPECT_TRUE(c.Cfg.Activate);
    EXPECT_TRUE(c.Cfg.UseDefaultImage);
    EXPECT_FALSE(c.Cfg.IEProxyAuto);
    EXPECT_TRUE(c.Cfg.Silent);
    EXPECT_EQ(c.Cfg.Priority, 3);
    EXPECT_EQ(c.Cfg.Theme, "Praias");
    EXPECT_EQ(c.Cfg.Lang, "");
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(ConsoleRegistryTest, WindowStateAfterTheBounds) {
    struct Case {
        int stored;
        Qt::WindowStates expected;
    };
    // Stored states 0, 1 and 2 become normal, minimised and maximised. The values 3 and -1 fall
    // back to normal.
    const Case cases[] = {{2, Qt::WindowMaximized},
                          {1, Qt::WindowMinimized},
                          {0, Qt::WindowNoState},
                          {3, Qt::WindowNoState},
                          {-1, Qt::WindowNoState}};
    for (const Case &k : cases) {
        Seed({"App_Width|500|Integer", "App_Height|300|Integer",
              "App_WindowState|" + std::to_string(k.stored) + "|Integer"});
        // Each pass seeds over the last store and starts a new console, which is reset at the end
        // of the loop. Every case therefore reads its own state.
        TConsole &c = Start();
        EXPECT_EQ(c.windowState(), k.expected) << k.stored;
        // The bounds were set before the state: they are what the window restores to.
        EXPECT_EQ(c.normalGeometry().size(), QSize(500, 300)) << k.stored;
        m_console.reset();
    }
}

TEST_F(ConsoleRegistryTest, PriorityKeepsItsLow16Bits) {
    // The sqlite3 tool makes the file but not its folder, so the folder is made first.
    std::filesystem::create_directories(m_configHome.Folder() + "/muralto");
    // Builds the two tables by hand so that a Priority can be planted whose value is too large for
    // 16 bits, which the console's own save never writes.
    Sqlite3(m_configHome.RegistryFile(),
            "CREATE TABLE reg_value(key TEXT, name TEXT, type INTEGER, data BLOB, PRIMARY KEY(key, name));"
            "CREATE TABLE reg_key(key TEXT PRIMARY KEY);"
            "INSERT INTO reg_value VALUES('HKEY_CURRENT_USER\\Software\\Muralto', 'cfg_Priority', 4, X'70110100');");
    TConsole &c = Start();
    // Worked out: 70000 - 65536 = 4464, the value Cfg holds after reading.
    EXPECT_EQ(c.Cfg.Priority, 4464); // 70000 & 0xFFFF
    // The save writes back the cut 4464, not the planted 70000, under the same kind number.
    c.UpdateWinRegistry();
    EXPECT_EQ(Sqlite3(m_configHome.RegistryFile(), "SELECT type, hex(data) FROM reg_value WHERE name = 'cfg_Priority'"),
              "4|70110000");
}

TEST_F(ConsoleRegistryTest, LastApllyAtMidnightIsTheDateAlone) {
    TConsole &c = Start();
    struct Case {
        DateParts when;
        const char *line;
    };
    // A moment at exactly midnight is written as the date alone. One second past midnight already
    // brings the time, and the last case checks the final second of the day.
    const Case cases[] = {
        {{1996, 1, 1}, "cfg_LastAplly|01/01/1996|DateTime"},
        {{2025, 12, 24, 0, 0, 1}, "cfg_LastAplly|24/12/2025 00:00:01|DateTime"},
        {{2025, 12, 24, 23, 59, 59}, "cfg_LastAplly|24/12/2025 23:59:59|DateTime"},
    };
    for (const Case &k : cases) {
        c.Cfg.LastAplly = EncodeDateTime(k.when);
        c.UpdateWinRegistry();
        EXPECT_EQ(LineOf(c, "cfg_LastAplly"), k.line);
        // Reading the line back must give the same moment, so the date-only form loses nothing at
        // midnight.
        EXPECT_EQ(Read("cfg_LastAplly||DateTime").AsDateTime(), c.Cfg.LastAplly) << k.line;
    }
}

TEST_F(ConsoleRegistryTest, SaveWritesEveryValueAndTheDesktopWallpaper) {
    // The desktop Wallpaper is seeded with another path, so the check further down shows that the
    // save replaced it with the program folder's wallpaper.bmp.
    Seed({"Wallpaper|/usr/share/backgrounds/other.png|String"}, "Control Panel\\Desktop\\");
    TConsole &c = Start();
    c.move(12, 34);
    c.resize(700, 500);
    // The save turns the hidden file panel into App_FileFrame False.
    c.ui->FileSet->hide();
    c.Cfg.Action = 4;
    c.Cfg.ProxyIP = "10.0.0.1";
    c.Cfg.FileInUse = "/home/u/praias.mrl";
    c.Cfg.Activate = true;
    c.Cfg.Lang = "langEN.xml";
    c.UpdateWinRegistry();

    // Writing the wallpaper goes to another key, yet afterwards the console's registry object must
    // point at its own key again.
    EXPECT_EQ(c.WinRegistry.Path(), "Software\\Muralto\\");
    // All 24 names the console writes, and no others, appear under the key after one save.
    EXPECT_EQ(StoredNames(),
              "App_FileFrame,App_Height,App_Left,App_Top,App_Width,App_WindowState,cfg_Action,cfg_Activate,"
              "cfg_ConType,cfg_CurrentIMG,cfg_CurrentImgPos,cfg_FileInUse,cfg_IEProxyAuto,cfg_lang,cfg_LastAplly,"
              "cfg_MailUser,cfg_Order,cfg_Priority,cfg_ProxyIP,cfg_ProxyPort,cfg_Silent,cfg_theme,cfg_TimeLenght,"
              "cfg_UseDefaultImage");
    EXPECT_EQ(Read("App_Top||Integer").AsInteger(), 34);
    EXPECT_FALSE(Read("App_FileFrame||Boolean").AsBoolean());
    EXPECT_EQ(Read("cfg_ProxyIP||String").AsString(), "10.0.0.1");
    EXPECT_EQ(Read("Wallpaper||String", "Control Panel\\Desktop\\").AsString(), m_folder.Folder() + "wallpaper.bmp");
    EXPECT_TRUE(m_dialogs->boxes.empty());

    // What was saved comes back at the next start (the language file it names exists).
    m_console.reset();
    m_folder.Write("langEN.xml", "<?xml version=\"1.0\"?><applang/>");
    // A second console on the same store must show every value the first one saved.
    TConsole &again = Start();
    EXPECT_EQ(again.pos(), QPoint(12, 34));
    EXPECT_EQ(again.size(), QSize(700, 500));
    EXPECT_TRUE(again.ui->FileSet->isHidden());
    EXPECT_EQ(again.Cfg.Action, 4);
    EXPECT_EQ(again.Cfg.ProxyIP, "10.0.0.1");
    EXPECT_EQ(again.Cfg.FileInUse, "/home/u/praias.mrl");
    EXPECT_TRUE(again.Cfg.Activate);
    EXPECT_EQ(again.Cfg.Lang, "langEN.xml");
}

TEST_F(ConsoleRegistryTest, ABarInATextLeavesOnlyThatValueUnwritten) {
    // The bar is the field separator of a registry line, so a text holding one cannot be written.
    // The save shows one box and skips only MailUser, while the other values are still written.
    TConsole &c = Start();
    c.Cfg.MailUser = "eu|voce@exemplo.com";
    c.Cfg.Theme = "Praias";
    // The answer is queued before the save so that the box returns at once.
    m_dialogs->Answer(mrOk);
    c.UpdateWinRegistry();
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].text, "Lista de parametros incorreta");
    EXPECT_EQ(c.Cfg.MailUser, "eu|voce@exemplo.com");
    EXPECT_EQ(Sqlite3(m_configHome.RegistryFile(), "SELECT count(*) FROM reg_value WHERE name = 'cfg_MailUser'"), "0");
    EXPECT_EQ(Read("cfg_theme||String").AsString(), "Praias");
    // An empty Lang is still written, as a text, exactly once; the empty value is not mistaken for
    // the rejected one.
    EXPECT_EQ(Read("cfg_lang||String").VarType(), TVarType::varString);
    EXPECT_EQ(Sqlite3(m_configHome.RegistryFile(), "SELECT count(*) FROM reg_value WHERE name = 'cfg_lang'"), "1");
}

TEST_F(ConsoleRegistryTest, SaveKeepsValuesOnlyTheAgentWrites) {
    // The agent keeps the position where its next choice resumes; the
    // console has no line for it, so a console save must leave it alone.
    Seed({"cfg_LastImageError|17|Integer"});
    // close() runs the exit save. The agent's cfg_LastImageError has no console line, so it must
    // keep its seeded 17 while FileInUse is written.
    TConsole &c = Start();
    c.Cfg.FileInUse = "/home/u/a.mrl";
    EXPECT_TRUE(c.close());
    EXPECT_EQ(Read("cfg_LastImageError||Integer").AsInteger(), 17);
    EXPECT_EQ(Read("cfg_FileInUse||String").AsString(), "/home/u/a.mrl");
}

TEST_F(ConsoleRegistryTest, RefusedExitWritesNothing) {
    // With no image set or theme open, close() asks before ending. The mrNo answer refuses, and
    // nothing may be stored yet. Only the accepted close writes, and the wallpaper is written with
    // it.
    TConsole &c = Start();
    m_dialogs->Answer(mrNo);
    EXPECT_FALSE(c.close());
    EXPECT_EQ(StoredNames(), "");
    m_dialogs->Answer(mrYes);
    EXPECT_TRUE(c.close());
    EXPECT_NE(StoredNames(), "");
    EXPECT_EQ(Read("Wallpaper||String", "Control Panel\\Desktop\\").AsString(), m_folder.Folder() + "wallpaper.bmp");
}

TEST_F(ConsoleRegistryTest, FailedWallpaperWriteStillRestoresThePathAndIsToldOnce) {
    TConsole &c = Start();
    c.Cfg.FileInUse = "/home/u/a.mrl";
    // A store that can no longer be opened: every write fails.
    TempDir dir;
    dir.Write("file", "x");
    // Pointing XDG_CONFIG_HOME at a plain file means the store's folder can never be made, so
    // every write fails.
    setenv("XDG_CONFIG_HOME", dir.File("file").c_str(), 1);
    m_dialogs->Answer(mrOk);
    EXPECT_NO_THROW(c.UpdateWinRegistry());
    // Even after a failed save, the registry object is back on the console's key.
    EXPECT_EQ(c.WinRegistry.Path(), "Software\\Muralto\\");
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    // The box names the store path built under the bad config home: that file plus
    // "/muralto/registry.db".
    EXPECT_NE(m_dialogs->boxes[0].text.find(dir.File("file") + "/muralto/registry.db"), std::string::npos)
        << m_dialogs->boxes[0].text;
    // A second failing save shows no new box; the failure is reported only once per console.
    EXPECT_NO_THROW(c.UpdateWinRegistry());
    EXPECT_EQ(m_dialogs->boxes.size(), 1u) << "told once";
}

TEST_F(ConsoleRegistryTest, AStoreThatCannotBeOpenedIsToldOfOnceAndStopsNeitherStartNorExit) {
    TempDir dir;
    dir.Write("file", "x");
    setenv("XDG_CONFIG_HOME", dir.File("file").c_str(), 1);
    m_dialogs->Answer(mrOk);
    // The store is unusable from the start. Nothing is read, so Lang and the size stay at their
    // defaults, yet start-up still reaches its end.
    TConsole &c = Start();
    EXPECT_EQ(c.Cfg.Lang, "");
    EXPECT_EQ(c.geometry().size(), QSize(864, 560));
    EXPECT_EQ(Application()->HintHidePause(), 4500) << "start-up ran to its end";
    // One box, the console's error line with its number, naming the file.
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
    const std::string &text = m_dialogs->boxes[0].text;
    // The box begins with the console's error number. It is 1016 here, 1015 for a damaged file and
    // 5 for a folder that takes no new files, as the tests below expect.
    EXPECT_EQ(text.rfind("Erro Nº 1016 ", 0), 0u) << text;
    EXPECT_NE(text.find("\"" + dir.File("file") + "/muralto/registry.db\""), std::string::npos) << text;
    // The underlying library's message stays out of the box; only the console's own wording is
    // shown.
    EXPECT_EQ(text.find("Failed"), std::string::npos) << text;

    // Every write fails; the console still ends, and says nothing more.
    c.Cfg.FileInUse = "/home/u/a.mrl";
    // close() still succeeds and ends the application, while its failing exit save adds no second
    // box.
    EXPECT_TRUE(c.close());
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(c.WinRegistry.Path(), "Software\\Muralto\\");
}

TEST_F(ConsoleRegistryTest, ADamagedStoreIsToldOfOnceAndNeverWrittenOver) {
    std::filesystem::create_directories(m_configHome.Folder() + "/muralto");
    // The file has the store's header with filler bytes after it, 15 + 8177 = 8192 bytes in all,
    // so it looks like a store file but is not a valid one.
    const std::string damaged = "SQLite format 3" + std::string(8177, '\x5a');
    std::ofstream(m_configHome.RegistryFile(), std::ios::binary) << damaged;
    m_dialogs->Answer(mrOk);
    TConsole &c = Start();
    EXPECT_EQ(Application()->HintHidePause(), 4500) << "start-up ran to its end";
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    const std::string &text = m_dialogs->boxes[0].text;
    EXPECT_EQ(text.rfind("Erro Nº 1015 ", 0), 0u) << text;
    EXPECT_NE(text.find("\"" + m_configHome.RegistryFile() + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("danificado"), std::string::npos) << text;

    // The user changes a setting and leaves: no default, no value goes over the file.
    c.Cfg.Action = 3;
    c.Cfg.FileInUse = "/home/u/a.mrl";
    // Neither an explicit save nor the exit save may write anything. The file is then compared
    // byte for byte with what was planted.
    EXPECT_NO_THROW(c.UpdateWinRegistry());
    EXPECT_TRUE(c.close());
    EXPECT_EQ(m_dialogs->boxes.size(), 1u);
    std::ifstream in(m_configHome.RegistryFile(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), damaged);
}

TEST_F(ConsoleRegistryTest, AStoreInAFolderThatTakesNoNewFilesIsReadAndToldOfOnce) {
    // The console's own store (WAL), and one that another tool made or
    // turned to a rollback journal, which needs a new file at every write.
    for (const char *journal : {"wal", "delete"}) {
        Seed({"cfg_Action|2|Integer", "cfg_FileInUse|/home/u/a.mrl|String", "App_Width|700|Integer"});
        // The seeded store's journal mode is switched with the sqlite3 tool before its folder is
        // locked.
        Sqlite3(m_configHome.RegistryFile(), std::string("PRAGMA journal_mode=") + journal);
        std::ifstream in(m_configHome.RegistryFile(), std::ios::binary);
        // The file's bytes before start are compared with the file after the console has ended, to
        // show that nothing was written.
        const std::string before{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        {
            // As root the folder is made immutable (chattr +i), which root honours.
            testing_support::ScopedReadOnlyFile folder(m_configHome.Folder() + "/muralto");
            // Where the folder cannot be locked, the test is skipped rather than failed.
            // GTEST_SKIP leaves the whole test, so a later journal mode is not tried either.
            if (!folder.Done())
                GTEST_SKIP() << "no read-only folder can be made here";
            // The box count is taken from the current total because an earlier pass of the loop
            // may have left a box already.
            const std::size_t shown = m_dialogs->boxes.size();
            m_dialogs->Answer(mrOk);
            // Reading must still work in a folder that takes no new files; only writing is
            // refused.
            TConsole &c = Start();
            EXPECT_EQ(c.Cfg.Action, 2) << journal;
            EXPECT_EQ(c.Cfg.FileInUse, "/home/u/a.mrl") << journal;
            // Told at start, before any write.
            ASSERT_EQ(m_dialogs->boxes.size(), shown + 1) << journal;
            const std::string &text = m_dialogs->boxes.back().text;
            EXPECT_EQ(text.rfind("Erro Nº 5 ", 0), 0u) << text;
            EXPECT_NE(text.find("\"" + m_configHome.RegistryFile() + "\""), std::string::npos) << text;
            EXPECT_NE(text.find("pasta"), std::string::npos) << text;

            // Settings OK, then Sair: nothing more is said.
            c.Cfg.Action = 3;
            EXPECT_NO_THROW(c.UpdateWinRegistry()) << journal;
            EXPECT_TRUE(c.close()) << journal;
            EXPECT_EQ(m_dialogs->boxes.size(), shown + 1) << journal;
            // The console is destroyed inside the block, while the folder is still locked, so
            // nothing it does at its end runs once the folder is writable again.
            m_console.reset();
        }
        std::ifstream after(m_configHome.RegistryFile(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), std::istreambuf_iterator<char>()), before)
            << journal;
        // The console never switches a store's journal mode.
        EXPECT_EQ(Sqlite3(m_configHome.RegistryFile(), "PRAGMA journal_mode"), journal)
            << "the store keeps its journal mode";
        // The store is removed so that the next journal mode starts from a new seed.
        std::filesystem::remove_all(m_configHome.Folder() + "/muralto");
    }
}

TEST_F(ConsoleRegistryTest, AFolderThatStopsTakingNewFilesIsToldOfAtTheSaveInsteadOfTheWritesError) {
    // A store with a rollback journal whose folder becomes read-only while
    // the console runs: its save names what is wrong, not the failed value.
    Seed({"cfg_Action|2|Integer", "cfg_FileInUse|/home/u/a.mrl|String"});
    Sqlite3(m_configHome.RegistryFile(), "PRAGMA journal_mode=DELETE");
    TConsole &c = Start();
    ASSERT_TRUE(m_dialogs->boxes.empty());
    // The folder is locked only after start, so reading went normally and the failure shows up at
    // the save.
    testing_support::ScopedReadOnlyFile folder(m_configHome.Folder() + "/muralto");
    if (!folder.Done())
        GTEST_SKIP() << "no read-only folder can be made here";
    m_dialogs->Answer(mrOk);
    c.Cfg.Action = 3;
    EXPECT_NO_THROW(c.UpdateWinRegistry());
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    const std::string &text = m_dialogs->boxes[0].text;
    EXPECT_EQ(text.rfind("Erro Nº 5 ", 0), 0u) << text;
    EXPECT_NE(text.find("pasta"), std::string::npos) << text;
    // The box describes the folder problem rather than the library's failure text for the value
    // that could not be written.
    EXPECT_EQ(text.find("Failed"), std::string::npos) << text;
    EXPECT_TRUE(c.close());
    EXPECT_EQ(m_dialogs->boxes.size(), 1u);
    // The failed save left the seeded 2 in the store, not the 3 set afterwards.
    EXPECT_EQ(Read("cfg_Action||Integer").AsInteger(), 2);
}

TEST_F(ConsoleRegistryTest, AStoreRemovedWhileTheConsoleRunsGetsEveryValueAtTheNextSave) {
    // The first pass deletes only the file, the second the folder as well. Either way the next
    // save must fill the new store with every value, not just the changed Order.
    for (const bool folderToo : {false, true}) {
        Seed({"cfg_Action|2|Integer", "cfg_FileInUse|/home/u/a.mrl|String", "cfg_theme|Natureza|String"});
        TConsole &c = Start();
        ASSERT_EQ(c.Cfg.Action, 2);
        c.resize(700, 500);
        // A first save while the store still exists, so the console has written once before the
        // removal.
        c.UpdateWinRegistry();
        if (folderToo)
            std::filesystem::remove_all(m_configHome.Folder() + "/muralto");
        else
            std::filesystem::remove(m_configHome.RegistryFile());
        // One setting changes; the save fills the new store with everything.
        c.Cfg.Order = 1;
        c.UpdateWinRegistry();
        EXPECT_EQ(StoredNames(), "App_FileFrame,App_Height,App_Left,App_Top,App_Width,App_WindowState,cfg_Action,"
                                 "cfg_Activate,cfg_ConType,cfg_CurrentIMG,cfg_CurrentImgPos,cfg_FileInUse,"
                                 "cfg_IEProxyAuto,cfg_lang,cfg_LastAplly,cfg_MailUser,cfg_Order,cfg_Priority,"
                                 "cfg_ProxyIP,cfg_ProxyPort,cfg_Silent,cfg_theme,cfg_TimeLenght,cfg_UseDefaultImage")
            << folderToo;
        EXPECT_EQ(Read("cfg_Action||Integer").AsInteger(), 2) << folderToo;
        EXPECT_EQ(Read("cfg_Order||Integer").AsInteger(), 1) << folderToo;
        EXPECT_EQ(Read("cfg_FileInUse||String").AsString(), "/home/u/a.mrl") << folderToo;
        EXPECT_EQ(Read("App_Width||Integer").AsInteger(), 700) << folderToo;
        EXPECT_EQ(Read("Wallpaper||String", "Control Panel\\Desktop\\").AsString(),
                  m_folder.Folder() + "wallpaper.bmp");
        m_console.reset();
        // The store is cleared for the next pass, which seeds it again.
        std::filesystem::remove_all(m_configHome.Folder() + "/muralto");
    }
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(ConsoleRegistryTest, SaveLeavesTheAgentsNewerValuesAlone) {
    // The agent changes CurrentIMG, CurrentImgPos and LastAplly while the console runs. A console
    // save must not put back the values it read at start.
    Seed({"cfg_CurrentIMG|/fotos/a.jpg|String", "cfg_CurrentImgPos|0|Integer",
          "cfg_LastAplly|01/03/2024 10:00:00|DateTime", "cfg_Action|1|Integer"});
    TConsole &c = Start();
    // Meanwhile the agent changes the wallpaper twice and records it.
    Seed({"cfg_CurrentIMG|/fotos/c.jpg|String", "cfg_CurrentImgPos|2|Integer",
          "cfg_LastAplly|02/03/2024 10:00:00|DateTime"});
    // The user changes the schedule in the console, which then saves.
    c.Cfg.Action = 2;
    // Only Action changed in the console, so only Action overrides the store.
    c.UpdateWinRegistry();
    EXPECT_EQ(Read("cfg_CurrentIMG||String").AsString(), "/fotos/c.jpg");
    EXPECT_EQ(Read("cfg_CurrentImgPos||Integer").AsInteger(), 2);
    EXPECT_EQ(DateTimeToStr(Read("cfg_LastAplly||DateTime").AsDateTime()), "02/03/2024 10:00:00");
    EXPECT_EQ(Read("cfg_Action||Integer").AsInteger(), 2) << "what the console changed is written";

    // A picture applied in the console is its own change and is written.
    c.Cfg.CurrentIMG = "/fotos/z.jpg";
    // The console's own change to CurrentIMG is written. CurrentImgPos, which the console did not
    // touch, keeps the agent's 2.
    c.UpdateWinRegistry();
    EXPECT_EQ(Read("cfg_CurrentIMG||String").AsString(), "/fotos/z.jpg");
    EXPECT_EQ(Read("cfg_CurrentImgPos||Integer").AsInteger(), 2);
}

TEST_F(ConsoleRegistryTest, ValuesALockKeptFromReadingAreNotWrittenBackUnlessChanged) {
    Seed({"cfg_Action|2|Integer", "cfg_TimeLenght|3|Integer", "cfg_Order|1|Integer",
          "cfg_FileInUse|/home/u/a.mrl|String", "App_Width|700|Integer"});
    // This lock kind keeps the console from reading at start, as the "not read" check below shows,
    // so Cfg starts from defaults.
    StoreLock lock(MURALTO_REGISTRY_WRITER, StoreLock::AllAccess);
    ASSERT_TRUE(lock.Held());
    TConsole &c = Start();
    EXPECT_EQ(Application()->HintHidePause(), 4500) << "start-up ran to its end";
    EXPECT_EQ(c.Cfg.Action, 0) << "not read";
    lock.Release();

    // The user changes the order and the window's width; the console saves.
    c.Cfg.Order = 2;
    c.resize(650, c.height());
    // Only changed values are written. The unread Action, TimeLenght and FileInUse keep their
    // seeded values rather than defaults. App_Height, unchanged and never stored, stays absent.
    c.UpdateWinRegistry();
    EXPECT_EQ(Read("cfg_Action||Integer").AsInteger(), 2);
    EXPECT_EQ(Read("cfg_TimeLenght||Integer").AsInteger(), 3);
    EXPECT_EQ(Read("cfg_FileInUse||String").AsString(), "/home/u/a.mrl");
    EXPECT_EQ(Read("cfg_Order||Integer").AsInteger(), 2) << "changed by the user";
    EXPECT_EQ(Read("App_Width||Integer").AsInteger(), 650) << "changed by the user";
    EXPECT_EQ(Sqlite3(m_configHome.RegistryFile(), "SELECT count(*) FROM reg_value WHERE name = 'App_Height'"), "0");
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(ConsoleRegistryTest, ASaveThatCannotGetTheLockIsWrittenLater) {
    TConsole &c = Start();
    // A save blocked by the lock keeps its values pending instead of failing. WritePendingValues
    // writes them, the wallpaper included, once the lock is released, and no box is shown.
    StoreLock lock(MURALTO_REGISTRY_WRITER, StoreLock::WritesOnly);
    ASSERT_TRUE(lock.Held());
    c.Cfg.Action = 4;
    c.Cfg.FileInUse = "/home/u/b.mrl";
    EXPECT_NO_THROW(c.UpdateWinRegistry());
    EXPECT_TRUE(c.WinRegistry.HasPendingWrites());
    EXPECT_EQ(c.WinRegistry.Path(), "Software\\Muralto\\");
    lock.Release();
    EXPECT_TRUE(c.WinRegistry.WritePendingValues());
    EXPECT_EQ(Read("cfg_Action||Integer").AsInteger(), 4);
    EXPECT_EQ(Read("cfg_FileInUse||String").AsString(), "/home/u/b.mrl");
    EXPECT_EQ(Read("Wallpaper||String", "Control Panel\\Desktop\\").AsString(), m_folder.Folder() + "wallpaper.bmp");
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(ConsoleRegistryTest, ASaveWaitsOnceForTheLockAndEveryValueLandsAfterIt) {
    struct Case {
        const char *journal;
        StoreLock::Kind kind;
        const char *what;
    };
    // For each journal mode, the lock kind held is the one that blocks that store's writers.
    const Case cases[] = {
        {"WAL", StoreLock::WritesOnly, "a writer holds the WAL store"},
        {"DELETE", StoreLock::ReadTransaction, "a reader holds the rollback store"},
    };
    Seed({"cfg_Action|1|Integer"});
    for (const Case &k : cases) {
        Sqlite3(m_configHome.RegistryFile(), std::string("PRAGMA journal_mode=") + k.journal);
        // Start inside the loop reads the same seeded store, now in the new journal mode.
        TConsole &c = Start();
        StoreLock lock(MURALTO_REGISTRY_WRITER, k.kind);
        ASSERT_TRUE(lock.Held()) << k.what;
        c.Cfg.Action = 4;
        c.Cfg.FileInUse = "/home/u/b.mrl";
        c.resize(640, 480);
        // RegistryLockWaits counts the waits. The save must wait once, on the first value, and
        // keep the rest pending without waiting again.
        const int waits = RegistryLockWaits();
        EXPECT_NO_THROW(c.UpdateWinRegistry()) << k.what;
        EXPECT_EQ(RegistryLockWaits() - waits, 1) << k.what << ": the first value waited, the others were kept";
        EXPECT_TRUE(c.WinRegistry.HasPendingWrites()) << k.what;
        lock.Release();
        EXPECT_TRUE(c.WinRegistry.WritePendingValues()) << k.what;
        EXPECT_EQ(Read("cfg_Action||Integer").AsInteger(), 4) << k.what;
        EXPECT_EQ(Read("cfg_FileInUse||String").AsString(), "/home/u/b.mrl") << k.what;
        EXPECT_EQ(Read("App_Width||Integer").AsInteger(), 640) << k.what;
        EXPECT_EQ(Read("Wallpaper||String", "Control Panel\\Desktop\\").AsString(), m_folder.Folder() + "wallpaper.bmp")
            << k.what;
        m_console.reset();
    }
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(ConsoleRegistryTest, ClosingWithTheLockHeldWaitsOnceAndTheValuesLandAfterTheWindow) {
    TConsole &c = Start();
    c.Cfg.FileInUse = "/home/u/a.mrl";
    // Closing under the lock hides the window and ends the application after a single wait,
    // leaving the values pending with no box shown.
    StoreLock lock(MURALTO_REGISTRY_WRITER, StoreLock::WritesOnly);
    ASSERT_TRUE(lock.Held());
    const int waits = RegistryLockWaits();
    EXPECT_TRUE(c.close());
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_TRUE(c.isHidden());
    EXPECT_EQ(RegistryLockWaits() - waits, 1) << "one wait for the whole shutdown";
    EXPECT_TRUE(m_dialogs->boxes.empty()) << "nothing failed: the values are kept";
    EXPECT_TRUE(c.WinRegistry.HasPendingWrites());
    // The window is gone; the lock goes while the registry component waits at its end.
    lock.Release();
    // Destroying the console lets its registry object write the pending values, now that the lock
    // is released.
    m_console.reset();
    EXPECT_EQ(Read("cfg_FileInUse||String").AsString(), "/home/u/a.mrl");
    EXPECT_EQ(Read("Wallpaper||String", "Control Panel\\Desktop\\").AsString(), m_folder.Folder() + "wallpaper.bmp");
}

TEST_F(ConsoleRegistryTest, EndedByTheSystemTheConsoleSavesWithoutQuestions) {
    // Without an image set or a theme a close asks whether to end anyway.
    TConsole &c = Start();
    // RequestEnd is the system ending the program. Neither the end-anyway question nor the
    // unsaved-set question may appear, yet the new width is saved.
    c.resize(640, 480);
    // Nor about unsaved changes of the image set.
    c.Modified = true;
    Application()->RequestEnd();
    EXPECT_TRUE(m_dialogs->boxes.empty()) << "nobody may be there to answer";
    EXPECT_TRUE(c.isHidden());
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_EQ(Read("App_Width||Integer").AsInteger(), 640);
    // A second request finds the console closed.
    Application()->RequestEnd();
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(ConsoleRegistryTest, TheSessionsEndAsksAboutAModifiedSetWhereItMay) {
    struct Case {
        bool modified;
        bool mayAsk;
        int answer; // 0: no box expected
        bool goOn;
    };
    // Each case gives whether the set is modified, whether the session lets the console ask, the
    // answer queued (0 for none) and whether the session's end goes on.
    const Case cases[] = {
        {false, true, 0, true},
        {true, false, 0, true}, // the session lets nobody be asked
        {true, true, mrNo, true},
        {true, true, mrCancel, false}, // the session is asked not to end
    };
    for (const Case &k : cases) {
        TConsole &c = Start();
        c.Modified = k.modified;
        bool askedSession = false;
        if (k.answer)
            m_dialogs->Answer(k.answer);
        // The console calls the callback to ask the session for leave to show a box. askedSession
        // records that call, and CommitData returns whether the end may go on.
        const bool goOn = Application()->CommitData([&] {
            askedSession = true;
            return k.mayAsk;
        });
        EXPECT_EQ(goOn, k.goOn) << k.modified << k.mayAsk << k.answer;
        EXPECT_EQ(askedSession, k.modified) << "the session is asked only when there is a question";
        ASSERT_EQ(m_dialogs->boxes.size(), k.answer ? 1u : 0u) << k.modified << k.mayAsk << k.answer;
        if (k.answer) {
            EXPECT_EQ(m_dialogs->boxes[0].text, "O arquivo atual foi alterado, deseja salvar as alterações?");
        }
        m_dialogs->boxes.clear();
        // Boxes and the console are reset so that the next case starts with neither.
        m_console.reset();
    }
}

TEST_F(ConsoleRegistryTest, AStoredPlaceComesBackWhereItsTitleBarCanBeReached) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QPoint stored;
        bool asStored;
    };
    // The cases run from fully on screen, through off past the bottom right, far left and above
    // the top. A kept place must come back exactly; a moved one must put the whole framed window
    // inside the free area.
    const Case cases[] = {
        {{30, 40}, true},
        {{area.right() - 400, area.bottom() - 300}, true},
        {{area.right() + 200, area.bottom() + 50}, false},
        {{-2000, 10}, false},
        {{100, -50}, false},
    };
    for (const Case &k : cases) {
        // Each failure is labelled with the stored point, since the loop runs several starts.
        SCOPED_TRACE(std::to_string(k.stored.x()) + ", " + std::to_string(k.stored.y()));
        Seed({"App_Top|" + std::to_string(k.stored.y()) + "|Integer",
              "App_Left|" + std::to_string(k.stored.x()) + "|Integer", "App_Width|640|Integer",
              "App_Height|480|Integer"});
        TConsole &c = Start();
        EXPECT_EQ(c.size(), QSize(640, 480)) << "the size as stored";
        if (k.asStored)
            EXPECT_EQ(c.pos(), k.stored);
        else
            EXPECT_TRUE(area.contains(QRect(c.pos(), c.size().grownBy(FrameMargins(c)))))
                << c.pos().x() << ", " << c.pos().y();
        m_console.reset();
    }
}

TEST_F(ConsoleRegistryTest, AStoredSizeLargerThanTheScreenIsLimitedToItsFreeArea) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Once with a stored place at the origin and once with no place at all, a stored 4000 by 3000
    // size must shrink until the framed window fits the free area.
    const std::vector<std::vector<std::string>> stores = {
        {"App_Top|0|Integer", "App_Left|0|Integer", "App_Width|4000|Integer", "App_Height|3000|Integer"},
        {"App_Width|4000|Integer", "App_Height|3000|Integer"},
    };
    for (const auto &store : stores) {
        SCOPED_TRACE(store.size());
        Seed(store);
        TConsole &c = Start();
        // FrameMargins adds the window frame, because the free area must hold the outer size and
        // not just the client size.
        const QSize outer = c.size().grownBy(FrameMargins(c));
        EXPECT_LE(outer.width(), area.width());
        EXPECT_LE(outer.height(), area.height());
        m_console.reset();
    }
}

TEST_F(ConsoleRegistryTest, ClosedMaximisedItStoresItsNormalBoundsAndTheState) {
    Seed({"App_Top|40|Integer", "App_Left|30|Integer", "App_Width|640|Integer", "App_Height|480|Integer",
          "App_WindowState|0|Integer"});
    TConsole &c = Start();
    c.show();
    c.setWindowState(Qt::WindowMaximized);
    // The loop waits for the window manager to apply the maximised state, up to 500 rounds of 10
    // ms, about 5 s, until the size changes.
    for (int i = 0; i < 500 && c.size() == QSize(640, 480); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(c.size(), QSize(640, 480)) << "maximised";
    // While maximised, the save stores the normal bounds, 640 by 480 at 30, 40, with state 2.
    c.UpdateWinRegistry();
    EXPECT_EQ(Read("App_Width||Integer").AsInteger(), 640);
    EXPECT_EQ(Read("App_Height||Integer").AsInteger(), 480);
    EXPECT_EQ(Read("App_Left||Integer").AsInteger(), 30);
    EXPECT_EQ(Read("App_Top||Integer").AsInteger(), 40);
    EXPECT_EQ(Read("App_WindowState||Integer").AsInteger(), 2);
}
