#include "console/Main.h"
#include "tests/console/ConsoleTestBase.h"
#include "ui_Main.h"

#include "tests/support/ConfigHome.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/Sqlite3Tool.h"
#include "tests/support/StoreLock.h"
#include "tests/support/TempDir.h"

#include "platform/AppPath.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/gui/Application.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;
using testing_support::ScopedConfigHome;
using testing_support::ScopedDialogs;
using testing_support::Sqlite3;
using testing_support::StoreLock;
using testing_support::TempDir;

namespace {

class ConsoleRegistryTest : public ConsoleTestBase {
protected:
    // Another program's view of the key, as the agent would write it.
    void Seed(const std::vector<std::string> &lines, const std::string &path = "Software\\Muralto\\") {
        TWinRegistry other(HKEY_CURRENT_USER, path, lines);
        ASSERT_TRUE(other.WriteAll());
    }
    TVariant Read(const std::string &line, const std::string &path = "Software\\Muralto\\") {
        TWinRegistry other(HKEY_CURRENT_USER, path, {});
        return other.ReadValue(line);
    }
    std::string StoredNames() {
        return Sqlite3(m_configHome.RegistryFile(),
                       "SELECT group_concat(name, ',') FROM (SELECT name FROM reg_value "
                       "WHERE key = 'HKEY_CURRENT_USER\\Software\\Muralto' ORDER BY name)");
    }
};

} // namespace

TEST_F(ConsoleRegistryTest, DesignedLines) {
    TConsole c;
    EXPECT_EQ(c.WinRegistry.HootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(c.WinRegistry.Path(), "Software\\Muralto\\");
    const std::vector<std::string> &lines = c.WinRegistry.RegistryLines();
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], "App_Top|0|Integer");
    EXPECT_EQ(lines[5], "App_FileFrame|False|Boolean");
    EXPECT_EQ(lines[9], "cfg_ProxyIP| |String");
    EXPECT_EQ(lines[13], "cfg_LastAplly|35065|DateTime");
    EXPECT_EQ(lines[21], "cfg_Priority|0|Integer");
    EXPECT_EQ(lines[23], "cfg_lang| |String");
}

TEST_F(ConsoleRegistryTest, FirstStartWithAnEmptyStore) {
    TConsole &c = Start();
    // Every line failed or read empty, and start-up went on to its end.
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(Application()->HintHidePause(), 4500);
    EXPECT_EQ(c.windowTitle().toStdString(), "Muralto");
    EXPECT_EQ(c.geometry().size(), QSize(864, 560)) << "designed placement";
    EXPECT_FALSE(c.ui->FileSet->isHidden()) << "designed visibility";
    EXPECT_EQ(c.windowState(), Qt::WindowNoState);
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
    const Case cases[] = {{2, Qt::WindowMaximized},
                          {1, Qt::WindowMinimized},
                          {0, Qt::WindowNoState},
                          {3, Qt::WindowNoState},
                          {-1, Qt::WindowNoState}};
    for (const Case &k : cases) {
        Seed({"App_Width|500|Integer", "App_Height|300|Integer",
              "App_WindowState|" + std::to_string(k.stored) + "|Integer"});
        TConsole &c = Start();
        EXPECT_EQ(c.windowState(), k.expected) << k.stored;
        // The bounds were set before the state: they are what the window restores to.
        EXPECT_EQ(c.normalGeometry().size(), QSize(500, 300)) << k.stored;
        m_console.reset();
    }
}

TEST_F(ConsoleRegistryTest, PriorityKeepsItsLow16Bits) {
    std::filesystem::create_directories(m_configHome.Folder() + "/muralto");
    Sqlite3(m_configHome.RegistryFile(),
            "CREATE TABLE reg_value(key TEXT, name TEXT, type INTEGER, data BLOB, PRIMARY KEY(key, name));"
            "CREATE TABLE reg_key(key TEXT PRIMARY KEY);"
            "INSERT INTO reg_value VALUES('HKEY_CURRENT_USER\\Software\\Muralto', 'cfg_Priority', 4, X'70110100');");
    TConsole &c = Start();
    EXPECT_EQ(c.Cfg.Priority, 4464); // 70000 & 0xFFFF
    c.UpdateWinRegistry();
    EXPECT_EQ(c.WinRegistry.RegistryLines()[21], "cfg_Priority|4464|Integer");
    EXPECT_EQ(Sqlite3(m_configHome.RegistryFile(), "SELECT type, hex(data) FROM reg_value WHERE name = 'cfg_Priority'"),
              "4|70110000");
}

TEST_F(ConsoleRegistryTest, LastApllyAtMidnightIsTheDateAlone) {
    TConsole &c = Start();
    struct Case {
        DateParts when;
        const char *line;
    };
    const Case cases[] = {
        {{1996, 1, 1}, "cfg_LastAplly|01/01/1996|DateTime"},
        {{2025, 12, 24, 0, 0, 1}, "cfg_LastAplly|24/12/2025 00:00:01|DateTime"},
        {{2025, 12, 24, 23, 59, 59}, "cfg_LastAplly|24/12/2025 23:59:59|DateTime"},
    };
    for (const Case &k : cases) {
        c.Cfg.LastAplly = EncodeDateTime(k.when);
        c.UpdateWinRegistry();
        EXPECT_EQ(c.WinRegistry.RegistryLines()[13], k.line);
        EXPECT_EQ(Read("cfg_LastAplly||DateTime").AsDateTime(), c.Cfg.LastAplly) << k.line;
    }
}

TEST_F(ConsoleRegistryTest, SaveWritesEveryValueAndTheDesktopWallpaper) {
    Seed({"Wallpaper|/usr/share/backgrounds/other.png|String"}, "Control Panel\\Desktop\\");
    TConsole &c = Start();
    c.move(12, 34);
    c.resize(700, 500);
    c.ui->FileSet->hide();
    c.Cfg.Action = 4;
    c.Cfg.ProxyIP = "10.0.0.1";
    c.Cfg.FileInUse = "/home/u/praias.mrl";
    c.Cfg.Activate = true;
    c.Cfg.Lang = "langEN.xml";
    c.UpdateWinRegistry();

    EXPECT_EQ(c.WinRegistry.Path(), "Software\\Muralto\\");
    EXPECT_EQ(StoredNames(),
              "App_FileFrame,App_Height,App_Left,App_Top,App_Width,App_WindowState,cfg_Action,cfg_Activate,"
              "cfg_ConType,cfg_CurrentIMG,cfg_CurrentImgPos,cfg_FileInUse,cfg_IEProxyAuto,cfg_lang,cfg_LastAplly,"
              "cfg_MailUser,cfg_Order,cfg_Priority,cfg_ProxyIP,cfg_ProxyPort,cfg_Silent,cfg_theme,cfg_TimeLenght,"
              "cfg_UseDefaultImage");
    EXPECT_EQ(c.WinRegistry.RegistryLines()[0], "App_Top|34|Integer");
    EXPECT_EQ(c.WinRegistry.RegistryLines()[5], "App_FileFrame|False|Boolean");
    EXPECT_EQ(c.WinRegistry.RegistryLines()[9], "cfg_ProxyIP|10.0.0.1|String");
    EXPECT_EQ(Read("Wallpaper||String", "Control Panel\\Desktop\\").AsString(), m_folder.Folder() + "wallpaper.bmp");
    EXPECT_TRUE(m_dialogs->boxes.empty());

    // What was saved comes back at the next start (the language file it names exists).
    m_console.reset();
    m_folder.Write("langEN.xml", "<?xml version=\"1.0\"?><applang/>");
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
    TConsole &c = Start();
    c.Cfg.MailUser = "eu|voce@exemplo.com";
    c.Cfg.Theme = "Praias";
    m_dialogs->Answer(mrOk);
    c.UpdateWinRegistry();
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].text, "Lista de parametros incorreta");
    EXPECT_EQ(c.Cfg.MailUser, "eu|voce@exemplo.com");
    EXPECT_EQ(Sqlite3(m_configHome.RegistryFile(), "SELECT count(*) FROM reg_value WHERE name = 'cfg_MailUser'"), "0");
    EXPECT_EQ(Read("cfg_theme||String").AsString(), "Praias");
    EXPECT_EQ(Read("cfg_lang||String").VarType(), TVarType::varString);
    EXPECT_EQ(Sqlite3(m_configHome.RegistryFile(), "SELECT count(*) FROM reg_value WHERE name = 'cfg_lang'"), "1");
}

TEST_F(ConsoleRegistryTest, SaveKeepsValuesOnlyTheAgentWrites) {
    // The agent keeps the position where its next choice resumes; the
    // console has no line for it, so a console save must leave it alone.
    Seed({"cfg_LastImageError|17|Integer"});
    TConsole &c = Start();
    c.Cfg.FileInUse = "/home/u/a.mrl";
    EXPECT_TRUE(c.close());
    EXPECT_EQ(Read("cfg_LastImageError||Integer").AsInteger(), 17);
    EXPECT_EQ(Read("cfg_FileInUse||String").AsString(), "/home/u/a.mrl");
}

TEST_F(ConsoleRegistryTest, RefusedExitWritesNothing) {
    TConsole &c = Start();
    m_dialogs->Answer(mrNo);
    EXPECT_FALSE(c.close());
    EXPECT_EQ(StoredNames(), "");
    m_dialogs->Answer(mrYes);
    EXPECT_TRUE(c.close());
    EXPECT_NE(StoredNames(), "");
    EXPECT_EQ(Read("Wallpaper||String", "Control Panel\\Desktop\\").AsString(), m_folder.Folder() + "wallpaper.bmp");
}

TEST_F(ConsoleRegistryTest, FailedWallpaperWriteStillRestoresThePath) {
    TConsole &c = Start();
    c.Cfg.FileInUse = "/home/u/a.mrl";
    // A store that can no longer be opened: every write fails.
    TempDir dir;
    dir.Write("file", "x");
    setenv("XDG_CONFIG_HOME", dir.File("file").c_str(), 1);
    EXPECT_THROW(c.UpdateWinRegistry(), ERegistryException);
    EXPECT_EQ(c.WinRegistry.Path(), "Software\\Muralto\\");
}

TEST_F(ConsoleRegistryTest, AStoreThatCannotBeOpenedNeitherStopsStartNorExit) {
    TempDir dir;
    dir.Write("file", "x");
    setenv("XDG_CONFIG_HOME", dir.File("file").c_str(), 1);
    TConsole &c = Start();
    EXPECT_EQ(c.Cfg.Lang, "");
    EXPECT_EQ(c.geometry().size(), QSize(864, 560));
    EXPECT_EQ(Application()->HintHidePause(), 4500) << "start-up ran to its end";

    // Every write fails; the console still ends, and says why.
    c.Cfg.FileInUse = "/home/u/a.mrl";
    m_dialogs->Answer(mrOk);
    EXPECT_TRUE(c.close());
    EXPECT_TRUE(Application()->Terminated());
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
    EXPECT_NE(m_dialogs->boxes[0].text.find("Failed to set data"), std::string::npos) << m_dialogs->boxes[0].text;
    EXPECT_EQ(c.WinRegistry.Path(), "Software\\Muralto\\");
}

TEST_F(ConsoleRegistryTest, SaveLeavesTheAgentsNewerValuesAlone) {
    Seed({"cfg_CurrentIMG|/fotos/a.jpg|String", "cfg_CurrentImgPos|0|Integer",
          "cfg_LastAplly|01/03/2024 10:00:00|DateTime", "cfg_Action|1|Integer"});
    TConsole &c = Start();
    // Meanwhile the agent changes the wallpaper twice and records it.
    Seed({"cfg_CurrentIMG|/fotos/c.jpg|String", "cfg_CurrentImgPos|2|Integer",
          "cfg_LastAplly|02/03/2024 10:00:00|DateTime"});
    // The user changes the schedule in the console, which then saves.
    c.Cfg.Action = 2;
    c.UpdateWinRegistry();
    EXPECT_EQ(Read("cfg_CurrentIMG||String").AsString(), "/fotos/c.jpg");
    EXPECT_EQ(Read("cfg_CurrentImgPos||Integer").AsInteger(), 2);
    EXPECT_EQ(DateTimeToStr(Read("cfg_LastAplly||DateTime").AsDateTime()), "02/03/2024 10:00:00");
    EXPECT_EQ(Read("cfg_Action||Integer").AsInteger(), 2) << "what the console changed is written";

    // A picture applied in the console is its own change and is written.
    c.Cfg.CurrentIMG = "/fotos/z.jpg";
    c.UpdateWinRegistry();
    EXPECT_EQ(Read("cfg_CurrentIMG||String").AsString(), "/fotos/z.jpg");
    EXPECT_EQ(Read("cfg_CurrentImgPos||Integer").AsInteger(), 2);
}

TEST_F(ConsoleRegistryTest, ValuesALockKeptFromReadingAreNotWrittenBackUnlessChanged) {
    Seed({"cfg_Action|2|Integer", "cfg_TimeLenght|3|Integer", "cfg_Order|1|Integer",
          "cfg_FileInUse|/home/u/a.mrl|String", "App_Width|700|Integer"});
    StoreLock lock(MURALTO_REGISTRY_WRITER, StoreLock::AllAccess);
    ASSERT_TRUE(lock.Held());
    TConsole &c = Start();
    EXPECT_EQ(Application()->HintHidePause(), 4500) << "start-up ran to its end";
    EXPECT_EQ(c.Cfg.Action, 0) << "not read";
    lock.Release();

    // The user changes the order and the window's width; the console saves.
    c.Cfg.Order = 2;
    c.resize(650, c.height());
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

TEST_F(ConsoleRegistryTest, AtExitTheSaveWaitsBoundedForTheLock) {
    TConsole &c = Start();
    c.Cfg.FileInUse = "/home/u/a.mrl";
    {
        // Let go while the exit waits.
        StoreLock lock(MURALTO_REGISTRY_WRITER, StoreLock::WritesOnly, TWinRegistry::ExitWaitMs / 4);
        ASSERT_TRUE(lock.Held());
        EXPECT_TRUE(c.close());
    }
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_EQ(Read("cfg_FileInUse||String").AsString(), "/home/u/a.mrl");
    EXPECT_TRUE(m_dialogs->boxes.empty());
}

TEST_F(ConsoleRegistryTest, EndedByTheSystemTheConsoleSavesWithoutQuestions) {
    // Without an image set or a theme a close asks whether to end anyway.
    TConsole &c = Start();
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
        m_console.reset();
    }
}
