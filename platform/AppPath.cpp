/*
 * Finds the running program's file through the /proc/self/exe link, and its folder from that; a
 * folder set by tests, guarded by a mutex, wins.
 */
#include "platform/AppPath.h"

#include <mutex>
#include <unistd.h>

namespace platform {

namespace {
std::mutex g_mutex;
std::string g_override;
} // namespace

std::string ProgramFile() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    // A failed readlink gives an empty path, for which ProgramFolder returns "./".
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

std::string ProgramFolder() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_override.empty())
            return g_override;
    }
    const std::string file = ProgramFile();
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? std::string("./") : file.substr(0, slash + 1);
}

void SetProgramFolderForTesting(const std::string &folder) {
    std::lock_guard lock(g_mutex);
    g_override = folder;
    // The added separator matches ProgramFolder's own result; an empty folder clears the override.
    if (!g_override.empty() && g_override.back() != '/')
        g_override += '/';
}

} // namespace platform
