/*
 * Checks RandomInt. Draws lie from 0 to range minus one, and a range of one or less gives 0. Draws
 * made in quick succession differ. A scripted source installed for testing sees the range asked
 * for, has its results clamped into that range, and is removed again by passing nullptr.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace platform;

TEST(Random, DrawsStayInRangeAndReachBothEnds) {
    std::set<int> seen;
    // 2000 draws over five values make it very unlikely that a reachable value never turns up.
    for (int i = 0; i < 2000; ++i) {
        const int draw = RandomInt(5);
        ASSERT_GE(draw, 0);
        ASSERT_LE(draw, 4);
        seen.insert(draw);
    }
    EXPECT_EQ(seen.size(), 5u) << "the last value of the range is drawn too";
    EXPECT_EQ(RandomInt(1), 0);
    EXPECT_EQ(RandomInt(0), 0);
    EXPECT_EQ(RandomInt(-3), 0);
}

TEST(Random, DrawsInQuickSuccessionDiffer) {
    // A generator seeded again from the clock at each call gives the same
    // draw for every call within one tick.
    std::set<int> seen;
    for (int i = 0; i < 20; ++i)
        seen.insert(RandomInt(1000000));
    EXPECT_GT(seen.size(), 10u);
}

TEST(Random, ScriptedSourceIsClampedIntoTheRange) {
    std::vector<int> ranges;
    const int script[] = {2, 7, -1};
    int next = 0;
    SetRandomSourceForTesting([&](int range) {
        ranges.push_back(range);
        return script[next++];
    });
    EXPECT_EQ(RandomInt(3), 2);
    // The script's 7 is clamped down to 2, the last value of range 3, and the -1 after it is
    // clamped up to 0.
    EXPECT_EQ(RandomInt(3), 2);
    EXPECT_EQ(RandomInt(3), 0);
    EXPECT_EQ(ranges, (std::vector<int>{3, 3, 3}));
    SetRandomSourceForTesting(nullptr);
    EXPECT_LT(RandomInt(3), 3);
}
