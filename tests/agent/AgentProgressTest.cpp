/*
 * Drives the agent's HTTP work events by hand to check where its progress window appears and what
 * it shows. HTTPcWorkBegin docks the window on the status bar when the form is shown and floats it
 * when hidden. It sets the bar's maximum, restarts it at zero and disables the wallpaper list;
 * HTTPcWork moves the bar, and HTTPcWorkEnd hides it and re-enables the list. The outcome depends
 * on shared state the tests set: form.State, the global Refreshed, Cfg.Silent and the client's
 * tag. The progress window is created after the agent starts.
 */
#include "tests/agent/AgentTestBase.h"

#include "ui_MainService.h"

#include "tests/support/TestHttpServer.h"

#include "platform/net/IdHTTP.h"
#include "shared/Unt_Progress.h"

#include <QProgressBar>

using namespace platform;
using testing_support::TestHttpServer;

namespace {

class AgentProgressTest : public AgentTestBase {
protected:
    void TearDown() override {
        // Refreshed is a global the tests set, so it is put back for later tests.
        Refreshed = false;
        m_form.reset();
        m_progress.reset();
        AgentTestBase::TearDown();
    }
    TMainForm &StartShown(bool shown) {
        StoreImageSet("1|/a.jpg\n");
        TMainForm &form = Start();
        // Stopping the action manager keeps scheduler passes from changing State while the test
        // sets it by hand.
        form.ActionManager->Terminate();
        m_progress = std::make_unique<TFormProgress>();
        if (shown)
            form.show();
        return form;
    }
    std::unique_ptr<TFormProgress> m_progress;
};

} // namespace

TEST_F(AgentProgressTest, JobDownloadDocksOrFloatsByTheWindow) {
    for (bool windowShown : {true, false}) {
        TMainForm &form = StartShown(windowShown);
        form.State = stJobRunning;
        Refreshed = true;
        // Starting from 70 of 100 shows that begin replaces both values: the maximum becomes 1000
        // and the position 0.
        m_progress->ProgBar->setMaximum(100);
        m_progress->ProgBar->setValue(70);
        form.HTTPcWorkBegin(nullptr, TWorkMode::wmRead, 1000);
        if (windowShown) {
            EXPECT_EQ(m_progress->parentWidget(), form.ConStatus);
            // When panel 0 has its designed width of 150, the docked window sits at x 152.
            EXPECT_EQ(m_progress->pos(), QPoint(152, 1));
        } else {
            EXPECT_EQ(m_progress->parentWidget(), nullptr);
            EXPECT_EQ(m_progress->pos(), QPoint(5, 5));
            // A floating window sits at (5, 5), kept out of the taskbar and drawn on a translucent
            // background.
            EXPECT_TRUE(m_progress->windowFlags() & Qt::Tool) << "a freed window stays out of the taskbar";
            EXPECT_TRUE(m_progress->testAttribute(Qt::WA_TranslucentBackground));
        }
        EXPECT_TRUE(m_progress->isVisible());
        EXPECT_EQ(m_progress->Max(), 1000);
        EXPECT_EQ(m_progress->Position(), 0) << "each transfer starts its bar anew";
        EXPECT_FALSE(form.ui->WallpaperList->isEnabled()) << "no choice while a transfer runs";
        form.HTTPcWork(nullptr, TWorkMode::wmRead, 400);
        EXPECT_EQ(m_progress->Position(), 400);
        form.HTTPcWorkEnd(nullptr, TWorkMode::wmRead);
        EXPECT_FALSE(m_progress->isVisible());
        EXPECT_TRUE(form.ui->WallpaperList->isEnabled());
        form.State = stIdle;
        m_form.reset();
        m_progress.reset();
    }
}

TEST_F(AgentProgressTest, DockedPastAConnectionPanelThatGrewForItsText) {
    // A text wider than the panel's designed 150, as a larger font makes it.
    TMainForm &form = StartShown(true);
    form.ConStatus->SetPanelText(0, "Procurando conexão... Procurando conexão...");
    // Pending layout requests are flushed so the panel's widened width is in effect before the
    // window is docked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_GT(form.ConStatus->PanelWidth(0), 150);
    form.State = stJobRunning;
    Refreshed = true;
    form.HTTPcWorkBegin(nullptr, TWorkMode::wmRead, 1000);
    EXPECT_EQ(m_progress->parentWidget(), form.ConStatus);
    // The window moves right by as much as the panel grew: a panel 200 wide puts it at x 202.
    EXPECT_EQ(m_progress->pos(), QPoint(152 + form.ConStatus->PanelWidth(0) - 150, 1));
    form.HTTPcWorkEnd(nullptr, TWorkMode::wmRead);
    form.State = stIdle;
}

TEST_F(AgentProgressTest, NoWindowBeforeTheFirstRefreshOfThePeriod) {
    TMainForm &form = StartShown(true);
    form.State = stJobRunning;
    // Without a refresh in this period no window is shown, though the list is still locked for the
    // transfer.
    Refreshed = false;
    form.HTTPcWorkBegin(nullptr, TWorkMode::wmRead, 10);
    EXPECT_FALSE(m_progress->isVisible());
    EXPECT_FALSE(form.ui->WallpaperList->isEnabled());
    form.HTTPcWorkEnd(nullptr, TWorkMode::wmRead);
    form.State = stIdle;
}

TEST_F(AgentProgressTest, SilentOrCounterTransfersKeepTheLastPlace) {
    TMainForm &form = StartShown(true);
    form.State = stJobRunning;
    Refreshed = true;
    // The window is floated at (40, 50) beforehand, so the test can see that begin keeps that
    // place.
    m_progress->Float(40, 50, false);
    form.Cfg.Silent = true;
    form.HTTPcWorkBegin(nullptr, TWorkMode::wmRead, 10);
    EXPECT_EQ(m_progress->parentWidget(), nullptr);
    EXPECT_EQ(m_progress->pos(), QPoint(40, 50));
    EXPECT_TRUE(m_progress->isVisible()) << "shown at its last place";
    form.HTTPcWorkEnd(nullptr, TWorkMode::wmRead);

    form.Cfg.Silent = false;
    // Tag 1 marks a counter transfer. Like a silent one, it leaves the window where it was; the
    // tag is reset to 0 afterwards.
    form.HTTPc.SetTag(1);
    form.HTTPcWorkBegin(nullptr, TWorkMode::wmRead, 10);
    EXPECT_EQ(m_progress->pos(), QPoint(40, 50));
    form.HTTPcWorkEnd(nullptr, TWorkMode::wmRead);
    form.HTTPc.SetTag(0);
    form.State = stIdle;
}

TEST_F(AgentProgressTest, EndOfATransferShowsTheTextOfItsStatus) {
    TestHttpServer site;
    site.Serve("/ok.jpg", "x", "image/jpeg");
    site.Serve("/gone.jpg", "", "text/html", 404);
    site.Serve("/down.jpg", "", "text/html", 503);
    TMainForm &form = StartShown(true);
    struct Case {
        std::string path;
        std::string text;
    };
    // Error statuses write their bracketed text into panel 1, while a successful transfer leaves
    // "before" untouched.
    const Case cases[] = {
        {"/gone.jpg", "[Documento não localizado.]"}, {"/down.jpg", "[Serviço indisponível.]"}, {"/ok.jpg", "before"}};
    for (const Case &c : cases) {
        form.ConStatus->SetPanelText(1, "before");
        // Get may throw on the error statuses. Only the panel text and the list's state are
        // checked, so the exception is ignored.
        try {
            form.HTTPc.Get(site.Url(c.path));
        } catch (const std::exception &) {
        }
        EXPECT_EQ(form.ConStatus->PanelText(1), c.text) << c.path;
        // The list is enabled again after each transfer, whether it failed or not.
        EXPECT_TRUE(form.ui->WallpaperList->isEnabled()) << c.path;
    }
}
