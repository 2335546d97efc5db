/*
 * Splits the mask at its last "/" into a folder and a pattern, then lists the matching entries of
 * that folder. Each entry is checked with stat, so a symbolic link counts by the file it points
 * to.
 */
#include "platform/PlainFiles.h"

#include "platform/FileMask.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>

namespace platform {

std::vector<std::string> ListPlainFiles(const std::string &mask) {
    const auto slash = mask.rfind('/');
    // A mask ending in "/" leaves an empty pattern, which matches nothing.
    const std::string folder = slash == std::string::npos ? std::string("./") : mask.substr(0, slash + 1);
    const TFileMask pattern(slash == std::string::npos ? mask : mask.substr(slash + 1));
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        // The leading-dot test also skips "." and "..".
        if (name.empty() || name[0] == '.' || !pattern.Matches(name))
            continue;
        struct stat info {};
        if (::stat((folder + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode) || !(info.st_mode & S_IWUSR))
            continue;
        names.push_back(name);
    }
    // Sorted by byte value, not by letter case.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace platform
