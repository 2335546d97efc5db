#include "agent/AppRecovery.h"

#include "agent/AgentMessages.h"
#include "agent/PictureChoice.h"

#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Format.h"
#include "platform/LastError.h"
#include "platform/net/IdHTTP.h"
#include "shared/LocalEntrySearch.h"
#include "shared/RecoveryDecision.h"

#include <optional>

using namespace platform;

TAppRecovery::TAppRecovery(TWallPaperHost &host, TWallPaper &job) : m_host(host), m_job(job) {}

std::string TAppRecovery::Msg(int line) const { return m_host.Messages().Line(line); }

void TAppRecovery::Handle(const std::exception &error) {
    const TConfig &cfg = m_host.Cfg();
    Handle(error, TEntryPicture{cfg.CurrentIMG, cfg.CurrentImgPos});
}

void TAppRecovery::Handle(const std::exception &error, const TEntryPicture &entry) {
    TConfig &cfg = m_host.Cfg();
    const std::vector<std::string> &images = m_host.Images();

    TRecoveryState chain;
    chain.useDefaultImage = cfg.UseDefaultImage;
    chain.haveDefaultImage = !DefaultImage.empty();
    chain.entries = static_cast<int>(images.size());
    TJobErrorKind kind = JobErrorKindOf(ExceptionClassName(error));
    std::string message = error.what();
    // The error's own system error number, never one left from an earlier failure.
    int code = ErrorCodeOf(error);
    // The entries this chain has tried after missing files (made at its first
    // such try), and the position of the entry whose file was found missing
    // last: looked up once here, then known from the choices and searches of
    // the chain itself.
    std::optional<TUntriedEntries> untried;
    int failed = kind == TJobErrorKind::jeFOpen ? PositionOf(images, cfg.CurrentIMG) : -1;

    for (;;) {
        chain.ending = m_host.Ending();
        const TRecoveryStep step = DecideRecovery(kind, chain);
        chain.defaultAttempt = false;
        TJobResult result;
        switch (step) {
        case TRecoveryStep::rsNothing: return;
        case TRecoveryStep::rsReport: Report(code, message); return;
        case TRecoveryStep::rsDefaultPicture:
            chain.defaultTried = true;
            m_host.RequestedImage() = DefaultImage;
            try {
                result = m_job.Run(true);
            } catch (const std::exception &) {
                // What escapes the default picture's run ends in the error
                // text of the status error that led to it.
                m_host.RequestedImage().clear();
                m_host.HTTPc().Disconnect();
                continue;
            }
            chain.defaultAttempt = true;
            break;
        case TRecoveryStep::rsLocalPicture: {
            chain.localSearched = true;
            int from = PositionOf(images, cfg.CurrentIMG);
            if (from < 0)
                from = cfg.LastImageError;
            const int found = FindLocalEntry(images, from);
            if (found < 0) {
                if (!AskWhetherToGoOn(entry))
                    m_host.RequestEnd();
                return;
            }
            cfg.CurrentIMG = images[static_cast<std::size_t>(found)];
            cfg.CurrentImgPos = found;
            cfg.LastImageError = found;
            m_host.RequestedImage() = cfg.CurrentIMG;
            Connected = false;
            result = m_job.Run();
            break;
        }
        case TRecoveryStep::rsNextPicture: {
            ++chain.nextTries;
            // The next picture comes from the list, never from the theme
            // service, and is one this chain has not tried yet.
            if (!untried)
                untried.emplace(static_cast<int>(images.size()));
            if (!TPictureChoice(images, cfg).ChooseAfterFailure(failed, Connected, *untried)) {
                Report(code, message); // every entry of the set was tried
                return;
            }
            m_host.RequestedImage() = cfg.CurrentIMG;
            result = m_job.Run();
            break;
        }
        }
        if (!result.error)
            return; // applied, nothing to decode, refused or cancelled
        kind = JobErrorKindOf(result.error->ClassName());
        message = result.error->Message();
        code = result.error->ErrorCode();
        // The picture of the failed run is the current one, at its known position.
        if (kind == TJobErrorKind::jeFOpen)
            failed = cfg.CurrentImgPos;
        if (kind == TJobErrorKind::jeOther)
            return; // the server closed the connection: the next due rule tries again
    }
}

bool TAppRecovery::AskWhetherToGoOn(const TEntryPicture &entry) {
    std::string text;
    try {
        text = Format(Msg(msgNoLocalPicture), {"\r", "\r"});
    } catch (const std::exception &) {
        text = Format(m_host.Messages().BuiltIn().at(msgNoLocalPicture), {"\r", "\r"});
    }
    if (MessageDlg(text, TMsgDlgType::mtWarning, mbYes | mbNo) != mrNo)
        return false;
    // The wallpaper stays; the rules that count from the last change count from now.
    TConfig &cfg = m_host.Cfg();
    cfg.CurrentIMG = entry.image;
    cfg.CurrentImgPos = entry.position;
    cfg.LastAplly = Now();
    m_host.UpdateWinRegistry();
    m_host.UpdateDisplay();
    return true;
}

void TAppRecovery::Report(int lastError, const std::string &message) {
    try {
        SetLastError(lastError);
        if (!ShowsErrorText(lastError, m_host.Starting(), m_host.Ending()))
            return;
        std::string text = message;
        for (const std::string &line : {Msg(msgError), m_host.Messages().BuiltIn().at(msgError)}) {
            try {
                text = Format(line, {lastError, message, "\r"});
                break;
            } catch (const std::exception &) {
                // the next line, or the message alone
            }
        }
        MessageDlg(text, TMsgDlgType::mtError, mbOK);
    } catch (...) {
        // The handler of last resort raises nothing itself.
    }
}
