#pragma once
// Notes which files of a folder are read while the object lives (inotify), so
// a test can tell whether the program read a file back that it has just
// written.

#include <set>
#include <string>

namespace testing_support {

class FolderReadWatch {
public:
    explicit FolderReadWatch(const std::string &folder);
    ~FolderReadWatch();
    FolderReadWatch(const FolderReadWatch &) = delete;
    FolderReadWatch &operator=(const FolderReadWatch &) = delete;

    bool Watching() const { return m_watch >= 0; }
    // Whether bytes of the file of that name were read since the watch began.
    bool WasRead(const std::string &name);

private:
    int m_fd = -1;
    int m_watch = -1;
    std::set<std::string> m_read;
};

} // namespace testing_support
