/*
 * Tests the console window through the fixture's Start, which builds a fresh TConsole each time.
 * Scripted dialogs record every message box and play back the answers queued beforehand. The cases
 * cover the state at start, the caption with and without a version resource, the bounds of the
 * message table, refusal while busy, and the exit and close-box paths with their save prompts.
 * They also cover the removal of temporaries left by killed saves, status panel text, ending by
 * signal, and which errors the exception handler shows and with what number. Tests that start the
 * console more than once reset it and clear the application's terminated flag between rounds.
 */
#include "console/ConsoleMessages.h"
#include "console/Main.h"
#include "console/Version.h"
#include "tests/console/ConsoleTestBase.h"
#include "ui_Main.h"

#include "tests/support/ConfigHome.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/RunLoopUntilEnded.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ShownText.h"
#include "tests/support/TempDir.h"

#include "platform/AppPath.h"
#include "platform/Convert.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"
#include "platform/VersionInfo.h"
#include "platform/gui/Application.h"
#include "shared/ImageSetFile.h"
#include "shared/xml_def.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using testing_support::ScopedConfigHome;
using testing_support::ScopedDialogs;
using testing_support::TempDir;

namespace {

// Clears the registered version resource after the base teardown has destroyed the console, so a
// resource registered by one test cannot put a version part into a later test's caption.
class ConsoleFixture : public ConsoleTestBase {
protected:
    void TearDown() override {
        ConsoleTestBase::TearDown();
        RegisterVersionResource(nullptr);
    }
};

} // namespace

TEST_F(ConsoleFixture, StartsWithDesignedStateAndWallpaperPath) {
    TConsole &c = Start();
    EXPECT_EQ(c.windowTitle().toStdString(), "Muralto");
    EXPECT_EQ(c.State, stIdle);
    EXPECT_FALSE(c.Busy);
    EXPECT_EQ(WallpaperFile, m_folder.Folder() + "wallpaper.bmp");
    // Folder() ends with its separator, as the concatenation on the line above shows, and the
    // application path is that same folder.
    EXPECT_EQ(TConsole::GetAppFilePath(), m_folder.Folder());
    EXPECT_EQ(c.StatusBar->PanelText(0), "Procurando conexão...");
    EXPECT_EQ(c.StatusBar->PanelText(1), "Status");
    // The memory stream exists from start-up on; the exit tests check that it is freed only when
    // an exit goes through.
    EXPECT_TRUE(MemStream);
    EXPECT_EQ(Application()->HintHidePause(), 4500);
}

TEST_F(ConsoleFixture, CaptionCases) {
    // A program without a version resource: the version part is empty.
    TConsole &c = Start();
    // The version is empty here, so the format's first %s leaves two spaces before the bracket.
    EXPECT_EQ(c.FormatCaption("/home/u/a.mrl"), "Muralto  [ /home/u/a.mrl ]");

    RegisterConsoleVersion();
    // FileDescriptor is filled only when GetVersionInfo runs, so the registered resource must be
    // read again before the caption shows it.
    c.GetVersionInfo();
    EXPECT_EQ(FileDescriptor.FileVersion, "Versão: 2.0.3.10");
    EXPECT_EQ(FileDescriptor.ProductName, "Muralto");
    EXPECT_EQ(FileDescriptor.OriginalFileName, "muralto.exe");
    EXPECT_EQ(FileDescriptor.LegalTradeMarks, "Quendrix®");
    EXPECT_EQ(FileDescriptor.Comments, "");
    EXPECT_EQ(c.FormatCaption("/home/u/a.mrl"), "Muralto Versão: 2.0.3.10 [ /home/u/a.mrl ]");

    // A translated version word takes the place of the built-in one.
    std::vector<std::string> translated(45, "");
    // Index 5 holds the caption format and index 44 the version word; every other entry stays
    // empty.
    translated[5] = "Muralto %s [ %s ]";
    translated[44] = "Version:";
    c.Constants.Translate(translated);
    // The translated version word is applied when the version info is read, so GetVersionInfo must
    // run again before the caption changes.
    c.GetVersionInfo();
    EXPECT_EQ(c.FormatCaption("Natureza"), "Muralto Version: 2.0.3.10 [ Natureza ]");
}

// The table holds 88 messages, indices 0 to 87; an index past either end gives an empty string
// instead of failing.
TEST_F(ConsoleFixture, MessageTableIsEmptyPastTheEnd) {
    TConsole &c = Start();
    EXPECT_EQ(c.Constants.Count(), 88);
    EXPECT_EQ(c.Msg(72), "Ocupado!");
    EXPECT_EQ(c.Msg(87).empty(), false);
    EXPECT_EQ(c.Msg(88), "");
    EXPECT_EQ(c.Msg(-1), "");
}

// A request is refused when the state is anything but idle or the busy flag is set, and a refusal
// writes message 72 into panel 1.
TEST_F(ConsoleFixture, BusyRefusal) {
    TConsole &c = Start();
    struct Case {
        std::uint8_t state;
        bool busy;
        bool refused;
    };
    const Case cases[] = {
        {stIdle, false, false}, {stRefreshing, false, true}, {stJobRunning, false, true}, {stIdle, true, true}};
    for (const Case &k : cases) {
        // Panel 1 is reset in each round, so an earlier refusal's text cannot make a later round
        // pass.
        c.StatusBar->SetPanelText(1, "Status");
        c.State = k.state;
        c.Busy = k.busy;
        EXPECT_EQ(c.RefuseWhenBusy(), k.refused);
        EXPECT_EQ(c.StatusBar->PanelText(1), k.refused ? "Ocupado!" : "Status");
    }
}

// With neither a set file nor a theme, closing asks with a warning; answering No keeps the window,
// the application and the memory stream.
TEST_F(ConsoleFixture, ExitWithNeitherSetNorThemeAsks) {
    TConsole &c = Start();
    c.show();
    m_dialogs->Answer(mrNo);
    EXPECT_FALSE(c.close());
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].text, c.Msg(msgNoSetNoTheme));
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtWarning);
    EXPECT_FALSE(Application()->Terminated());
    EXPECT_TRUE(MemStream) << "a refused exit frees nothing";

    // Yes lets the close through: the application is terminated, the stream is freed, and the
    // finishing text goes to panel 1 and to the exit action's tooltip.
    m_dialogs->Answer(mrYes);
    EXPECT_TRUE(c.close());
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_FALSE(MemStream);
    EXPECT_EQ(c.StatusBar->PanelText(1), "Finalizando, aguarde...");
    EXPECT_EQ(testing_support::ShownToolTip(c.ui->AppExit->toolTip()), "Finalizando, aguarde...");
}

TEST_F(ConsoleFixture, LeftoverTemporariesOfKilledSavesAreRemovedAtStart) {
    // The user's own copies stay, whatever their names look like.
    const testing_support::TLeftovers files = testing_support::PlantLeftovers(
        m_folder.Folder(),
        {"wallpaper.bmp.~muralto-k1LLed", "muralto.xml.~muralto-Ab12Cd", "banner.gif.~muralto-Zz00Zz"});
    // Start alone removes the leftovers, with no other call needed.
    Start();
    testing_support::ExpectOnlyTemporariesRemoved(m_folder.Folder(), files);
    // The real settings file next to the leftovers survives the clean-up.
    EXPECT_TRUE(std::filesystem::exists(m_folder.File("muralto.xml")));
}

// Both panels show markup and links as literal text, and a lone CR or a CRLF each becomes one
// newline.
TEST_F(ConsoleFixture, StatusPanelsShowPlainTextWithCRLineBreaks) {
    TConsole &c = Start();
    const auto panels = c.StatusBar->findChildren<QLabel *>();
    ASSERT_GE(panels.size(), 2);
    struct Case {
        std::string text, shown;
    };
    const Case cases[] = {
        {"<b>x</b>.mrl", "<b>x</b>.mrl"},
        {"<a href=\"file:///bin/sh\">abrir</a>", "<a href=\"file:///bin/sh\">abrir</a>"},
        {"linha 1\rlinha 2", "linha 1\nlinha 2"},
        {"linha 1\r\nlinha 2", "linha 1\nlinha 2"},
    };
    for (int panel : {0, 1})
        for (const Case &k : cases) {
            c.StatusBar->SetPanelText(panel, k.text);
            EXPECT_EQ(testing_support::Shown(panels[panel]), k.shown) << panel << " " << k.text;
        }
}

// With only a theme chosen, the warning's text carries CR line breaks and has no %s placeholder
// left unfilled.
TEST_F(ConsoleFixture, ExitWithThemeOnlyRecommendsASet) {
    TConsole &c = Start();
    c.Cfg.Theme = "Natureza";
    m_dialogs->Answer(mrNo);
    EXPECT_FALSE(c.close());
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    const std::string &text = m_dialogs->boxes[0].text;
    EXPECT_NE(text.find("no minimo um\rpapel de parede"), std::string::npos) << text;
    EXPECT_NE(text.find("off-line.\rSair do plicativo"), std::string::npos) << text;
    EXPECT_EQ(text.find("%s"), std::string::npos);
}

// A set file in use is enough for the close to go through without any box.
TEST_F(ConsoleFixture, ExitWithSetInUseAsksNothing) {
    TConsole &c = Start();
    c.Cfg.FileInUse = m_folder.File("a.mrl");
    EXPECT_TRUE(c.close());
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_TRUE(Application()->Terminated());
}

// Cancel keeps the application running; No terminates it, and the close that follows the answer
// does not ask again.
TEST_F(ConsoleFixture, SairWithModifiedSetAsksToSave) {
    TConsole &c = Start();
    c.Cfg.FileInUse = m_folder.File("a.mrl");
    c.Modified = true;

    m_dialogs->Answer(mrCancel);
    c.SairClick(nullptr);
    EXPECT_FALSE(Application()->Terminated());
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].text, c.Msg(msgSaveChangesOnExit));
    EXPECT_EQ(m_dialogs->boxes[0].buttons, unsigned(mbYes | mbNo | mbCancel));

    m_dialogs->Answer(mrNo);
    c.SairClick(nullptr);
    EXPECT_TRUE(Application()->Terminated());
    EXPECT_EQ(m_dialogs->boxes.size(), 2u) << "the close after the answer asks nothing more";
}

// Each round writes a one-line set, loads it, adds an entry and closes through the window system.
// Yes saves, so the added entry is appended with a 0 mark; No and Cancel leave the file as it was,
// and only Cancel keeps the window.
TEST_F(ConsoleFixture, TheCloseBoxAsksToSaveAModifiedSet) {
    struct Case {
        int answer;
        bool closes;
        const char *file; // the set file afterwards
    };
    const Case cases[] = {
        {mrCancel, false, "1|/home/u/a.jpg\r\n"},
        {mrNo, true, "1|/home/u/a.jpg\r\n"},
        {mrYes, true, "1|/home/u/a.jpg\r\n0|/home/u/b.jpg\r\n"},
    };
    for (const Case &k : cases) {
        m_folder.Write("a.mrl", "1|/home/u/a.jpg\r\n");
        TConsole &c = Start();
        c.Cfg.FileInUse = m_folder.File("a.mrl");
        c.LoadFileSet(c.Cfg.FileInUse);
        c.ui->CheckList->Add("/home/u/b.jpg");
        c.Modified = true;
        c.show();
        m_dialogs->Answer(k.answer);
        // The window system's close, as the title bar's close box asks for it.
        c.windowHandle()->close();
        ASSERT_EQ(m_dialogs->boxes.size(), 1u) << k.answer;
        EXPECT_EQ(m_dialogs->boxes[0].text, "O arquivo atual foi alterado, deseja salvar as alterações?");
        EXPECT_EQ(m_dialogs->boxes[0].buttons, unsigned(mbYes | mbNo | mbCancel));
        EXPECT_EQ(c.isVisible(), !k.closes) << k.answer;
        EXPECT_EQ(Application()->Terminated(), k.closes) << k.answer;
        EXPECT_EQ(m_folder.Read("a.mrl"), k.file) << k.answer;
        m_dialogs->boxes.clear();
        // Destroying the console and clearing the terminated flag lets the next round start from
        // scratch.
        m_console.reset();
        Application()->ClearTerminated();
    }
}

// The save goes into a folder that does not exist and fails. The error box becomes the second box,
// the window stays open and Modified stays set, so the changes are not lost.
TEST_F(ConsoleFixture, ASaveThatFailsKeepsTheCloseBoxFromClosing) {
    TConsole &c = Start();
    c.Cfg.FileInUse = m_folder.File("no such folder/a.mrl");
    c.ui->CheckList->Add("/home/u/a.jpg");
    c.Modified = true;
    c.show();
    // Answers are used in order: Yes for the save question, then Ok for the error box.
    m_dialogs->Answer(mrYes);
    m_dialogs->Answer(mrOk); // the error box
    c.windowHandle()->close();
    EXPECT_TRUE(c.isVisible());
    EXPECT_FALSE(Application()->Terminated());
    ASSERT_EQ(m_dialogs->boxes.size(), 2u);
    EXPECT_EQ(m_dialogs->boxes[1].type, TMsgDlgType::mtError);
    EXPECT_TRUE(c.Modified);
}

// SIGTERM and SIGHUP both end the loop without a question and without saving the modified set.
TEST_F(ConsoleFixture, EndedByASignalTheConsoleAsksNothingAboutAModifiedSet) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        m_folder.Write("a.mrl", "1|/home/u/a.jpg\r\n");
        TConsole &c = Start();
        c.Cfg.FileInUse = m_folder.File("a.mrl");
        c.LoadFileSet(c.Cfg.FileInUse);
        c.ui->CheckList->Add("/home/u/b.jpg");
        c.Modified = true;
        c.show();
        // The signal reaches the console through the message loop.
        QTimer::singleShot(0, [signal] { ::kill(::getpid(), signal); });
        EXPECT_TRUE(testing_support::RunLoopUntilEnded(30000)) << "the signal did not end the console";
        EXPECT_TRUE(m_dialogs->boxes.empty()) << signal;
        EXPECT_FALSE(c.isVisible()) << signal;
        EXPECT_EQ(m_folder.Read("a.mrl"), "1|/home/u/a.jpg\r\n") << "nothing saved unasked";
        m_console.reset();
        Application()->ClearTerminated();
    }
}

// Errors 0, 10049 and 10065 end silently, while 10061 and 2 are shown. In every case the state
// goes back to idle, busy is cleared and both wait cursors are unset.
TEST_F(ConsoleFixture, ExceptionHandlerSilentNumbers) {
    TConsole &c = Start();
    struct Case {
        int error;
        bool shown;
    };
    const Case cases[] = {{0, false}, {10049, false}, {10065, false}, {10061, true}, {2, true}};
    for (const Case &k : cases) {
        m_dialogs->boxes.clear();
        c.State = stJobRunning;
        c.Busy = true;
        c.ui->CheckList->setCursor(Qt::WaitCursor);
        c.ui->Browser->setCursor(Qt::WaitCursor);
        if (k.shown)
            m_dialogs->Answer(mrOk);
        // A number left over from an earlier failure is never the one shown.
        SetLastError(k.shown ? 0 : 10061);
        c.AppEventsException(nullptr, EConvertError("falhou", k.error));
        EXPECT_EQ(c.State, stIdle);
        EXPECT_FALSE(c.Busy);
        EXPECT_FALSE(c.ui->CheckList->testAttribute(Qt::WA_SetCursor));
        EXPECT_FALSE(c.ui->Browser->testAttribute(Qt::WA_SetCursor));
        ASSERT_EQ(m_dialogs->boxes.size(), k.shown ? 1u : 0u) << k.error;
        if (k.shown) {
            EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
            // The box text is built as "Erro Nº", the number, a CR, the message, a bar and a CR,
            // followed by the support sentence with SupportAddress.
            EXPECT_EQ(
                m_dialogs->boxes[0].text,
                "Erro Nº " + std::to_string(k.error) +
                    " \r falhou | \r Se este erro ocorrer periodicamente, por favor, informe-nos através do e-mail " +
                    SupportAddress + ".");
        }
    }
    SetLastError(0);
}

namespace {
// An object whose event handler raises, as a faulty handler would.
class Raiser : public QObject {
protected:
    // Throws out of event dispatch, so the next test can check that an exception escaping a
    // handler still reaches the console.
    bool event(QEvent *e) override {
        if (e->type() == QEvent::User) {
            SetLastError(10061);
            throw EIdSocketError(10061, "Connection refused");
        }
        return QObject::event(e);
    }
};
} // namespace

// sendPostedEvents delivers the posted User event at once. The escaping exception yields one box
// carrying its message, and the state returns to idle.
TEST_F(ConsoleFixture, EscapingExceptionReachesTheHandler) {
    TConsole &c = Start();
    c.State = stRefreshing;
    Raiser raiser;
    m_dialogs->Answer(mrOk);
    QCoreApplication::postEvent(&raiser, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents(&raiser);
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_NE(m_dialogs->boxes[0].text.find("Connection refused"), std::string::npos);
    EXPECT_EQ(c.State, stIdle);
    SetLastError(0);
}

// Each kind of failure is paired with the number its box must start with, even though a stale
// 10061 is set before each raise.
TEST_F(ConsoleFixture, EveryErrorShowsTheNumberRaisedWithIt) {
    TConsole &c = Start();
    TempDir dir;
    const std::string damaged = (dir.Path() / "damaged.mrl").string();
    {
        std::ofstream out(damaged, std::ios::binary);
        out << "1|/tmp/a.jpg\r\nthis line has no check mark\r\n";
    }
    struct Case {
        const char *what;
        std::function<void()> raise;
        int number;
    };
    const std::vector<Case> cases = {
        {"damaged image set", [&] { LoadImageSet(damaged); }, 13},
        {"missing image set", [&] { LoadImageSet((dir.Path() / "none.mrl").string()); }, 2},
        {"conversion", [] { StrToInt("doze"); }, 13},
        {"settings document", [] { LoadSettingsXML("<muralto><sysdef>"); }, 13},
        {"registry", [] { throw ERegistryException("Failed to set data for 'cfg_Action'"); }, 1016},
        {"http status", [] { throw EIdProtocolReplyError(404, "HTTP/1.1 404 Not Found"); }, 404},
        {"foreign exception", [] { throw std::runtime_error("boom"); }, 1359},
    };
    for (const Case &k : cases) {
        m_dialogs->boxes.clear();
        m_dialogs->Answer(mrOk);
        SetLastError(10061); // a stale number from an earlier failure
        try {
            k.raise();
            // Reached only if the lambda returns normally, which marks a case that raised nothing.
            ADD_FAILURE() << k.what << " raised nothing";
        } catch (const std::exception &e) {
            c.AppEventsException(nullptr, e);
        }
        ASSERT_EQ(m_dialogs->boxes.size(), 1u) << k.what;
        // rfind with a start of 0 returns 0 only when the text begins with the prefix.
        EXPECT_EQ(m_dialogs->boxes[0].text.rfind("Erro Nº " + std::to_string(k.number) + " ", 0), 0u)
            << k.what << ": " << m_dialogs->boxes[0].text;
    }
    SetLastError(0);
}

// EAbort through the application's handler shows no box and leaves the state untouched, unlike the
// errors above, which reset it to idle.
TEST_F(ConsoleFixture, AbortIsSilent) {
    TConsole &c = Start();
    c.State = stJobRunning;
    SetLastError(5);
    Application()->HandleException(nullptr, std::make_exception_ptr(EAbort("")));
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(c.State, stJobRunning);
    SetLastError(0);
}
