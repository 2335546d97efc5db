#pragma once
// Runs external programs: always with an argument list (never through a
// shell), with a time limit, and behind a seam so tests record what would run.

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct TToolResult {
    bool started = false;  // the program could be started
    bool timedOut = false; // killed at the time limit
    int exitCode = -1;     // exit status when it ended by itself
    std::string output;    // what it wrote to standard output (at most 1 MB)

    bool Succeeded() const { return started && !timedOut && exitCode == 0; }
};

class IToolRunner {
public:
    virtual ~IToolRunner() = default;
    // Runs args[0] (looked up in PATH) with the other items as its arguments and
    // waits for it, up to timeoutMs; a program that runs longer is asked to
    // end (SIGTERM), and killed (SIGKILL) when it does not end at once.
    virtual TToolResult Run(const std::vector<std::string> &args, int timeoutMs) = 0;
    // Starts a program and does not wait for it (an opener may run for as long
    // as the browser it starts). Returns whether it could be started.
    virtual bool Spawn(const std::vector<std::string> &args) = 0;
};

// The runner in use: real processes unless a test installed another.
IToolRunner &ToolRunner();
// Installs a runner; returns the one it replaces (null for the built-in one).
std::shared_ptr<IToolRunner> SetToolRunner(std::shared_ptr<IToolRunner> runner);

} // namespace platform
