/*
 * Drives each of four works that wait in a slow transfer against each of two ways of ending the
 * console. A polling trigger fires the end once the work is seen waiting in its transfer, while a
 * zero-delay timer starts the work from inside the loop that RunLoopUntilEnded drives. After each
 * pair the console must be hidden and idle, with no box, beep, preview window, wallpaper job or
 * wallpaper file. A second test checks that the user's cancel on the progress window is still
 * reported with an error box.
 */
#include "tests/console/WallpaperFixture.h"

#include "console/ImagePic.h"

#include "platform/gui/Application.h"
#include "tests/support/OnceWhen.h"
#include "tests/support/RunLoopUntilEnded.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <functional>

// The user ends the console (Sair, or the window's close box) while it waits
// for a transfer from a server that trickles its reply: the cut transfer is
// no failure to tell, and the console's loop ends by itself.

using namespace platform;
using namespace testing_support;

namespace {

class EndDuringTransfer : public WallpaperFixture {};

// A visible TFormPicture among the top-level widgets means a preview window was left open.
bool PreviewWindowShown() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TFormPicture *>(w) && w->isVisible())
            return true;
    return false;
}

struct Work {
    const char *what;
    // Starts the work; returns when it has returned.
    std::function<void(TConsole &)> run;
    // The work waits in its transfer.
    std::function<bool(TConsole &)> inTransfer;
};

struct End {
    const char *what;
    std::function<void(TConsole &)> act;
};

} // namespace

TEST_F(EndDuringTransfer, SairOrTheCloseBoxEndsTheConsoleWithoutABox) {
    const std::string slow = "/pics/slow.jpg";
    const Work works[] = {
        {"the wallpaper job, a list entry",
         [&](TConsole &c) {
             // Add returns the new entry's index, which is selected before the action so the job
             // works on that entry.
             c.ui->CheckList->SetItemIndex(c.ui->CheckList->Add(m_site.Url(slow)));
             c.ui->ImageApplly->trigger();
         },
         [&](TConsole &c) { return c.State == stJobRunning && m_site.CountOf(slow) > 0; }},
        {"the wallpaper job, the address box",
         [&](TConsole &c) {
             c.ui->Nav_Url->setText(QString::fromStdString(m_site.Url(slow)));
             c.ui->Preview->click();
         },
         [&](TConsole &c) { return c.State == stJobRunning && m_site.CountOf(slow) > 0; }},
        {"a preview",
         [&](TConsole &c) {
             c.ui->CheckList->SetItemIndex(c.ui->CheckList->Add(m_site.Url(slow)));
             c.ui->ItemPreview->trigger();
         },
         [&](TConsole &c) { return c.Busy && m_site.CountOf(slow) > 0; }},
        {"a settings refresh",
         [&](TConsole &c) {
             // The refresh serves the settings document just as slowly, so the end also lands
             // while that download waits.
             m_site.ServeSlow("/download/muralto.xml", 600, 10, 10000);
             c.NetConnection->Execute();
         },
         [&](TConsole &c) { return c.State == stRefreshing && m_site.CountOf("/download/muralto.xml") > 0; }},
    };
    const End ends[] = {
        {"Sair", [](TConsole &c) { c.ui->Sair->trigger(); }},
        {"the close box", [](TConsole &c) { c.windowHandle()->close(); }},
    };
    for (const Work &work : works) {
        for (const End &end : ends) {
            const std::string what = std::string(work.what) + ", " + end.what;
            // Ten minutes of trickling bytes.
            ServeSite();
            m_site.ServeSlow(slow, 600, 10, 10000);
            TConsole &c = Begin();
            // With a set in use the close asks nothing.
            c.Cfg.FileInUse = m_folder.File("set.mrl");
            c.show();
            // Requests are cleared so that CountOf in inTransfer counts only this round's
            // requests.
            m_site.ClearRequests();
            m_dialogs->beeps = 0;

            bool returned = false;
            // OnceWhen keeps checking whether the work waits in its transfer, runs the end once
            // that holds, and Ran reports whether it fired.
            OnceWhen duringTransfer(
                5, [&] { return work.inTransfer(c); }, [&] { end.act(c); });
            duringTransfer.Start();
            // The work starts from inside the loop, so the test reaches RunLoopUntilEnded;
            // returned shows that the work itself came back after the end.
            QTimer::singleShot(0, &c, [&] {
                Guarded(&c, [&] { work.run(c); });
                returned = true;
            });
            const bool loopEnded = RunLoopUntilEnded(60000);
            // Stopping the trigger keeps it from firing into the next round's console.
            duringTransfer.Stop();

            EXPECT_TRUE(duringTransfer.Ran()) << what;
            EXPECT_TRUE(loopEnded) << what << ": the console's loop did not end";
            EXPECT_TRUE(returned) << what;
            EXPECT_TRUE(m_dialogs->boxes.empty())
                << what << ": " << (m_dialogs->boxes.empty() ? "" : m_dialogs->boxes.front().text);
            EXPECT_EQ(m_dialogs->beeps, 0) << what;
            EXPECT_FALSE(PreviewWindowShown()) << what;
            EXPECT_TRUE(c.isHidden()) << what;
            EXPECT_EQ(c.State, stIdle) << what;
            EXPECT_FALSE(c.Busy) << what;
            EXPECT_EQ(c.WallPaperJob, nullptr) << what;
            EXPECT_FALSE(std::filesystem::exists(WallpaperPath())) << what << ": nothing is applied";

            m_dialogs->boxes.clear();
            m_dialogs->beeps = 0;
            m_console.reset();
            Application()->ClearTerminated();
        }
    }
}

// Queues an Ok answer before the click, since the click returns only after the whole preview, the
// cancel box included, has run. The box must read as a cancelled download, and the console stays
// open and idle.
TEST_F(EndDuringTransfer, TheUsersCancelOfTheDownloadStillTellsIt) {
    m_site.ServeSlow("/pics/slow.jpg", 600, 10, 10000);
    TConsole &c = Begin();
    c.ui->Nav_Url->setText(QString::fromStdString(m_site.Url("/pics/slow.jpg")));
    OnceWhen whileProgressShown(
        5, [&] { return FormProgress && !FormProgress->isHidden() && m_site.CountOf("/pics/slow.jpg") > 0; },
        [&] { FormProgress->Btn_Cancel->click(); });
    whileProgressShown.Start();
    m_dialogs->Answer(mrOk);
    c.ui->Preview->click();
    whileProgressShown.Stop();
    ASSERT_TRUE(whileProgressShown.Ran());
    ASSERT_EQ(m_dialogs->boxes.size(), 1u);
    EXPECT_EQ(m_dialogs->boxes[0].text, "Download da imagem cancelado.");
    EXPECT_EQ(m_dialogs->boxes[0].type, TMsgDlgType::mtError);
    EXPECT_FALSE(Application()->Terminated());
    EXPECT_EQ(c.State, stIdle);
}
