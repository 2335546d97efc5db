#pragma once
// TWallPaper: the agent's wallpaper job, one object for the agent's whole run.
// Derived from the platform thread class but never started as a thread: every
// caller runs Execute on the main thread. A run takes the requested picture or
// the next one of the image set (or of the theme service), downloads it (with
// the counter request) or opens the local file, falls back to a local entry
// while offline, decodes it, writes "wallpaper.bmp", hands it to the desktop
// and records the change. Everything a run works on lives in that run, so the
// runs the recovery starts cannot disturb the one that failed.
//
// A failed download or a missing file is not raised: it ends the run as a job
// error, which Execute hands to the recovery (TAppRecovery).

#include "agent/WallPaperHost.h"

#include "platform/Thread.h"

#include <memory>
#include <string>

namespace platform {
class Exception;
}

extern const char *const AgentUserAgent;

// How one run ended.
struct TJobResult {
    bool refused = false;   // busy, or the agent is ending: nothing started
    bool applied = false;   // a picture was decoded, applied and recorded
    bool cancelled = false; // the user cancelled the transfer
    // The job error (EIdProtocolReplyError, EIdSocketError, EFOpenError or
    // EIdConnClosedGracefully); empty when there was none.
    std::shared_ptr<platform::Exception> error;
};

// The picture that was current when a job began: what the recovery records
// when the user keeps the agent running without a new picture.
struct TEntryPicture {
    std::string image;
    int position = 0;
};

class TWallPaper : public platform::TThread {
public:
    explicit TWallPaper(TWallPaperHost &host);

    // One run, then the recovery of its job error.
    void Execute() override;

    // One run without recovery. defaultPicture marks a run of the default
    // picture: its failure is a network failure, never a status error.
    TJobResult Run(bool defaultPicture = false);

private:
    struct TRun;
    void Perform(TRun &run);
    void Download(TRun &run, const std::string &url);
    void OpenLocal(TRun &run, const std::string &path);
    void Apply(TRun &run);
    std::string Msg(int line) const;

    TWallPaperHost &m_host;
};
