/*
 * Reads this process's mount table and picks the folders offered as drives. ReadMountTable keeps
 * the device, path and type of each line and undoes the octal escapes. SelectDriveRoots then
 * filters and orders the mounts by path, and DriveRoots joins the two for the live table and home
 * folder.
 */
#include "platform/Drives.h"

#include <QDir>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// The mount table writes blanks, tabs, newlines and backslashes as octal escapes.
std::string Unescape(const std::string &field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Only a backslash with three octal digits after it is decoded, as "\040" becomes
        // character 32, a blank. Any other backslash is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + long(i) + 1, field.begin() + long(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

bool StartsWithFolder(const std::string &path, const std::string &folder) {
    // The "/" added to folder keeps "/usr" from matching "/usrdata".
    return path == folder || path.starts_with(folder + "/");
}

bool IsSystemFolder(const std::string &path) {
    static const char *const system[] = {"/boot", "/efi", "/usr", "/var", "/opt",  "/srv", "/tmp", "/snap", "/nix",
                                         "/proc", "/sys", "/dev", "/etc", "/root", "/lib", "/bin", "/sbin"};
    for (const char *folder : system)
        if (StartsWithFolder(path, folder))
            return true;
    // /run is a system folder except for /run/media, where desktops mount removable volumes.
    return StartsWithFolder(path, "/run") && !StartsWithFolder(path, "/run/media");
}

bool IsUserVolume(const TMountPoint &m) {
    if (StartsWithFolder(m.Path, "/media") || StartsWithFolder(m.Path, "/run/media") ||
        StartsWithFolder(m.Path, "/mnt"))
        return true;
    static const char *const network[] = {"nfs", "nfs4", "cifs", "smb3", "sshfs", "fuse.sshfs"};
    if (std::find(std::begin(network), std::end(network), m.Type) != std::end(network))
        return true;
    // A real block device counts as a user volume, but loop devices do not.
    return m.Device.starts_with("/dev/") && !m.Device.starts_with("/dev/loop");
}

} // namespace

std::vector<TMountPoint> ReadMountTable() {
    std::vector<TMountPoint> mounts;
    std::ifstream in("/proc/self/mounts");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        TMountPoint m;
        // Lines with fewer than three fields are skipped.
        if (fields >> m.Device >> m.Path >> m.Type) {
            m.Device = Unescape(m.Device);
            m.Path = Unescape(m.Path);
            mounts.push_back(std::move(m));
        }
    }
    return mounts;
}

std::vector<std::string> SelectDriveRoots(const std::vector<TMountPoint> &mounts, const std::string &home) {
    std::vector<std::string> roots{"/"};
    if (!home.empty() && home != "/")
        roots.push_back(home);
    std::vector<std::string> volumes;
    for (const TMountPoint &m : mounts) {
        // StartsWithFolder(home, m.Path) drops /home when home is /home/ana, and also drops home
        // itself, which is already listed.
        if (m.Path.empty() || m.Path == "/" || IsSystemFolder(m.Path) || StartsWithFolder(home, m.Path) ||
            !IsUserVolume(m))
            continue;
        // A path mounted more than once is listed once.
        if (std::find(volumes.begin(), volumes.end(), m.Path) == volumes.end())
            volumes.push_back(m.Path);
    }
    std::sort(volumes.begin(), volumes.end());
    roots.insert(roots.end(), volumes.begin(), volumes.end());
    return roots;
}

std::vector<std::string> DriveRoots() { return SelectDriveRoots(ReadMountTable(), QDir::homePath().toStdString()); }

} // namespace platform
