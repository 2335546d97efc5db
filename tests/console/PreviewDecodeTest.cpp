// The preview decodes a JPEG picture only at the size its window shows it,
// on a thread of its own while the windows go on handling their events; the
// work bitmap still ends up with the whole picture when it is needed.

#include "tests/console/WallpaperFixture.h"

#include "console/ConsoleMessages.h"
#include "console/ImagePic.h"

#include "platform/gui/BitBtn.h"
#include "platform/picture/JPEGImage.h"

#include <QApplication>
#include <QPixmap>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

using namespace platform;
using namespace testing_support;

namespace {

TFormPicture *OpenPreviewWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<TFormPicture *>(w); window && window->isVisible())
            return window;
    return nullptr;
}

// What the preview window showed.
struct Shown {
    bool shown = false;
    std::string caption;
    QSize picture; // the pixels handed to the window
    QSize area;    // the area it stretches them over
};

class PreviewDecode : public WallpaperFixture {
protected:
    void TearDown() override {
        SetJPEGProgressHookForTesting(nullptr);
        WallpaperFixture::TearDown();
    }

    // Runs the preview of the selected file; once its window is up, records
    // it and acts on it.
    Shown Run(TConsole &c, const std::function<void(TFormPicture &)> &act) {
        Shown seen;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TFormPicture *w = OpenPreviewWindow();
            if (!w || seen.shown)
                return;
            seen.shown = true;
            seen.caption = w->windowTitle().toStdString();
            seen.picture = w->Image->pixmap().size();
            seen.area = w->Image->size();
            act(*w);
        });
        poll.start();
        c.Frame_FileSet1FileListDblClick(c.ui->FileSet->FileList);
        poll.stop();
        return seen;
    }

    // A 1920 x 1440 picture: the window shows it in 400 x 300 pixels.
    std::string LargePicture() {
        const std::string bytes = EncodeProgressiveGray(1920, 1440, 10);
        WriteFileBytes(m_pictures.File("large.jpg"), bytes);
        return bytes;
    }
    static TBitmap FullDecode(const std::string &bytes) {
        TBitmap full;
        DecodeJPEG(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size(), full);
        return full;
    }
    static std::string Differs(const TBitmap &a, const TBitmap &b) {
        if (a.Width() != b.Width() || a.Height() != b.Height())
            return "size " + std::to_string(a.Width()) + "x" + std::to_string(a.Height()) + " against " +
                   std::to_string(b.Width()) + "x" + std::to_string(b.Height());
        for (int y = 0; y < a.Height(); ++y)
            if (std::memcmp(a.ScanLine(y), b.ScanLine(y), a.RowBytes()) != 0)
                return "row " + std::to_string(y);
        return "";
    }

    TempDir m_pictures;
};

TEST_F(PreviewDecode, ALargePictureIsDecodedAtTheSizeTheWindowShows) {
    TConsole &c = Begin();
    const std::string bytes = LargePicture();
    SelectFile(c, m_pictures.Folder(), "large.jpg");
    const Shown seen = Run(c, [](TFormPicture &w) { w.Btn_3->click(); });
    ASSERT_TRUE(seen.shown);
    // The window and its caption go by the whole picture ...
    EXPECT_EQ(seen.caption, m_pictures.File("large.jpg") + " [1920 x 1440]");
    EXPECT_EQ(seen.area, QSize(400, 300));
    // ... but it was decoded at 2/8 of each side, the least that covers the
    // window's 400 x 300 pixels.
    EXPECT_EQ(seen.picture, QSize(480, 360));
    // Apply hands the whole picture to the desktop.
    EXPECT_EQ(Differs(WallpaperFileBitmap(), FullDecode(bytes)), "");
    EXPECT_FALSE(c.Busy);
}

TEST_F(PreviewDecode, TheWindowsHandleTheirEventsWhileThePictureDecodes) {
    TConsole &c = Begin();
    LargePicture();
    SelectFile(c, m_pictures.Folder(), "large.jpg");
    const Qt::HANDLE mainThread = QThread::currentThreadId();
    std::atomic<int> onMainThread{0};
    std::atomic<bool> asked{false};
    std::mutex mutex;
    std::condition_variable cv;
    bool handled = false;
    bool handledWhileDecoding = false;
    // The first progress of the decode waits until the main thread has
    // handled an event posted from it.
    SetJPEGProgressHookForTesting([&] {
        if (QThread::currentThreadId() == mainThread) {
            ++onMainThread;
            return;
        }
        if (asked.exchange(true))
            return;
        QTimer::singleShot(0, qApp, [&] {
            const std::lock_guard<std::mutex> lock(mutex);
            handled = true;
            cv.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex);
        handledWhileDecoding = cv.wait_for(lock, std::chrono::seconds(30), [&] { return handled; });
    });
    const Shown seen = Run(c, [](TFormPicture &w) { w.Btn_2->click(); });
    SetJPEGProgressHookForTesting(nullptr);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.picture, QSize(480, 360));
    EXPECT_EQ(onMainThread.load(), 0) << "the picture was decoded on the window's thread";
    EXPECT_TRUE(asked.load());
    EXPECT_TRUE(handledWhileDecoding);
}

TEST_F(PreviewDecode, AJobThatDecodesNothingAppliesTheWholePreviewedPicture) {
    TConsole &c = Begin();
    const std::string bytes = LargePicture();
    SelectFile(c, m_pictures.Folder(), "large.jpg");
    const Shown seen = Run(c, [](TFormPicture &w) { w.Btn_2->click(); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.picture, QSize(480, 360));
    // Back: the file stays; a job whose picture matches no extension applies
    // the previewed picture, whole.
    KnownWallpaper();
    ExpectKnownWallpaper();
    const auto applyNothingDecoded = [&] {
        c.ui->FileSet->FileList->SetItemIndex(-1);
        SelectEntry(c, m_pictures.File("notes.txt"));
        c.ApllyClick(c.ui->Preview);
    };
    applyNothingDecoded();
    EXPECT_EQ(Differs(WallpaperFileBitmap(), FullDecode(bytes)), "");

    // A picture a job decodes itself takes its place.
    SelectFile(c, m_pictures.Folder(), "large.jpg");
    Run(c, [](TFormPicture &w) { w.Btn_2->click(); });
    c.ui->CheckList->SetItemIndex(-1);
    SelectFile(c, PictureFixture(""), "photo.jpg");
    c.ApllyClick(c.ui->Preview);
    applyNothingDecoded();
    EXPECT_EQ(CompareWithBitmap(ReadPnm(PictureFixture("photo.jpg.ppm")), WallpaperFileBitmap()), "");
}

TEST_F(PreviewDecode, AWholePictureThatFailsAfterItsPreviewIsToldInTheConsolesWords) {
    TConsole &c = Begin();
    // What the preview kept for the work bitmap, which then does not decode.
    const std::string bytes = LargePicture();
    c.DeferredWallPicture.assign(bytes.begin(), bytes.begin() + 200);
    try {
        c.DecodeDeferredWallPicture();
        FAIL() << "a picture that does not decode was taken";
    } catch (const EInvalidGraphic &e) {
        EXPECT_EQ(std::string(e.what()), c.Msg(msgCannotOpen));
        EXPECT_EQ(e.ErrorCode(), ERROR_INVALID_DATA_CODE);
    }
    EXPECT_TRUE(c.DeferredWallPicture.empty());
}

} // namespace
