#include "console/ConsoleMessages.h"
#include "console/ImagePic.h"
#include "console/Main.h"
#include "console/NetConnection.h"

#include "ui_Main.h"

#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/EventPump.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/gui/BitBtn.h"
#include "platform/gui/PlainText.h"
#include "platform/picture/JPEGImage.h"
#include "shared/LanguageDocument.h"
#include "shared/TranslatedText.h"
#include "shared/WallpaperApply.h"

#include <QGuiApplication>
#include <QScreen>

// The preview of a file of the files frame or of an image-set entry: the
// picture in a small window, from where it is added to the set, removed from
// it or applied as the wallpaper.
//
// The picture is opened, downloaded and added under its text as given; only
// the comparisons (extension, entries of the set) ignore letter case. It is
// decoded into the work bitmap, but "wallpaper.bmp" is written only when the
// user applies it, so leaving the window with Back changes neither the file
// nor the desktop.
//
// A JPEG picture is decoded on a thread of its own, while the windows go on
// handling their events, and only at the size the window shows it (libjpeg
// leaves out what a smaller size does not need); its full-size decode into
// the work bitmap waits until the bitmap is needed: Apply in the window, or a
// job that decodes nothing.

using namespace platform;

namespace {

bool IsStandardWidth(int w) { return w == 640 || w == 800 || w == 1024 || w == 1280 || w == 1600 || w == 1920; }
bool IsStandardHeight(int h) { return h == 480 || h == 600 || h == 768 || h == 1024 || h == 1200 || h == 1440; }

// The window's size for a picture of w x h pixels (0 x 0: none).
void SizeWindowFor(TFormPicture &window, int w, int h) {
    const int toolbar = window.ToolBarHeight();
    window.SetClientSize(IsStandardWidth(w) ? 400 : w, IsStandardHeight(h) ? toolbar + 300 : h + toolbar);
}

// The device pixels the window's picture area covers, no more than a screen
// holds: a picture is never seen larger than that.
QSize ShownPixels(const TFormPicture &window) {
    QSize pixels = window.Image->size() * window.devicePixelRatioF();
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen)
        pixels = pixels.boundedTo(screen->size() * screen->devicePixelRatio());
    return pixels;
}

// Decodes JPEG data for the window: at the size it shows, on a thread of its
// own while the windows go on handling their events. w and h become the
// picture's full size. True when the picture was decoded at full size.
bool DecodeShownJPEG(TFormPicture &window, const std::uint8_t *data, std::size_t size, TJPEGImage &shown, int &w,
                     int &h) {
    // The window's size comes from the picture's full size: read from the
    // header first, so the picture is decoded for the area it will have.
    int fullWidth = 0, fullHeight = 0;
    ReadJPEGSize(data, size, fullWidth, fullHeight);
    SizeWindowFor(window, fullWidth, fullHeight);
    const QSize cover = ShownPixels(window);
    TBitmap picture;
    RunWhileProcessingEvents(
        [&] { DecodeJPEGToCover(data, size, cover.width(), cover.height(), picture, fullWidth, fullHeight); });
    const bool full = picture.Width() == fullWidth && picture.Height() == fullHeight;
    shown.Assign(std::move(picture));
    w = fullWidth;
    h = fullHeight;
    return full;
}

} // namespace

void TConsole::Frame_FileSet1FileListDblClick(QObject *sender) {
    HTTPc.Request().UserAgent = ConsoleUserAgent;
    if (RefuseWhenBusy())
        return;
    Busy = true;
    ui->CheckList->setCursor(Qt::WaitCursor);
    StatusBar->SetPanelText(1, Msg(msgLocating));
    const std::shared_ptr<TMemoryStream> stream = MemStream ? MemStream : std::make_shared<TMemoryStream>();
    stream->Clear();

    // The end of every preview, also when something below raised.
    struct End {
        TConsole &c;
        const std::shared_ptr<TMemoryStream> &stream;
        ~End() {
            c.Busy = false;
            c.ui->CheckList->unsetCursor();
            stream->Clear();
            c.HTTPc.Request().Clear();
        }
    } end{*this, stream};

    const bool fromFiles = sender == ui->FileSet->FileList;
    std::string text;
    // The image-set entry the preview is of: an apply records this one, even
    // when the list's selection is lost while the window is open.
    int entryIndex = -1;
    if (fromFiles) {
        text = ui->FileSet->FileList->FileName();
    } else {
        entryIndex = ui->CheckList->ItemIndex();
        if (entryIndex >= 0)
            text = ui->CheckList->Item(entryIndex);
    }

    // What the window shows: the decoded picture, empty when nothing was; w
    // and h its full size.
    TFormPicture window;
    TJPEGImage picture;
    int w = 0, h = 0;
    // A JPEG picture: shown decoded at the window's size; the work bitmap
    // takes it at full size, now when that is the size decoded, else later.
    auto showJPEG = [&](std::vector<std::uint8_t> bytes) {
        if (DecodeShownJPEG(window, bytes.data(), bytes.size(), picture, w, h)) {
            *WallBitmap = picture.Bitmap();
            DeferredWallPicture.clear();
        } else {
            DeferredWallPicture = std::move(bytes);
        }
    };
    // A bitmap: the work bitmap takes it and the window shows it.
    auto showBitmap = [&] {
        picture.Assign(*WallBitmap);
        DeferredWallPicture.clear();
        w = picture.Width();
        h = picture.Height();
    };
    const std::vector<std::string> none;
    const std::string extension = MatchExtension(text, NetConnection ? NetConnection->Extensions : none);
    if (!extension.empty()) {
        if (IsWebPicture(text)) {
            const std::string url = text.find("http://") == std::string::npos ? "http://" + text : text;
            try {
                if (!HTTPc.Connected())
                    HTTPc.Connect();
                HTTPc.Get(url, *stream);
                stream->SetPosition(0);
            } catch (const std::exception &) {
                HTTPc.Disconnect();
                stream->Clear();
                // Cut short because the console is ending: nothing to tell.
                if (!Ending())
                    MessageDlg(Msg(msgDownloadCancelled), TMsgDlgType::mtError, mbOK);
                return;
            }
            try {
                const TPictureKind kind = PictureKindOf(extension, true);
                if (kind == TPictureKind::pkJPEG) {
                    showJPEG(std::vector<std::uint8_t>(stream->Memory() + stream->Position(),
                                                       stream->Memory() + stream->Size()));
                } else if (kind == TPictureKind::pkBitmap) {
                    WallBitmap->LoadFromStream(*stream);
                    showBitmap();
                }
            } catch (const std::exception &) {
                // Shown as unavailable.
                picture.Assign(TBitmap());
                w = h = 0;
            }
        } else {
            try {
                const TPictureKind kind = PictureKindOf(extension, false);
                if (kind == TPictureKind::pkJPEG) {
                    std::vector<std::uint8_t> bytes;
                    RunWhileProcessingEvents([&] { bytes = ReadPictureFile(text, kMaxPictureFileSize); });
                    showJPEG(std::move(bytes));
                } else if (kind == TPictureKind::pkBitmap) {
                    WallBitmap->LoadFromFile(text);
                    showBitmap();
                }
            } catch (const std::exception &) {
                // Missing file or damaged picture: shown as unavailable.
                picture.Assign(TBitmap());
                w = h = 0;
            }
        }
    }

    // The console ended while the picture was fetched or decoded: its
    // window would hold the end up until someone closed it.
    if (Ending())
        return;
    window.SetPicture(picture.Bitmap());
    SizeWindowFor(window, w, h);
    window.setWindowTitle(QString::fromStdString(Format(Msg(msgPreviewCaption), {text, w, h})));
    if (h == 0) {
        window.SetOuterHeight(100);
        window.Image->hide();
        window.Btn_3->setEnabled(false);
    }
    if (fromFiles) {
        window.Btn_1->SetKind(TBitBtnKind::bkOK);
        window.Btn_1->SetModalResult(mrOk);
        SetPlainToolTip(window.Btn_1, Msg(msgAddPicture));
        window.Btn_3->SetKind(TBitBtnKind::bkAll);
        window.Btn_3->SetModalResult(mrAll);
    } else {
        // The Cancel kind makes Btn_1 the window's cancel button: Escape removes too.
        window.Btn_1->SetKind(TBitBtnKind::bkCancel);
        window.Btn_1->SetModalResult(mrOk);
        SetPlainToolTip(window.Btn_1, Msg(msgRemove));
    }
    window.Btn_2->SetKind(TBitBtnKind::bkIgnore);
    window.Btn_2->SetModalResult(mrIgnore);
    SetPlainToolTip(window.Btn_2, Msg(msgBack));
    window.Btn_1->setText({});
    window.Btn_2->setText({});
    ui->CheckList->unsetCursor();
    if (!Cfg.Lang.empty()) {
        try {
            if (LangXML)
                SetTranslatedTitle(&window, LangXML->Get_Main()->Get_Img_popup()->Get_Caption());
        } catch (const std::exception &) {
            // The caption stays.
        }
    }

    const int result = window.exec();
    if (result == mrOk) {
        const int existing = ui->CheckList->IndexOf(text);
        if (fromFiles) {
            if (existing < 0)
                AddImageSetEntry(text);
        } else if (existing >= 0) {
            ui->CheckList->Delete(existing);
        }
        Modified = true;
    } else if (result == mrAll) {
        // Only now does the previewed picture become the wallpaper file.
        DecodeDeferredWallPicture();
        if (!WriteAndApplyWallpaperFile(*WallBitmap, WallpaperFile))
            return;
        if (!fromFiles && entryIndex >= 0) {
            // Where the entry is now, should the list have changed meanwhile.
            const bool moved = entryIndex >= ui->CheckList->Count() || ui->CheckList->Item(entryIndex) != text;
            const int position = moved ? ui->CheckList->IndexOf(text) : entryIndex;
            Cfg.LastAplly = Now();
            Cfg.CurrentImgPos = position >= 0 ? position : entryIndex;
            Cfg.CurrentIMG = text;
            UpdateWinRegistry();
        }
    }
}

void TConsole::ItemPreviewClick(QObject *) { Frame_FileSet1FileListDblClick(ui->CheckList); }

void TConsole::DecodeDeferredWallPicture() {
    if (DeferredWallPicture.empty())
        return;
    const std::vector<std::uint8_t> bytes = std::move(DeferredWallPicture);
    DeferredWallPicture.clear();
    // The whole picture may still fail where its smaller decode did not (its
    // memory): told as a picture that cannot be opened, as Apply tells it.
    try {
        DecodePicture(TPictureKind::pkJPEG, bytes.data(), bytes.size(), *WallBitmap);
    } catch (const EInvalidGraphic &e) {
        throw EInvalidGraphic(Msg(msgCannotOpen), e.ErrorCode());
    }
}
