/*
 * Tests FindLocalEntry and PositionOf. FindLocalEntry makes one pass over the list and returns the
 * index of the first local entry, or -1. An entry holding lowercase "www" counts as web, and
 * anything else counts as local, even an http address. From a valid start the pass begins at the
 * next index and wraps around, checking the start itself last. A start outside the list begins at
 * index 0, and that index is included. PositionOf returns the first entry equal to the text,
 * ignoring case.
 */
#include "shared/LocalEntrySearch.h"

#include <gtest/gtest.h>

namespace {

struct Search {
    const char *name;
    std::vector<std::string> images;
    int from;
    int found;
};

class LocalEntrySearch : public ::testing::TestWithParam<Search> {};

TEST_P(LocalEntrySearch, OnePassFromTheStart) {
    EXPECT_EQ(FindLocalEntry(GetParam().images, GetParam().from), GetParam().found);
}

const std::string W1 = "http://www.site.example/a.jpg";
const std::string W2 = "www.site.example/b.jpg";
const std::string L1 = "/home/ana/sky.jpg";
const std::string L2 = "/home/ana/sea.bmp";

// For example, {W1, L1, W2} from 1 checks W2, then W1, then L1, and gives 1.
INSTANTIATE_TEST_SUITE_P(
    Agent, LocalEntrySearch,
    ::testing::Values(Search{"NextLocalAfterWebEntries", {W1, W2, L1}, 0, 2},
                      Search{"WrapsAroundToTheStart", {L1, W1, W2}, 1, 0},
                      Search{"TheStartItselfComesLast", {W1, L1, W2}, 1, 1},
                      Search{"FirstLocalAfterTheStart", {L1, W1, L2, W2}, 1, 2},
                      Search{"StartOutsideTheListWalksFromZero", {W1, L1, L2}, -1, 1},
                      Search{"StartPastTheEndWalksFromZero", {L1, W1}, 7, 0},
                      Search{"WebEntriesOnly", {W1, W2, W1}, 0, -1},
                      Search{"DuplicateWebEntries", {W1, W1, W2, W1}, 3, -1},
                      Search{"DuplicateWebEntriesStartOutside", {W1, W1}, -1, -1}, Search{"EmptyList", {}, -1, -1},
                      Search{"EmptyListWithAStalePosition", {}, 4, -1},
                      Search{"AddressWithoutWwwCountsAsLocal", {W1, "http://10.0.0.1/c.jpg"}, 0, 1},
                      Search{"UpperCaseWwwCountsAsLocal", {W1, "http://WWW.SITE.EXAMPLE/d.jpg"}, 0, 1}),
    [](const ::testing::TestParamInfo<Search> &info) { return std::string(info.param.name); });

} // namespace

namespace {

TEST(LocalEntrySearchPosition, FirstEqualEntryIgnoringCase) {
    const std::vector<std::string> images = {"C:/Fotos/Mar.jpg", "/home/ana/sky.jpg", "c:/fotos/mar.jpg"};
    // Both index 0 and index 2 match the text when case is ignored, and the first of them wins.
    EXPECT_EQ(PositionOf(images, "c:/fotos/MAR.JPG"), 0);
    EXPECT_EQ(PositionOf(images, "/home/ana/sky.jpg"), 1);
    // A prefix of an entry does not count as a match.
    EXPECT_EQ(PositionOf(images, "/home/ana/sky.jp"), -1);
    EXPECT_EQ(PositionOf(images, ""), -1);
    EXPECT_EQ(PositionOf({}, "x"), -1);
}

} // namespace
