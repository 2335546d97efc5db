#pragma once
// TAppRecovery: the agent's answer to an error, the work of its exception
// handler AppEventsException. From the kind of the error it tries another
// picture (the default picture after a status error, a local entry after a
// network failure, the next picture after a missing file), asks whether to
// close the agent when no local entry can stand in, or shows the error text.
//
// The retries of one error form a chain that this object runs in a loop, not
// by nesting jobs: each retry is one run of the job, whose job error decides
// the next step (RecoveryDecision). The chain is bounded: the default picture
// at most once, one search for a local entry, one try per entry after missing
// files. Nothing is tried or shown once the end of the agent was requested.

#include "agent/WallPaper.h"

#include <exception>

class TAppRecovery {
public:
    TAppRecovery(TWallPaperHost &host, TWallPaper &job);

    // An error of the application's exception event: the picture current now
    // is the one the chain began with.
    void Handle(const std::exception &error);
    // A job error, with the picture that was current when that job began.
    void Handle(const std::exception &error, const TEntryPicture &entry);

private:
    // Line 40, when no local entry can stand in; the answer No records the
    // entry picture as current from now. False when the agent is to end.
    bool AskWhetherToGoOn(const TEntryPicture &entry);
    // Line 39 with the error's number and message, shown unless the number
    // says otherwise. Never raises.
    void Report(int lastError, const std::string &message);
    std::string Msg(int line) const;

    TWallPaperHost &m_host;
    TWallPaper &m_job;
};
