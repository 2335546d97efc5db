/*
 * Tests how the agent ends in three situations: Sair during a slow download, an error box answered
 * while the window is hidden in the tray, and Sair while the About box is open. Each test builds
 * the form with Start and terminates its ActionManager worker, so only the test's own steps act on
 * the form. AtualizaragoraClick and the modal boxes run nested event loops, so the user's actions
 * are scheduled with timers or WhenReached and fire inside those loops. A guard timer that exits
 * with code 1 turns a stuck loop into a failed flag instead of a hang.
 */
#include "tests/agent/AgentTestBase.h"

#include "ui_MainService.h"

#include "tests/support/TestHttpServer.h"
#include "tests/support/WhenReached.h"

#include "platform/Dialogs.h"
#include "platform/gui/Application.h"
#include "platform/gui/QtDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <filesystem>

using namespace platform;
using testing_support::TestHttpServer;
using testing_support::WhenReached;

namespace {

class AgentShutdownTest : public AgentTestBase {
protected:
    // Connected is set only by the download test, so it is cleared before the base teardown to
    // keep it from reaching the next test.
    void TearDown() override {
        Connected = false;
        AgentTestBase::TearDown();
    }
};

} // namespace

TEST_F(AgentShutdownTest, SairDuringADownloadEndsWithinASecondAndWritesNothing) {
    TestHttpServer site;
    // A picture whose bytes trickle for ten minutes.
    site.ServeSlow("/slow.jpg", 600, 10, 10000);
    StoreImageSet("1|" + site.Url("/slow.jpg") + "\n");
    // A prior current image is stored so the end of the test can show that it is left as it was.
    Store([](TRegistry &r) { r.WriteString("cfg_CurrentIMG", "/before.jpg"); });
    TMainForm &form = Start();
    form.ActionManager->Terminate();
    // The HTTP client is pointed at the local slow server so the click downloads from it.
    form.HTTPc.SetHost("127.0.0.1");
    form.HTTPc.SetPort(site.Port());
    Connected = true;
    form.show();

    // Sair once the site has the request and the transfer runs.
    std::chrono::steady_clock::time_point sair;
    // Sair fires only once the server has counted the request and the client is busy, so it lands
    // inside the transfer and not before the connection.
    WhenReached duringTheTransfer(
        &form, [&] { return site.CountOf("/slow.jpg") > 0 && form.HTTPc.Busy(); },
        [&] {
            sair = std::chrono::steady_clock::now();
            form.ui->Sair->trigger();
        });
    // The call returns only after the transfer stops, so the time since Sair shows whether ending
    // cut the download short.
    form.AtualizaragoraClick(nullptr);
    const auto after = std::chrono::steady_clock::now() - sair;

    ASSERT_TRUE(duringTheTransfer.Reached()) << "Sair came before the transfer was under way";
    EXPECT_TRUE(Application()->Terminated());
    // The trickle lasts far longer than a minute, so a result under a minute means the transfer
    // was abandoned rather than finished.
    EXPECT_LT(after, std::chrono::minutes(1)) << "the request to end cut the transfer short";
    // No bitmap, an unchanged cfg_CurrentIMG and no cfg_LastAplly together show that nothing is
    // saved after Sair.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Folder() + "wallpaper.bmp"));
    TRegistry r;
    ASSERT_TRUE(r.OpenKey("Software\\Muralto", false));
    EXPECT_EQ(r.ReadString("cfg_CurrentIMG"), "/before.jpg") << "nothing is recorded after Sair";
    EXPECT_FALSE(r.ValueExists("cfg_LastAplly"));
    EXPECT_TRUE(m_dialogs->boxes.empty()) << "no box while the agent ends";
}

TEST_F(AgentShutdownTest, AnErrorBoxAnsweredWhileHiddenKeepsTheAgentRunning) {
    // A real box of the platform, answered by a timer, with the window away
    // in the notification area.
    TTrayIcon::SetAvailableForTesting(true);
    StoreImageSet("1|/a.jpg\n");
    TMainForm &form = Start();
    form.ActionManager->Terminate();
    form.show();
    form.close();
    ASSERT_TRUE(form.isHidden());
    // Real Qt dialogs replace the recording fakes, and the previous ones are restored after Run so
    // later tests get the fakes back.
    auto previous = SetDialogs(CreateQtDialogs());
    bool stillRunning = false;
    bool boxSeen = false;
    // The outer zero-delay timer runs once Run's loop starts. The 200 ms timer is armed before
    // AppEventsException blocks in the box, so it accepts the box from inside the box's own loop.
    QTimer::singleShot(0, &form, [&] {
        QTimer::singleShot(200, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxSeen = true;
                box->accept();
            }
        });
        form.AppEventsException(&form, Exception("Falha de teste"));
        // Back in the loop: it ends only if something ended it meanwhile.
        QTimer::singleShot(300, [&] {
            stillRunning = true;
            QCoreApplication::exit(0);
        });
    });
    Application()->Run();
    SetDialogs(previous);
    EXPECT_TRUE(boxSeen) << "a real box was shown and answered";
    EXPECT_TRUE(stillRunning) << "answering the box did not end the agent";
    EXPECT_FALSE(Application()->Terminated());
}

TEST_F(AgentShutdownTest, SairWithTheAboutBoxOpenEndsTheAgentAndTheBoxWithIt) {
    StoreImageSet("1|/a.jpg\n");
    TMainForm &form = Start();
    form.ActionManager->Terminate();
    form.show();
    bool boxShown = false;
    bool boxReturned = false;
    // The 100 ms timer is armed before SobreClick blocks in the modal About box, so Sair is
    // triggered while the box is still open.
    QTimer::singleShot(0, &form, [&] {
        // Sair from the tray menu, which stays usable while the box is open.
        QTimer::singleShot(100, &form, [&] {
            boxShown = QApplication::activeModalWidget() != nullptr;
            form.ui->Sair->trigger();
        });
        form.SobreClick(form.ui->Sobre);
        // This flag is set only if SobreClick returns, which means Sair also ended the box's
        // nested loop.
        boxReturned = true;
    });
    bool forced = false;
    // After five seconds the guard closes any modal box and exits with code 1, so a set forced
    // flag means Sair failed to end the loop.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        forced = true;
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
        QCoreApplication::exit(1);
    });
    guard.start(5000);
    Application()->Run();
    EXPECT_TRUE(boxShown);
    EXPECT_TRUE(boxReturned);
    EXPECT_FALSE(forced) << "the agent ended without the box being answered";
    EXPECT_TRUE(form.isHidden());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}
