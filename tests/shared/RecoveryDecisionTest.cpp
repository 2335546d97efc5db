/*
 * Tests how error class names map to job error kinds and how DecideRecovery picks the next
 * recovery step from a kind and the state of the failure chain. Table-driven rows check single
 * decisions. A simulated chain, in which every retry fails again, checks that following the
 * decisions alone always ends in a report. A separate table checks ShowsErrorText against an error
 * code and the starting and ending flags.
 */
#include "shared/RecoveryDecision.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using K = TJobErrorKind;
using S = TRecoveryStep;

// The match is by exact, case-sensitive class name, so a derived class or a lower-cased name falls
// to jeOther.
TEST(RecoveryDecision, KindsByTheirExactClassName) {
    EXPECT_EQ(JobErrorKindOf(platform::EIdProtocolReplyError(404, "x").ClassName()), K::jeProtocolReply);
    EXPECT_EQ(JobErrorKindOf(platform::EIdSocketError(10061, "x").ClassName()), K::jeSocket);
    EXPECT_EQ(JobErrorKindOf(platform::EFOpenError("x").ClassName()), K::jeFOpen);
    // Descendants and neighbours are other kinds.
    EXPECT_EQ(JobErrorKindOf(platform::EIdHTTPProtocolException(404, "x").ClassName()), K::jeOther);
    EXPECT_EQ(JobErrorKindOf(platform::EIdConnClosedGracefully("x").ClassName()), K::jeOther);
    EXPECT_EQ(JobErrorKindOf(platform::EFCreateError("x").ClassName()), K::jeOther);
    EXPECT_EQ(JobErrorKindOf("eidsocketerror"), K::jeOther);
}

struct Row {
    const char *name;
    K kind;
    TRecoveryState state;
    S step;
};

// Sets each listed bool member of TRecoveryState to true through its member pointer, so
// State({&R::localSearched}) has only localSearched on, with nextTries 0 and entries 3.
TRecoveryState State(std::initializer_list<bool TRecoveryState::*> on, int nextTries = 0, int entries = 3) {
    TRecoveryState s;
    for (auto flag : on)
        s.*flag = true;
    s.nextTries = nextTries;
    s.entries = entries;
    return s;
}

class Decision : public ::testing::TestWithParam<Row> {};

TEST_P(Decision, StepForKindAndChain) { EXPECT_EQ(DecideRecovery(GetParam().kind, GetParam().state), GetParam().step); }

using R = TRecoveryState;
// Each test is named after Row::name, so names must be unique identifiers. A missing file moves to
// the next picture while nextTries is below entries (2 of 3 goes on, 3 of 3 reports, 0 of 0
// reports), and ending gives rsNothing for every kind.
INSTANTIATE_TEST_SUITE_P(
    Agent, Decision,
    ::testing::Values(Row{"StatusWithDefaultOn", K::jeProtocolReply, State({&R::useDefaultImage, &R::haveDefaultImage}),
                          S::rsDefaultPicture},
                      Row{"StatusWithDefaultOff", K::jeProtocolReply, State({&R::haveDefaultImage}), S::rsReport},
                      Row{"StatusWithoutDefaultPicture", K::jeProtocolReply, State({&R::useDefaultImage}), S::rsReport},
                      Row{"StatusOfTheDefaultPictureIsANetworkFailure", K::jeProtocolReply,
                          State({&R::useDefaultImage, &R::haveDefaultImage, &R::defaultAttempt, &R::defaultTried}),
                          S::rsLocalPicture},
                      Row{"StatusAfterTheDefaultWasTried", K::jeProtocolReply,
                          State({&R::useDefaultImage, &R::haveDefaultImage, &R::defaultTried}), S::rsReport},
                      Row{"DefaultPictureFailedAfterALocalSearch", K::jeProtocolReply,
                          State({&R::useDefaultImage, &R::haveDefaultImage, &R::defaultAttempt, &R::localSearched}),
                          S::rsReport},
                      Row{"NetworkFailure", K::jeSocket, State({}), S::rsLocalPicture},
                      Row{"NetworkFailureAfterTheSearch", K::jeSocket, State({&R::localSearched}), S::rsReport},
                      Row{"MissingFile", K::jeFOpen, State({}, 0, 3), S::rsNextPicture},
                      Row{"MissingFileLastTry", K::jeFOpen, State({}, 2, 3), S::rsNextPicture},
                      Row{"MissingFileEveryEntryTried", K::jeFOpen, State({}, 3, 3), S::rsReport},
                      Row{"MissingFileEmptySet", K::jeFOpen, State({}, 0, 0), S::rsReport},
                      Row{"OtherError", K::jeOther, State({&R::useDefaultImage, &R::haveDefaultImage}), S::rsReport},
                      Row{"EndingStatus", K::jeProtocolReply,
                          State({&R::ending, &R::useDefaultImage, &R::haveDefaultImage}), S::rsNothing},
                      Row{"EndingNetwork", K::jeSocket, State({&R::ending}), S::rsNothing},
                      Row{"EndingMissingFile", K::jeFOpen, State({&R::ending}), S::rsNothing},
                      Row{"EndingOther", K::jeOther, State({&R::ending}), S::rsNothing}),
    [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

// With neither flag set, codes 0 and 10049 stay hidden and the others show; starting shows any
// code, even 0; ending hides the text even while starting.
TEST(RecoveryDecision, ErrorTextShown) {
    struct Case {
        int lastError;
        bool starting, ending, shown;
    };
    for (const Case &c :
         {Case{0, false, false, false}, Case{10049, false, false, false}, Case{10061, false, false, true},
          Case{13, false, false, true}, Case{10065, false, false, true}, Case{0, true, false, true},
          Case{10049, true, false, true}, Case{10061, false, true, false}, Case{0, true, true, false}})
        EXPECT_EQ(ShowsErrorText(c.lastError, c.starting, c.ending), c.shown)
            << c.lastError << " starting " << c.starting << " ending " << c.ending;
}

// Following the decisions alone, every chain of failures ends: at most one
// default picture, one local search and one next-picture try per entry.
TEST(RecoveryDecision, EveryChainEnds) {
    for (int entries = 0; entries <= 4; ++entries) {
        for (K first : {K::jeProtocolReply, K::jeSocket, K::jeFOpen}) {
            // Each retry fails again, by the worst kind for the chain: a
            // default picture with a status, a search whose pick is missing.
            TRecoveryState s;
            // The default picture is enabled and present from the start, so a status error can
            // take the default-picture step.
            s.useDefaultImage = s.haveDefaultImage = true;
            s.entries = entries;
            K kind = first;
            int steps = 0;
            for (;;) {
                const S step = DecideRecovery(kind, s);
                if (step == S::rsReport || step == S::rsNothing)
                    break;
                // The bound allows one default picture, one local search and one next-picture try
                // per entry: with entries 3 the limit is 7, so at most 6 retries.
                ASSERT_LT(++steps, entries + 4) << "chain of " << entries << " entries does not end";
                // Cleared at every step, so only the failure right after a default-picture try
                // counts as that try's own.
                s.defaultAttempt = false;
                if (step == S::rsDefaultPicture) {
                    s.defaultTried = s.defaultAttempt = true;
                    kind = K::jeProtocolReply;
                } else if (step == S::rsLocalPicture) {
                    s.localSearched = true;
                    // The picture the local search picked is missing, which is the worst case for
                    // that chain.
                    kind = K::jeFOpen;
                } else {
                    ++s.nextTries;
                    // Next-picture retries alternate failures: step 1 fails by socket, step 2 by a
                    // missing file, and so on.
                    kind = steps % 2 ? K::jeSocket : K::jeFOpen;
                }
            }
        }
    }
}

} // namespace
