/*
 * Maps an error's class name to a job error kind, turns that kind and the retry chain's state into
 * one recovery step, and decides whether an error text is shown.
 */
#include "shared/RecoveryDecision.h"

#include "platform/LastError.h"

TJobErrorKind JobErrorKindOf(const std::string &className) {
    if (className == "EIdProtocolReplyError")
        return TJobErrorKind::jeProtocolReply;
    if (className == "EIdSocketError")
        return TJobErrorKind::jeSocket;
    if (className == "EFOpenError")
        return TJobErrorKind::jeFOpen;
    return TJobErrorKind::jeOther;
}

TRecoveryStep DecideRecovery(TJobErrorKind kind, const TRecoveryState &state) {
    if (state.ending)
        return TRecoveryStep::rsNothing;
    // A failure of the default picture itself, whatever the server said, is
    // taken as a network failure, so it is never asked for again.
    if (kind == TJobErrorKind::jeProtocolReply && state.defaultAttempt)
        kind = TJobErrorKind::jeSocket;
    switch (kind) {
    case TJobErrorKind::jeProtocolReply:
        // Example: a server error with the switch on, a default picture named and not yet tried
        // gives rsDefaultPicture; when that default job fails in turn, it counts as jeSocket.
        if (state.useDefaultImage && state.haveDefaultImage && !state.defaultTried)
            return TRecoveryStep::rsDefaultPicture;
        return TRecoveryStep::rsReport;
    case TJobErrorKind::jeSocket: return state.localSearched ? TRecoveryStep::rsReport : TRecoveryStep::rsLocalPicture;
    case TJobErrorKind::jeFOpen:
        // With 3 entries, tries 0, 1 and 2 each give rsNextPicture and the fourth missing file
        // gives rsReport; an empty set reports at once.
        return state.nextTries < state.entries ? TRecoveryStep::rsNextPicture : TRecoveryStep::rsReport;
    case TJobErrorKind::jeOther: break;
    }
    return TRecoveryStep::rsReport;
}

bool ShowsErrorText(int lastError, bool starting, bool ending) {
    if (ending)
        return false;
    if (starting)
        return true;
    return lastError != platform::ERROR_SUCCESS_CODE && lastError != platform::WSAEADDRNOTAVAIL_CODE;
}
