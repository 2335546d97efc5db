#include "agent/WallPaper.h"

#include "agent/AgentMessages.h"
#include "agent/AppRecovery.h"

#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/FreedMemory.h"
#include "platform/LastError.h"
#include "platform/MemoryStream.h"
#include "platform/net/IdHTTP.h"
#include "platform/picture/Bitmap.h"
#include "shared/InstallationId.h"
#include "shared/LocalEntrySearch.h"
#include "shared/RecoveryDecision.h"
#include "shared/WallpaperApply.h"

using namespace platform;

const char *const AgentUserAgent = "Mozilla/4.0 (compatible; MSIE 5.0; Trayvo 2.0)";

namespace {

std::string WithScheme(const std::string &address) {
    return address.find("http://") == std::string::npos ? "http://" + address : address;
}

} // namespace

// Everything one run works on.
struct TWallPaper::TRun {
    std::int32_t savedOrder = 0;
    bool defaultPicture = false;
    std::string picture;
    TPictureKind kind = TPictureKind::pkNone;
    TMemoryStream stream;
    TBitmap decoded;
    bool haveDecoded = false;
    TJobResult result;
};

TWallPaper::TWallPaper(TWallPaperHost &host) : TThread(true), m_host(host) { m_host.SetState(stIdle); }

std::string TWallPaper::Msg(int line) const { return m_host.Messages().Line(line); }

void TWallPaper::Execute() {
    const TConfig &cfg = m_host.Cfg();
    const TEntryPicture entry{cfg.CurrentIMG, cfg.CurrentImgPos};
    try {
        const TJobResult result = Run();
        if (!result.error)
            return;
        const TJobErrorKind kind = JobErrorKindOf(result.error->ClassName());
        if (kind != TJobErrorKind::jeOther) // a closed connection waits for the next due rule
            TAppRecovery(m_host, *this).Handle(*result.error, entry);
    } catch (const EFCreateError &e) {
        // "wallpaper.bmp" could not be written (a full or read-only folder), in
        // this run or in a retry of its recovery: reported like any error, and
        // the job ends as a failed change, whoever started it.
        TAppRecovery(m_host, *this).Handle(e, entry);
    }
}

TJobResult TWallPaper::Run(bool defaultPicture) {
    m_host.HTTPc().Request().UserAgent = AgentUserAgent;
    if (m_host.Ending()) {
        m_host.RequestedImage().clear();
        TJobResult refused;
        refused.refused = true;
        return refused;
    }
    if (m_host.State() < stIdle) {
        m_host.SetActivity(Msg(msgBusy));
        TJobResult refused;
        refused.refused = true;
        return refused;
    }
    m_host.SetState(stJobRunning);
    TRun run;
    run.savedOrder = m_host.Cfg().Order;
    run.defaultPicture = defaultPicture;
    m_host.SetBusyCursor(true);

    std::exception_ptr escaped;
    try {
        Perform(run);
    } catch (...) {
        escaped = std::current_exception();
    }
    m_host.Cfg().Order = run.savedOrder;
    m_host.RequestedImage().clear();
    m_host.SetBusyCursor(false);
    m_host.SetState(stIdle);
    if (escaped)
        std::rethrow_exception(escaped);
    return run.result;
}

void TWallPaper::Perform(TRun &run) {
    TConfig &cfg = m_host.Cfg();
    bool themeChosen = false;
    if (!m_host.RequestedImage().empty()) {
        run.picture = m_host.RequestedImage();
    } else {
        m_host.ThemeUrlTried() = false;
        if (!m_host.SetImageAndPos())
            return; // nothing to choose: nothing is applied
        // The choice sets the flag only when it took the theme service.
        themeChosen = m_host.ThemeUrlTried();
        run.picture = cfg.CurrentIMG;
    }
    if (!run.picture.empty() && !DefaultImage.empty() && WithScheme(run.picture) == WithScheme(DefaultImage))
        run.defaultPicture = true;

    // A reply of the theme service is a JPEG picture whatever its address says.
    const std::string extension = MatchExtension(run.picture, m_host.Extensions());
    if (extension.empty() && !themeChosen)
        return; // nothing this job could decode
    if (themeChosen || IsWebPicture(run.picture)) {
        if (Connected) {
            run.kind = themeChosen ? TPictureKind::pkJPEG : PictureKindOf(extension, true);
            run.picture = WithScheme(run.picture);
            Download(run, run.picture);
            return;
        }
        if (IsOfflineWebEntry(run.picture)) {
            // Offline: the next local entry of the set stands in, found in one pass.
            const std::vector<std::string> &images = m_host.Images();
            int from = PositionOf(images, run.picture);
            if (from < 0)
                from = cfg.LastImageError;
            const int found = FindLocalEntry(images, from);
            if (found < 0) {
                std::string text;
                try {
                    text = Format(Msg(msgNoLocalPicture), {"\r", "\r"});
                } catch (const std::exception &) {
                    text = Format(m_host.Messages().BuiltIn().at(msgNoLocalPicture), {"\r", "\r"});
                }
                MessageDlg(text, TMsgDlgType::mtError, mbOK);
                return;
            }
            run.picture = images[static_cast<std::size_t>(found)];
            cfg.CurrentIMG = run.picture;
            cfg.CurrentImgPos = found;
            cfg.LastImageError = found;
        }
    }
    OpenLocal(run, run.picture);
}

void TWallPaper::Download(TRun &run, const std::string &url) {
    TConfig &cfg = m_host.Cfg();
    TIdHTTP &http = m_host.HTTPc();
    try {
        http.Disconnect();
        http.Connect();
        http.Get(url, run.stream);
        run.stream.SetPosition(0);
        http.SetTag(1);
        http.Get(CounterRequestUrl(m_host.SiteHost(), InstallationId(), true));
        http.SetTag(0);
        http.Disconnect();
    } catch (const EIdClosedSocket &) {
        // The user cancelled the transfer: no recovery, nothing recorded.
        http.SetTag(0);
        run.result.cancelled = true;
        return;
    } catch (const EIdConnClosedGracefully &) {
        http.SetTag(0);
        run.result.error = std::make_shared<EIdConnClosedGracefully>("Closed Gracefully");
        return;
    } catch (const EIdProtocolReplyError &e) {
        http.SetTag(0);
        cfg.LastImageError = cfg.CurrentImgPos;
        if (run.defaultPicture)
            run.result.error = std::make_shared<EIdSocketError>(e.ErrorCode(), Msg(msgHttp503));
        else
            run.result.error = std::make_shared<EIdProtocolReplyError>(e.ReplyErrorCode(), Msg(msgHttp404));
        return;
    } catch (const std::exception &e) {
        http.SetTag(0);
        cfg.LastImageError = cfg.CurrentImgPos;
        run.result.error =
            std::make_shared<EIdSocketError>(ErrorCodeOf(e), Msg(run.defaultPicture ? msgHttp503 : msgHttp404));
        return;
    }
    try {
        run.haveDecoded = DecodePicture(run.kind, run.stream.Memory(), run.stream.Size(), run.decoded);
    } catch (const std::exception &e) {
        run.result.error = std::make_shared<EIdSocketError>(ErrorCodeOf(e), "");
        return;
    }
    Apply(run);
}

void TWallPaper::OpenLocal(TRun &run, const std::string &path) {
    run.kind = PictureKindOfEnding(path);
    try {
        run.haveDecoded = DecodePictureFile(run.kind, path, run.decoded);
    } catch (const EFOpenError &) {
        run.result.error = std::make_shared<EFOpenError>(Msg(msgHttp404));
        return;
    }
    Apply(run);
}

void TWallPaper::Apply(TRun &run) {
    // Nothing decoded by this run: the desktop, the file and the record stay.
    if (!run.haveDecoded || run.decoded.Empty())
        return;
    // The downloaded data and the file read have been decoded: only the
    // picture is held from here on, and the memory they took goes back.
    run.stream = TMemoryStream();
    ReturnFreedMemory();
    WriteAndApplyWallpaperFile(run.decoded, WallpaperFile);
    // Nothing uses the picture once the desktop shows it: an idle agent holds
    // none, and the next change decodes its picture without this one beside it.
    run.decoded.Clear();
    ReturnFreedMemory();

    // The change is recorded before any text is formatted, so a text that
    // cannot be built never loses it.
    TConfig &cfg = m_host.Cfg();
    cfg.CurrentIMG = run.picture;
    cfg.CurrentImgPos = PositionOf(m_host.Images(), run.picture);
    cfg.Order = run.savedOrder;
    cfg.LastAplly = Now();
    run.result.applied = true;
    m_host.UpdateWinRegistry();

    std::string text;
    try {
        text = Format(Msg(msgFinished), {Msg(msgDownload)});
    } catch (const std::exception &) {
        const std::vector<std::string> &builtIn = m_host.Messages().BuiltIn();
        text = Format(builtIn.at(msgFinished), {builtIn.at(msgDownload)});
    }
    m_host.SetActivity(text);
    m_host.UpdateDisplay();
}
