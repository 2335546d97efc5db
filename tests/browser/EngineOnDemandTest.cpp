// The browser engine starts only when the user is shown the browser page: a
// console started offline with an image set in use, opening a set, or an open
// that fails starts none of its processes; choosing the browser page does.
// The processes are read from /proc.

#include "console/Main.h"
#include "console/SpyConnection.h"
#include "ui_Main.h"

#include "tests/support/ConfigHome.h"
#include "tests/support/NetworkSupport.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypedKeys.h"

#include "platform/AppPath.h"
#include "platform/Dialogs.h"
#include "platform/gui/Application.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// The browser-engine processes below this process.
std::set<int> EngineProcesses() {
    const auto parentOf = [](int pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...: the comm may hold blanks and brackets.
        const std::size_t close = line.rfind(')');
        int parent = 0;
        if (close != std::string::npos) {
            char state = 0;
            std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parent);
        }
        return parent;
    };
    std::set<int> found;
    const int self = ::getpid();
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream comm(entry.path() / "comm");
        std::string command;
        std::getline(comm, command);
        if (command != "QtWebEngineProc")
            continue;
        const int pid = std::stoi(name);
        for (int p = parentOf(pid); p > 1; p = parentOf(p)) {
            if (p == self) {
                found.insert(pid);
                break;
            }
        }
    }
    return found;
}

class EngineOnDemand : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetProgramFolderForTesting(m_folder.Folder());
        testing_support::PrepareProgramFolder(m_folder.Folder());
        platform::Application()->ClearTerminated();
        m_sets.Write("a.mrl", "1|/home/u/a.jpg\r\n0|/home/u/b.jpg\r\n");
        m_sets.Write("bad.mrl", "1|/home/u/c.jpg\r\nno bar here\r\n");
        // A store that holds the image set in use, offline.
        {
            TConsole first;
            first.SpyConnection.reset();
            first.Cfg.FileInUse = m_sets.File("a.mrl");
            first.Cfg.ConType = 0;
            first.UpdateWinRegistry();
        }
        m_before = EngineProcesses();
    }
    void TearDown() override {
        m_console.reset();
        platform::SetProgramFolderForTesting("");
        platform::Application()->ClearTerminated();
    }

    // The console shown, once the connection watcher's first pass has found
    // the machine offline.
    TConsole &Start() {
        m_console = std::make_unique<TConsole>();
        m_console->resize(900, 700);
        m_console->show();
        EXPECT_TRUE(testing_support::Activate(m_console.get()));
        EXPECT_TRUE(PumpUntil([&] { return m_console->StatusBar->PanelText(0) == "Desconectado."; }, 15000));
        return *m_console;
    }
    // Engine processes started since the test began.
    std::set<int> NewEngineProcesses() const {
        std::set<int> now = EngineProcesses();
        for (int pid : m_before)
            now.erase(pid);
        return now;
    }
    // No engine, and no engine process, for a while after what the user did.
    void ExpectNoEngine(const char *after) {
        PumpFor(500);
        EXPECT_EQ(m_console->WebBrowser, nullptr) << after;
        EXPECT_TRUE(NewEngineProcesses().empty()) << after;
    }

    testing_support::TempDir m_folder;
    testing_support::TempDir m_sets;
    testing_support::ScopedConfigHome m_configHome;
    testing_support::ScopedDialogs m_dialogs;
    std::unique_ptr<TConsole> m_console;
    std::set<int> m_before;
};

} // namespace

TEST_F(EngineOnDemand, AStartWithAnImageSetInUseStartsNoEngine) {
    TConsole &c = Start();
    ASSERT_EQ(c.ui->CheckList->Count(), 2) << "the set in use was reopened";
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 0);
    ExpectNoEngine("the start");
}

TEST_F(EngineOnDemand, OpeningASetStartsNoEngine) {
    TConsole &c = Start();
    m_dialogs->AnswerFile(m_sets.File("a.mrl"));
    c.ui->Abrir->trigger();
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 0);
    ExpectNoEngine("an open");

    // An open that fails shows its error over the list, not over an empty browser page.
    m_dialogs->AnswerFile(m_sets.File("bad.mrl"));
    m_dialogs->Answer(platform::mrOk);
    c.ui->Abrir->trigger();
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].type, platform::TMsgDlgType::mtError);
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 0);
    ExpectNoEngine("an open that failed");
}

TEST_F(EngineOnDemand, TabOverTheBrowserButtonsStartsNoEngine) {
    TConsole &c = Start();
    ASSERT_TRUE(testing_support::TypeKey(Qt::Key_Tab));
    QCoreApplication::processEvents();
    const QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus == c.ui->Nav_Back || focus == c.ui->Nav_Next) << (focus ? focus->objectName().toStdString() : "");
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 1);
    ExpectNoEngine("the first Tab");
}

TEST_F(EngineOnDemand, ChoosingTheBrowserPageStartsTheEngine) {
    TConsole &c = Start();
    c.ui->BrowserPanel->trigger();
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 1);
    EXPECT_TRUE(PumpUntil([&] { return c.WebBrowser && !NewEngineProcesses().empty(); }, 30000))
        << c.ui->BrowserProblem->text().toStdString();
}
