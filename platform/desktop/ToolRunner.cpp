#include "platform/desktop/ToolRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace platform {

namespace {

constexpr std::size_t kMaxOutput = 1 << 20;
// How long a program asked to end at its limit has before it is killed.
constexpr int kEndGraceMs = 500;

class ProcessRunner : public IToolRunner {
public:
    TToolResult Run(const std::vector<std::string> &args, int timeoutMs) override;
    bool Spawn(const std::vector<std::string> &args) override;
};

std::vector<char *> Argv(const std::vector<std::string> &args) {
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Starts the program in a process group of its own, standard input and error
// on /dev/null, standard output on outFd (or /dev/null when it is -1).
pid_t Start(const std::vector<std::string> &args, int outFd) {
    if (args.empty() || args[0].empty())
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char *> argv = Argv(args);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

// Ends a program that ran past its limit, and whatever it started in its
// group: asked to end first, then killed when it is still there a moment
// later (some tools ignore the request to end).
void Stop(pid_t pid, int &status) {
    ::kill(-pid, SIGTERM);
    ::kill(pid, SIGTERM);
    const auto grace = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndGraceMs);
    while (std::chrono::steady_clock::now() < grace) {
        // Ended, but not reaped yet: its group's id is still its own.
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // What is left of it and of its group (its children may outlive it).
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

TToolResult ProcessRunner::Run(const std::vector<std::string> &args, int timeoutMs) {
    TToolResult result;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    const pid_t pid = Start(args, pipeFds[1]);
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return result;
    }
    result.started = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool open = true;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            Stop(pid, status);
            result.timedOut = true;
            break;
        }
        if (open) {
            pollfd p{pipeFds[0], POLLIN, 0};
            const int wait = static_cast<int>(std::min<long long>(left.count(), 50));
            if (::poll(&p, 1, wait) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
                if (n > 0 && result.output.size() < kMaxOutput)
                    result.output.append(buffer, static_cast<std::size_t>(n));
                else if (n == 0)
                    open = false;
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // What the program wrote just before it ended.
    if (open && !result.timedOut) {
        ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 && result.output.size() < kMaxOutput)
            result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    if (!result.timedOut && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

bool ProcessRunner::Spawn(const std::vector<std::string> &args) {
    const pid_t pid = Start(args, -1);
    if (pid < 0)
        return false;
    // Reaps the program whenever it ends, so it never lingers as a zombie.
    std::thread([pid] {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }).detach();
    return true;
}

std::mutex g_mutex;
std::shared_ptr<IToolRunner> g_runner;

} // namespace

IToolRunner &ToolRunner() {
    std::lock_guard lock(g_mutex);
    if (!g_runner)
        g_runner = std::make_shared<ProcessRunner>();
    return *g_runner;
}

std::shared_ptr<IToolRunner> SetToolRunner(std::shared_ptr<IToolRunner> runner) {
    std::lock_guard lock(g_mutex);
    std::shared_ptr<IToolRunner> previous = std::move(g_runner);
    g_runner = std::move(runner);
    return previous;
}

} // namespace platform
