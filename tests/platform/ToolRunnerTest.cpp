/*
 * These tests check how ToolRunner runs an external program from a list of arguments. Run waits up
 * to a limit in milliseconds and returns a TToolResult with started, timedOut, exitCode, output
 * and Succeeded. Spawn starts the program without waiting and only reports whether it started. The
 * long-running cases use a shell that writes its own process id to a file. PidIn reads that id
 * back and Runs checks it against /proc, so a test can see whether the runner left the program
 * alive after the limit.
 */
#include "tests/support/Pictures.h"
#include "tests/support/TempDir.h"

#include "platform/desktop/ToolRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {

TEST(ToolRunner, ArgumentsReachTheProgramVerbatimWithoutAShell) {
    testing_support::TempDir dir;
    const std::string marker = dir.File("touched");
    // The text holds command substitution, backticks, a glob, a separator, a pipe and a redirect.
    // A shell reading it would create marker, while printf with "%s" only echoes it, so equal
    // output and no marker show that the arguments went straight to the program.
    const std::string hostile = "$(touch " + marker + "); `touch " + marker + "` * ; | >x";
    const TToolResult result = ToolRunner().Run({"printf", "%s", hostile}, 5000);
    ASSERT_TRUE(result.Succeeded());
    EXPECT_EQ(result.output, hostile);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(ToolRunner, ExitStatusIsReported) {
    // false exits with status 1, so the program started and did not time out, yet Succeeded is
    // still false.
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

// A program that writes its process id to pidFile, then sleeps ten minutes.
std::vector<std::string> LongSleeper(const std::string &pidFile) {
    // $$ is the shell's own id, and exec lets sleep take over that same process, so the id written
    // is the id of the program that keeps running.
    return {"sh", "-c", "echo $$ > '" + pidFile + "'; exec sleep 600"};
}

// The process id in pidFile once it is there; 0 after half a minute without.
int PidIn(const std::string &pidFile) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream in(pidFile);
        int pid = 0;
        // The file can exist but still be empty while the shell writes it; a failed read or a 0
        // keeps polling every 5 ms.
        if (in >> pid && pid > 0)
            return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

// The process runs (it exists and is no zombie), as /proc tells.
bool Runs(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // The command name in parentheses may itself hold spaces or ')', so the last ')' is used. In
    // "1234 (sleep) S 1", close is 11 and line[13] is the state letter 'S'.
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TEST(ToolRunner, ProgramRunningPastTheLimitIsKilled) {
    testing_support::TempDir dir;
    // The limit of 300 ms against a sleep of 600 s forces the timeout.
    const TToolResult result = ToolRunner().Run(LongSleeper(dir.File("pid")), 300);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.Succeeded());
    const int pid = PidIn(dir.File("pid"));
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(Runs(pid)) << "the program was left running";
}

TEST(ToolRunner, ProgramPastTheLimitIsAskedToEndFirst) {
    testing_support::TempDir dir;
    // The shell runs its TERM trap only after a foreground command ends, so sleep runs in the
    // background under wait, which returns on the signal. The trap writes "term" here and exits
    // with status 0.
    const std::string told = dir.File("told");
    // It notes the request to end, and ends.
    const TToolResult result = ToolRunner().Run(
        {"sh", "-c",
         "trap 'echo term > \"" + told + "\"; exit 0' TERM; echo $$ > '" + dir.File("pid") + "'; sleep 600 & wait"},
        300);
    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.Succeeded());
    // "term" in the file shows SIGTERM came before any harder kill. The trap's exit status of 0
    // still leaves timedOut set and Succeeded false.
    EXPECT_EQ(testing_support::ReadFileBytes(told), "term\n");
}

TEST(ToolRunner, ProgramThatIgnoresTheRequestToEndIsKilled) {
    testing_support::TempDir dir;
    // As pcmanfm --set-wallpaper without its desktop: it never returns and
    // ignores SIGTERM.
    const TToolResult result =
        ToolRunner().Run({"sh", "-c", "trap '' TERM; echo $$ > '" + dir.File("pid") + "'; exec sleep 600"}, 300);
    // An ignored signal stays ignored across exec, so sleep ignores SIGTERM too, and the process
    // ends only if the runner goes on to a harder signal.
    EXPECT_TRUE(result.timedOut);
    const int pid = PidIn(dir.File("pid"));
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(Runs(pid)) << "the program was left running";
}

TEST(ToolRunner, SpawnDoesNotWait) {
    testing_support::TempDir dir;
    ASSERT_TRUE(ToolRunner().Spawn(LongSleeper(dir.File("pid"))));
    // Spawn has returned while its program sleeps on.
    const int pid = PidIn(dir.File("pid"));
    ASSERT_GT(pid, 0);
    // The process is still alive after Spawn returned; the test then ends it itself with SIGKILL.
    EXPECT_TRUE(Runs(pid));
    ::kill(pid, SIGKILL);
}

} // namespace
