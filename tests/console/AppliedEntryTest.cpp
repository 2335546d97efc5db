/*
 * Checks that when the wallpaper job applies a web picture while the user edits the image set, the
 * stored current image and its position follow the entry the job applied. An applied entry that is
 * no longer in the list is stored with position -1. A slow picture body keeps the download going
 * long enough for the edit. OnceWhen runs each edit once the job is running and the server has
 * seen the request. The test then compares the console's Cfg, the stored values and the wallpaper
 * file with the photo.
 */
#include "tests/console/WallpaperFixture.h"
#include "tests/support/OnceWhen.h"

#include <functional>

// While the wallpaper job waits for a web picture the user goes on editing
// the image set; once the picture is applied, the store names the entry the
// job applied, where the editing has put it.

using namespace platform;
using namespace testing_support;

namespace {

// FillList puts the web picture between two local files at index 1 and selects it, so the apply
// takes that entry; each case's expected position is counted from there.
class AppliedEntry : public WallpaperFixture {
protected:
    // The list a, the slow picture, c; the picture selected.
    void FillList(TConsole &c) {
        c.ui->CheckList->Add("/pics/a.jpg");
        c.ui->CheckList->Add(m_site.Url("/pics/slow.jpg"));
        c.ui->CheckList->Add("/pics/c.jpg");
        c.ui->CheckList->SetItemIndex(1);
    }
};

} // namespace

TEST_F(AppliedEntry, TheStoreNamesTheAppliedEntryWhereverEditingPutIt) {
    const std::string photo = ReadFileBytes(PictureFixture("photo.jpg"));
    const std::string url = m_site.Url("/pics/slow.jpg");
    // Another set that holds the picture too, at another place.
    m_folder.Write("other.mrl", "1|/pics/x.jpg\r\n1|/pics/y.jpg\r\n1|" + url + "\r\n");
    // The name of a case, the edit made during the download, and the position expected both in Cfg
    // and in the store afterwards.
    struct Case {
        const char *what;
        std::function<void(TConsole &)> edit;
        int position; // expected cfg_CurrentImgPos
    };
    // Cases one and two leave the picture at 1. Moving it up gives 0, and moving c above it gives
    // 2. Sorting puts "http..." after both "/pics/..." entries, which also gives 2. A deleted
    // entry stays -1 even when its address is added again, and so does opening other.mrl, although
    // that set holds the address at index 2.
    const Case cases[] = {
        {"another entry selected", [](TConsole &c) { c.ui->CheckList->SetItemIndex(2); }, 1},
        {"the selection cleared", [](TConsole &c) { c.ui->CheckList->SetItemIndex(-1); }, 1},
        {"the entry moved up", [](TConsole &c) { c.ui->MoveUp->trigger(); }, 0},
        {"another entry moved above it",
         [](TConsole &c) {
             c.ui->CheckList->SetItemIndex(2);
             c.ui->MoveUp->trigger();
         },
         2},
        {"the list sorted", [](TConsole &c) { c.ui->ListSort->trigger(); }, 2}, // "/pics/a", "/pics/c", "http://..."
        {"the entry deleted", [](TConsole &c) { c.ui->ItemDelete->trigger(); }, -1},
        {"the entry deleted and added again",
         [url](TConsole &c) {
             c.ui->ItemDelete->trigger();
             c.ui->CheckList->Add(url);
         },
         -1},
        {"another set opened",
         [this](TConsole &c) {
             m_dialogs->AnswerFile(m_folder.File("other.mrl"));
             c.ui->Abrir->trigger();
         },
         -1},
    };
    for (const Case &k : cases) {
        // The slow picture is served afresh for every case, so each download is as slow as the
        // first.
        m_site.ServeSlowBody("/pics/slow.jpg", photo, photo.size() / 20 + 1, 20, "image/jpeg");
        TConsole &c = Begin();
        // Other values are stored before the apply, so the checks below show values written by the
        // job and not ones left from earlier.
        c.Cfg.CurrentIMG = "/before.jpg";
        c.Cfg.CurrentImgPos = 7;
        c.UpdateWinRegistry();
        FillList(c);
        // Requests are cleared here, so the trigger condition counts only this case's download of
        // the picture.
        m_site.ClearRequests();
        OnceWhen duringDownload(
            2, [&] { return c.State == stJobRunning && m_site.CountOf("/pics/slow.jpg") > 0; },
            [&] { Guarded(&c, [&] { k.edit(c); }); });
        duringDownload.Start();
        // The watcher is started before the apply and stopped after it. Ran is asserted next, so a
        // case whose edit never happened fails instead of testing nothing.
        c.ui->ImageApplly->trigger();
        duringDownload.Stop();

        ASSERT_TRUE(duringDownload.Ran()) << k.what;
        EXPECT_TRUE(m_dialogs->boxes.empty()) << k.what;
        EXPECT_EQ(CompareWithBitmap(ReadPnm(PictureFixture("photo.jpg.ppm")), WallpaperFileBitmap()), "") << k.what;
        EXPECT_EQ(c.Cfg.CurrentIMG, url) << k.what;
        EXPECT_EQ(c.Cfg.CurrentImgPos, k.position) << k.what;
        EXPECT_EQ(ReadValue("cfg_CurrentIMG||String").AsString(), url) << k.what;
        EXPECT_EQ(ReadValue("cfg_CurrentImgPos||Integer").AsInteger(), k.position) << k.what;
        // The list entry is only checked when the picture is expected to still be in the list.
        if (k.position >= 0) {
            EXPECT_EQ(c.ui->CheckList->Item(k.position), url) << k.what;
        }
        m_dialogs->boxes.clear();
        // The console is dropped so the next case begins with a fresh one from Begin.
        m_console.reset();
    }
}

// Opening another set during the download must not make the store name that set's selected entry,
// /pics/y.jpg at index 1. The stored image stays the downloaded address with position -1, and the
// other set is neither rewritten on disk nor marked modified.
TEST_F(AppliedEntry, AnotherSetOpenedDuringTheDownloadKeepsItsOwnName) {
    const std::string photo = ReadFileBytes(PictureFixture("photo.jpg"));
    m_site.ServeSlowBody("/pics/slow.jpg", photo, photo.size() / 20 + 1, 20, "image/jpeg");
    m_folder.Write("first.mrl", "1|/pics/a.jpg\r\n1|" + m_site.Url("/pics/slow.jpg") + "\r\n");
    m_folder.Write("other.mrl", "1|/pics/x.jpg\r\n1|/pics/y.jpg\r\n");
    TConsole &c = Begin();
    m_dialogs->AnswerFile(m_folder.File("first.mrl"));
    c.ui->Abrir->trigger();
    c.ui->CheckList->SetItemIndex(1);
    OnceWhen duringDownload(
        2, [&] { return c.State == stJobRunning && m_site.CountOf("/pics/slow.jpg") > 0; },
        [&] {
            m_dialogs->AnswerFile(m_folder.File("other.mrl"));
            c.ui->Abrir->trigger();
            c.ui->CheckList->SetItemIndex(1);
        });
    duringDownload.Start();
    c.ui->ImageApplly->trigger();
    duringDownload.Stop();
    ASSERT_TRUE(duringDownload.Ran());
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_EQ(ReadValue("cfg_FileInUse||String").AsString(), m_folder.File("other.mrl"));
    EXPECT_EQ(ReadValue("cfg_CurrentIMG||String").AsString(), m_site.Url("/pics/slow.jpg"))
        << "not the other set's selected entry";
    EXPECT_EQ(ReadValue("cfg_CurrentImgPos||Integer").AsInteger(), -1);
    // The other set is as it was.
    EXPECT_EQ(m_folder.Read("other.mrl"), "1|/pics/x.jpg\r\n1|/pics/y.jpg\r\n");
    EXPECT_EQ(c.ui->CheckList->Count(), 2);
    EXPECT_FALSE(c.Modified);
}
