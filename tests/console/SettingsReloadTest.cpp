// The reload after the settings dialog: the real console, a site on
// 127.0.0.1, and work under way that still holds the one HTTP client.

#include "console/ConsoleMessages.h"
#include "console/Main.h"
#include "console/NetConnection.h"
#include "console/SpyConnection.h"
#include "tests/console/CfgFormSeam.h"
#include "tests/console/WallpaperFixture.h"
#include "tests/support/OnceWhen.h"
#include "ui_Main.h"

#include "platform/Format.h"
#include "platform/gui/Application.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace platform;

namespace {

// TearDown clears the settings form's show-modal hook before the base fixture tears down, so a
// hook set by one test cannot drive the dialog in the next.
class SettingsReload : public WallpaperFixture {
protected:
    void TearDown() override {
        TCfgForm::SetShowModalForTesting(nullptr);
        WallpaperFixture::TearDown();
    }
};

} // namespace

// The test runs three passes. Offline, OK asks nothing. Online, Yes refreshes before CfgSetUpClick
// returns. No fetches nothing more.
TEST_F(SettingsReload, YesWhileIdleRefreshesAtOnceAndOfflineAsksNothing) {
    ServeSite();
    TConsole &c = StartDirect();
    c.Cfg.MailUser = "ana@example.com";
    // With m_online false the console has no connection when the dialog closes, so no question box
    // may appear and the status panel shows the disconnected message.
    m_online = false;
    SeamGuard seam([](TCfgForm &f) {
        f.ui->ConType->setCurrentIndex(4);
        ClickOk(f);
    });
    // The baseline is taken before any click, so each later count measures only the fetches the
    // dialog caused.
    const int before = m_site.CountOf("/download/muralto.xml");
    c.CfgSetUpClick(c.ui->CfgSetUp);
    EXPECT_FALSE(Connected);
    EXPECT_TRUE(m_dialogs->boxes.empty()) << "offline: no question";
    EXPECT_EQ(Panel(0), c.Msg(msgDisconnected));

    m_online = true;
    // The test waits for the IP watcher to see the connection. Without this wait the next OK could
    // still be handled as offline and no question would be asked.
    ASSERT_TRUE(PumpUntil([&] { return c.IdIPWatch.IsOnline(); }));
    m_dialogs->Answer(mrYes);
    c.CfgSetUpClick(c.ui->CfgSetUp);
    EXPECT_TRUE(Connected);
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].text, Format(c.Msg(msgReloadNow), {"\r\r"}));
    // The count is checked right after the click, without pumping, so Yes while idle must fetch
    // exactly once and synchronously: before + 1.
    EXPECT_EQ(m_site.CountOf("/download/muralto.xml"), before + 1);
    EXPECT_EQ(Panel(1), c.Msg(msgUpdated));
    EXPECT_EQ(Panel(0), c.Msg(msgConnected));

    // No: nothing is fetched.
    m_dialogs->boxes.clear();
    // The seam from the first pass still clicks OK. Only the answer changes, so the count must
    // stay at before + 1.
    m_dialogs->Answer(mrNo);
    c.CfgSetUpClick(c.ui->CfgSetUp);
    EXPECT_EQ(m_site.CountOf("/download/muralto.xml"), before + 1);
}

TEST_F(SettingsReload, YesWhileAJobDownloadsWaitsForItsEnd) {
    ServeSite();
    m_online = true;
    TConsole &c = Start(4);
    c.Cfg.MailUser = "ana@example.com";
    // The test waits for the refresh made at start, so the refreshes baseline already includes it.
    ASSERT_TRUE(PumpUntil([&] { return c.NetConnection->Refreshed.load(); }));
    const int refreshes = m_site.CountOf("/download/muralto.xml");
    ASSERT_GE(refreshes, 1);

    const std::string photo = testing_support::ReadFileBytes(testing_support::PictureFixture("photo.jpg"));
    // The chunk size is a twentieth of the photo plus one byte. A 20000-byte photo, for example,
    // gives 1001-byte chunks, about twenty of them, which keeps the job downloading long enough
    // for the dialog.
    m_site.ServeSlowBody("/pics/slow.jpg", photo, photo.size() / 20 + 1, 20, "image/jpeg");
    c.ui->Nav_Url->setText(QString::fromStdString(m_site.Url("/pics/slow.jpg")));
    int refreshesDuringJob = -1;
    // The action runs once, from the event loop the Preview click keeps pumping, and only after
    // the job is running and the picture's request has reached the site.
    testing_support::OnceWhen duringDownload(
        2, [&] { return c.State == stJobRunning && m_site.CountOf("/pics/slow.jpg") > 0; },
        [&] {
            SeamGuard seam([](TCfgForm &f) { ClickOk(f); });
            c.CfgSetUpClick(c.ui->CfgSetUp);
            refreshesDuringJob = m_site.CountOf("/download/muralto.xml");
        });
    duringDownload.Start();
    // The answer is queued before the click because the question comes up inside the action, while
    // the job is still under way.
    m_dialogs->Answer(mrYes); // reload now
    c.ui->Preview->click();
    duringDownload.Stop();

    ASSERT_TRUE(duringDownload.Ran());
    // Equal counts show that the reload did not start while the job was using the client.
    EXPECT_EQ(refreshesDuringJob, refreshes) << "no refresh on the client the job still uses";
    ASSERT_EQ(m_dialogs->boxes.size(), 1u) << m_dialogs->boxes.back().text;
    EXPECT_EQ(m_dialogs->boxes[0].text, Format(c.Msg(msgReloadNow), {"\r\r"}));
    // The job's download was not cut: the picture became the wallpaper.
    EXPECT_EQ(testing_support::CompareWithBitmap(
                  testing_support::ReadPnm(testing_support::PictureFixture("photo.jpg.ppm")), WallpaperFileBitmap()),
              "");
    EXPECT_EQ(c.State, stIdle);
    // The watcher reloads once the console is idle again.
    EXPECT_TRUE(PumpUntil([&] { return m_site.CountOf("/download/muralto.xml") > refreshes; }));
    EXPECT_FALSE(c.SpyConnection->Terminated());
}

// Both cases hold the HTTP client when OK plus Yes comes. One is a settings refresh. The other is
// a job whose watcher was already stopped by an error. In each, the reload waits until the work
// returns.
TEST_F(SettingsReload, YesWhileOtherWorkRunsReloadsOnceItHasReturned) {
    struct Case {
        const char *what;
        // An error has stopped the watcher before.
        bool watcherStopped;
        // Starts the work under way; returns when it has returned.
        std::function<void(TConsole &)> work;
        // The work has reached its transfer.
        std::function<bool(TConsole &)> inTransfer;
    };
    const std::string photo = testing_support::ReadFileBytes(testing_support::PictureFixture("photo.jpg"));
    const std::string settings = SiteSettings(m_site.HostPort());
    const Case cases[] = {
        {"a settings refresh", false,
         [&](TConsole &c) {
             // The refresh's own download is slowed so the dialog can be opened in the middle of
             // it.
             m_site.ServeSlowBody("/download/muralto.xml", settings, settings.size() / 10 + 1, 20, "text/xml");
             c.NetConnection->Execute();
         },
         [&](TConsole &c) { return c.State == stRefreshing && m_site.CountOf("/download/muralto.xml") > 0; }},
        {"a wallpaper job, the watcher stopped by an error", true,
         [&](TConsole &c) {
             m_site.ServeSlowBody("/pics/slow.jpg", photo, photo.size() / 20 + 1, 20, "image/jpeg");
             c.ui->Nav_Url->setText(QString::fromStdString(m_site.Url("/pics/slow.jpg")));
             c.ui->Preview->click();
         },
         [&](TConsole &c) { return c.State == stJobRunning && m_site.CountOf("/pics/slow.jpg") > 0; }},
    };
    for (const Case &k : cases) {
        ServeSite();
        m_online = true;
        TConsole &c = Start(4);
        c.Cfg.MailUser = "ana@example.com";
        ASSERT_TRUE(PumpUntil([&] { return c.NetConnection->Refreshed.load(); })) << k.what;
        // Throwing inside Guarded sends the error to the console's handler. Its box is answered
        // OK, and the handler leaves the spy connection terminated.
        if (k.watcherStopped) {
            m_dialogs->Answer(mrOk);
            Guarded(&c, [] { throw std::runtime_error("an earlier failure"); });
            ASSERT_TRUE(c.SpyConnection->Terminated()) << k.what;
        }
        // Boxes and requests from start-up are cleared, so the counts below cover only the work.
        m_dialogs->boxes.clear();
        m_site.ClearRequests();
        int refreshesDuringWork = -1;
        testing_support::OnceWhen duringTransfer(
            2, [&] { return k.inTransfer(c); },
            [&] {
                m_dialogs->Answer(mrYes); // reload now
                SeamGuard seam([](TCfgForm &f) { ClickOk(f); });
                c.CfgSetUpClick(c.ui->CfgSetUp);
                refreshesDuringWork = m_site.CountOf("/download/muralto.xml");
            });
        duringTransfer.Start();
        k.work(c);
        duringTransfer.Stop();
        ASSERT_TRUE(duringTransfer.Ran()) << k.what;
        ASSERT_EQ(m_dialogs->boxes.size(), 1u) << k.what << ": " << m_dialogs->boxes.back().text;
        EXPECT_EQ(m_dialogs->boxes[0].text, Format(c.Msg(msgReloadNow), {"\r\r"})) << k.what;
        // Equality means nothing was fetched between the dialog and the return of the work.
        EXPECT_EQ(m_site.CountOf("/download/muralto.xml"), refreshesDuringWork)
            << k.what << ": nothing more fetched while the work was under way";
        // Once the work has returned, the reload runs.
        EXPECT_TRUE(PumpUntil([&] { return m_site.CountOf("/download/muralto.xml") > refreshesDuringWork; })) << k.what;
        // PendingReload must be cleared once the deferred reload has run.
        EXPECT_TRUE(PumpUntil([&] { return c.State == stIdle && !c.PendingReload.Pending(); })) << k.what;
        // Each case starts a fresh console, so the previous one is destroyed first.
        m_console.reset();
    }
}
