#pragma once
// The "drives" of the files frame. Linux has no drive letters: the list
// offers the root of the file system, the home folder and the mounted
// volumes a user keeps pictures on (disks, memory sticks, network shares).

#include <string>
#include <vector>

namespace platform {

struct TMountPoint {
    std::string Device;
    std::string Path;
    std::string Type;
};

// The mount table of this process (/proc/self/mounts).
std::vector<TMountPoint> ReadMountTable();

// "/", then home, then each volume of the table that a user would pick
// pictures from, in path order: a block device, a network file system or a
// volume mounted under /media, /run/media or /mnt; never the system's own
// parts (/boot, /usr, /var, ...), never the folders that hold home.
std::vector<std::string> SelectDriveRoots(const std::vector<TMountPoint> &mounts, const std::string &home);

// SelectDriveRoots of this machine.
std::vector<std::string> DriveRoots();

} // namespace platform
