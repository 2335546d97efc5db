#include "tests/support/TempDir.h"

#include "platform/desktop/ToolRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace platform;

namespace {

TEST(ToolRunner, ArgumentsReachTheProgramVerbatimWithoutAShell) {
    testing_support::TempDir dir;
    const std::string marker = dir.File("touched");
    const std::string hostile = "$(touch " + marker + "); `touch " + marker + "` * ; | >x";
    const TToolResult result = ToolRunner().Run({"printf", "%s", hostile}, 5000);
    ASSERT_TRUE(result.Succeeded());
    EXPECT_EQ(result.output, hostile);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(ToolRunner, ExitStatusIsReported) {
    const TToolResult result = ToolRunner().Run({"false"}, 5000);
    EXPECT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_FALSE(result.Succeeded());
}

TEST(ToolRunner, MissingProgramDoesNotStart) {
    const TToolResult result = ToolRunner().Run({"muralto-no-such-tool"}, 5000);
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_FALSE(ToolRunner().Spawn({"muralto-no-such-tool"}));
}

TEST(ToolRunner, ProgramRunningPastTheLimitIsKilled) {
    const auto start = std::chrono::steady_clock::now();
    const TToolResult result = ToolRunner().Run({"sleep", "30"}, 300);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.Succeeded());
    EXPECT_LT(took, std::chrono::seconds(5));
}

TEST(ToolRunner, SpawnDoesNotWait) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ToolRunner().Spawn({"sleep", "2"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

} // namespace
