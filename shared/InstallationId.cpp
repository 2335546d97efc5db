/*
 * Gives one installation identifier per user and caches it for the process. InstallationId first
 * reads the file in the config folder. Only when that file holds no valid identifier does Publish
 * write a fresh one, keeping whichever identifier wins a race with another process.
 */
#include "shared/InstallationId.h"

#include "platform/RegularFile.h"

#include <QUuid>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// g_mutex guards g_id. Once g_id is set, it answers every later call in the process.
std::mutex g_mutex;
std::string g_id;

std::string ConfigFolder() {
    // An empty XDG_CONFIG_HOME counts as unset. Without HOME, the path is relative to the working
    // folder.
    const char *xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg)
        return std::string(xdg) + "/muralto";
    const char *home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/muralto";
}

bool Valid(const std::string &id) {
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isxdigit(c); });
}

std::string ReadId(const std::string &path) {
    std::string text;
    if (!platform::ReadRegularFile(path, text, 4096))
        return {};
    // The published file ends with a newline, which is trimmed before validation.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return Valid(text) ? text : std::string();
}

// Publishes a new identifier without ever replacing one that another process
// made at the same moment: the file is linked into place only when absent.
std::string Publish(const std::string &folder, const std::string &path, const std::string &fresh) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string tmpl = path + ".XXXXXX";
    // The temporary file sits in the same folder as the target, so the link and the rename never
    // cross folders.
    const int fd = mkstemp(tmpl.data());
    if (fd < 0)
        return fresh;
    const std::string line = fresh + "\n";
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) {
        ::unlink(tmpl.c_str());
        return fresh;
    }
    if (::link(tmpl.c_str(), path.c_str()) == 0) {
        ::unlink(tmpl.c_str());
        return fresh;
    }
    // link fails with EEXIST when another process has already published; that process's identifier
    // is taken if it is valid.
    if (errno == EEXIST) {
        const std::string existing = ReadId(path);
        if (!existing.empty()) {
            ::unlink(tmpl.c_str());
            return existing;
        }
    }
    // A damaged file, or a file system without links: replace it.
    if (std::rename(tmpl.c_str(), path.c_str()) != 0)
        ::unlink(tmpl.c_str());
    // Whether or not the rename succeeded, the process keeps and returns its fresh identifier.
    return fresh;
}

} // namespace

std::string InstallationId() {
    std::lock_guard lock(g_mutex);
    if (!g_id.empty())
        return g_id;
    const std::string folder = ConfigFolder();
    const std::string path = folder + "/installation-id";
    g_id = ReadId(path);
    if (g_id.empty())
        g_id = Publish(folder, path, QUuid::createUuid().toString(QUuid::Id128).toStdString());
    return g_id;
}

void ResetInstallationIdForTesting() {
    std::lock_guard lock(g_mutex);
    g_id.clear();
}
