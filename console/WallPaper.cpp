#include "console/WallPaper.h"

#include "console/ConsoleMessages.h"
#include "console/Main.h"
#include "console/NetConnection.h"
#include "ui_Main.h"

#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "shared/InstallationId.h"
#include "shared/Unt_Progress.h"
#include "shared/WallpaperApply.h"

#include <QTimer>

using namespace platform;

namespace {

// A picture that does not decode ends the job with the console's own text for
// a picture it cannot open, carrying the number of the decoder's error, in
// place of the decoder's message.
template <class Fn>
void TellUndecodable(TConsole &c, Fn &&decode) {
    try {
        decode();
    } catch (const EInvalidGraphic &e) {
        throw EInvalidGraphic(c.Msg(msgCannotOpen), e.ErrorCode());
    }
}

// While a picture decodes, the progress window comes up once the decode has
// taken a moment, so that its cancel button can end it, and goes when the
// decode ends.
class TDecodeProgress {
public:
    explicit TDecodeProgress(TConsole &console) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [&console] {
            if (!FormProgress)
                return;
            FormProgress->SetPosition(0);
            FormProgress->SetMax(0);
            FormProgress->Dock(console.StatusBar, 1, 1);
            FormProgress->show();
        });
        m_timer.start(kShowAfterMs);
    }
    ~TDecodeProgress() {
        m_timer.stop();
        if (FormProgress && !FormProgress->isHidden())
            FormProgress->close();
    }
    TDecodeProgress(const TDecodeProgress &) = delete;
    TDecodeProgress &operator=(const TDecodeProgress &) = delete;

private:
    static constexpr int kShowAfterMs = 300;
    QTimer m_timer;
};

} // namespace

TWallPaper::TWallPaper(TConsole &console) : TThread(true), m_console(console) {}

void TWallPaper::Execute() {
    TConsole &c = m_console;
    c.HTTPc.Request().UserAgent = ConsoleUserAgent;
    if (c.RefuseWhenBusy()) {
        if (c.WallPaperJob == this)
            c.WallPaperJob = nullptr;
        delete this;
        return;
    }
    c.State = stJobRunning;
    c.StatusBar->SetPanelText(1, c.Msg(msgDownloading));
    c.ui->CheckList->setCursor(Qt::WaitCursor);
    c.ui->Browser->setCursor(Qt::WaitCursor);
    if (MemStream)
        MemStream->Clear();

    std::exception_ptr error;
    try {
        Run();
    } catch (...) {
        error = std::current_exception();
    }
    Finish(); // the object is gone from here on
    if (error)
        std::rethrow_exception(error);
}

void TWallPaper::Run() {
    TConsole &c = m_console;
    // The buffer stays ours while we work, even if the window lets it go.
    const std::shared_ptr<TMemoryStream> stream = MemStream ? MemStream : std::make_shared<TMemoryStream>();

    // The picture: the address box, else the selected list entry, else the
    // selected file of the files frame; a later source that has one wins.
    std::string text = c.ui->Nav_Url->text().toStdString();
    const int entry = c.ui->CheckList->ItemIndex();
    if (entry >= 0) {
        text = c.ui->CheckList->Item(entry);
        // The list stays open to editing while the job waits for its picture:
        // the entry is followed to wherever that puts it.
        m_entryText = text;
        m_entryMark = c.ui->CheckList->Follow(entry);
    }
    const std::string file = c.ui->FileSet->FileList->FileName();
    if (!file.empty())
        text = file;

    const std::vector<std::string> none;
    const std::string extension = MatchExtension(text, c.NetConnection ? c.NetConnection->Extensions : none);
    if (!extension.empty()) {
        if (IsWebPicture(text)) {
            if (!Connected && MessageDlg(c.Msg(msgOffline), TMsgDlgType::mtInformation, mbOK) == mrOk)
                return;
            if (text.find("http://") == std::string::npos)
                text = "http://" + text;
            try {
                if (!c.HTTPc.Connected())
                    c.HTTPc.Connect();
                c.HTTPc.Get(text, *stream);
                stream->SetPosition(0);
                c.HTTPc.SetTag(1);
                c.HTTPc.Get(CounterRequestUrl(c.SiteHost(), InstallationId(), true));
                c.HTTPc.SetTag(0);
            } catch (const std::exception &) {
                stream->Clear();
                c.HTTPc.SetTag(0);
                // A transfer cut short because the console is ending is no
                // failure: nobody is left to answer a box, which would keep
                // the ended console alive.
                if (!c.Ending())
                    MessageDlg(c.Msg(msgDownloadCancelled), TMsgDlgType::mtError, mbOK);
                return;
            }
            const TDecodeProgress progress(c);
            bool decoded = false;
            TellUndecodable(c, [&] {
                decoded = DecodePicture(PictureKindOf(extension, true), stream->Memory() + stream->Position(),
                                        stream->Size() - stream->Position(), *c.WallBitmap);
            });
            if (decoded)
                c.DeferredWallPicture.clear();
        } else {
            try {
                const TDecodeProgress progress(c);
                bool decoded = false;
                TellUndecodable(
                    c, [&] { decoded = DecodePictureFile(PictureKindOf(extension, false), text, *c.WallBitmap); });
                if (decoded)
                    c.DeferredWallPicture.clear();
            } catch (const EFOpenError &) {
                MessageDlg(c.Msg(msgCannotOpen), TMsgDlgType::mtError, mbOK);
                return;
            }
        }
    }

    // Apply: also when nothing was decoded, the work bitmap as it is (with the
    // picture a preview left it owing), unless it holds no picture at all;
    // then the old file and the desktop stay and nothing counts as applied.
    if (!c.DeferredWallPicture.empty()) {
        const TDecodeProgress progress(c);
        c.DecodeDeferredWallPicture();
    }
    if (!WriteAndApplyWallpaperFile(*c.WallBitmap, WallpaperFile)) {
        Beep();
        return;
    }
    c.Cfg.LastAplly = Now();
    if (m_entryMark != 0)
        RecordEntry();
}

void TWallPaper::RecordEntry() {
    TConsole &c = m_console;
    // Moved or sorted: its position now. Deleted, or the list cleared and
    // another set opened meanwhile: the picture is still the one on the
    // desktop, but it holds no position in the set the list holds now.
    c.Cfg.CurrentImgPos = c.ui->CheckList->FollowedIndex(m_entryMark);
    c.Cfg.CurrentIMG = m_entryText;
    c.UpdateWinRegistry();
}

void TWallPaper::Finish() {
    TConsole &c = m_console;
    if (MemStream)
        MemStream->Clear();
    c.ui->CheckList->Unfollow(m_entryMark);
    c.ui->CheckList->unsetCursor();
    c.ui->Browser->unsetCursor();
    c.State = stIdle;
    c.HTTPc.Request().Clear();
    // A job started while this one waited in its transfer owns the field now.
    if (c.WallPaperJob == this)
        c.WallPaperJob = nullptr;
    delete this;
}
