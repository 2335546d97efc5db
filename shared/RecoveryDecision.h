#pragma once
// What the tray agent does after a failed wallpaper job, decided from the kind
// of the failure and the state of the chain of retries it belongs to. A chain
// begins with the first failure and holds every retry that follows from it;
// the state below makes every chain end: the default picture at most once,
// the search for a local picture at most once, and at most one next-picture
// try per entry of the image set.

#include <string>

enum class TJobErrorKind {
    jeProtocolReply, // the server answered with an error status
    jeSocket,        // the download failed otherwise, or its data decoded nothing
    jeFOpen,         // a local picture file cannot be opened
    jeOther,         // anything else
};

// The kind named by an error's class name, compared exactly (a descendant of
// one of the three classes is another kind).
TJobErrorKind JobErrorKindOf(const std::string &className);

enum class TRecoveryStep {
    rsNothing,        // the agent is ending: nothing is tried and nothing shown
    rsDefaultPicture, // run the job on the default picture
    rsLocalPicture,   // search the set for a local entry and run the job on it offline
    rsNextPicture,    // choose the next picture and run the job on it
    rsReport,         // show the error text
};

struct TRecoveryState {
    bool ending = false;           // the end of the agent was requested
    bool useDefaultImage = false;  // the user's switch for the default picture
    bool haveDefaultImage = false; // the settings file names a default picture
    bool defaultAttempt = false;   // the failed job ran the default picture
    bool defaultTried = false;     // the default picture was tried in this chain
    bool localSearched = false;    // the set was searched for a local entry in this chain
    int nextTries = 0;             // next-picture tries this chain made after missing files
    int entries = 0;               // entries of the image set
};

TRecoveryStep DecideRecovery(TJobErrorKind kind, const TRecoveryState &state);

// Whether the error text is shown for the system's last-error code: never once
// the agent is ending, always while it starts, otherwise unless the code is 0
// or 10049.
bool ShowsErrorText(int lastError, bool starting, bool ending);
