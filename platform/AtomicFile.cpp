#include "platform/AtomicFile.h"

#include "platform/Exceptions.h"
#include "platform/LastError.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kBufferSize = 1 << 18;

[[noreturn]] void RaiseCreateError(const std::string &path, int err) {
    throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(err), LastErrorFromErrno(err));
}

} // namespace

std::string SaveTarget(const std::string &path) {
    std::string current = path;
    // A chain of links ends at the file that is really saved; a loop or a
    // chain too long is left to the rename to report.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0 || static_cast<std::size_t>(n) >= target.size())
            return current;
        target.resize(static_cast<std::size_t>(n));
        if (!target.empty() && target[0] != '/') {
            const std::size_t slash = current.rfind('/');
            target = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
        }
        current = target;
    }
    return current;
}

namespace {

// The mark in the name of every temporary file a save makes: the saved file's
// name, this mark and six characters from the alphabet mkstemp uses. No name a
// user gives a copy of the file ("wallpaper.bmp.backup", ".bak", ".old",
// ".123456") carries it, so the clean-up never takes such a file for ours.
constexpr std::string_view kTemporaryMark = ".~muralto-";
constexpr std::size_t kUniqueChars = 6;

std::string TemporaryTemplate(const std::string &path) {
    return path + std::string(kTemporaryMark) + std::string(kUniqueChars, 'X');
}

bool IsTemporaryOf(const std::string &entry, const std::string &name) {
    if (entry.size() != name.size() + kTemporaryMark.size() + kUniqueChars ||
        entry.compare(0, name.size(), name) != 0 ||
        entry.compare(name.size(), kTemporaryMark.size(), kTemporaryMark) != 0)
        return false;
    return std::all_of(entry.end() - static_cast<std::ptrdiff_t>(kUniqueChars), entry.end(),
                       [](unsigned char c) { return std::isalnum(c) != 0; });
}

// How often a writer makes a new temporary file when a clean-up took the one it made.
constexpr int kCreateAttempts = 100;

// The open file still has this name (a clean-up did not remove it).
bool StillNamed(int fd, const std::string &name) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(name.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

TAtomicFileWriter::TAtomicFileWriter(std::string path) : m_path(SaveTarget(path)), m_temp(TemporaryTemplate(m_path)) {
    // A file that its owner made read-only is never replaced.
    struct stat old {};
    const bool exists = ::stat(m_path.c_str(), &old) == 0;
    if (exists && S_ISREG(old.st_mode) && (old.st_mode & S_IWUSR) == 0)
        RaiseCreateError(path, EACCES);
    // The lock, held while the file is written, tells the clean-up of another
    // program's start that the temporary file is in use. Between its creation
    // and the lock a clean-up may take it for a leftover: a file that lost its
    // name, or whose lock the clean-up holds, is given up for a new one.
    for (int attempt = 0;; ++attempt) {
        m_temp = TemporaryTemplate(m_path);
        m_fd = mkstemp(m_temp.data());
        if (m_fd < 0)
            RaiseCreateError(path, errno);
        // A folder without locks (flock fails otherwise) has no clean-up to fear.
        const bool locked = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        const bool named = StillNamed(m_fd, m_temp);
        if (locked && named)
            break;
        ::close(m_fd);
        if (named)
            ::unlink(m_temp.c_str());
        m_fd = -1;
        if (attempt == kCreateAttempts)
            RaiseCreateError(path, EBUSY);
    }
    // mkstemp creates 0600; a saved file keeps the mode of the file it
    // replaces, or gets the usual one.
    fchmod(m_fd, exists ? (old.st_mode & 07777) : 0644);
    m_buffer.reserve(kBufferSize);
}

TAtomicFileWriter::~TAtomicFileWriter() {
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temp.c_str());
    }
}

void TAtomicFileWriter::Fail(int err) {
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_temp.c_str());
        m_fd = -1;
    }
    RaiseCreateError(m_path, err);
}

void TAtomicFileWriter::Flush() {
    std::size_t done = 0;
    while (done < m_buffer.size()) {
        const ssize_t n = ::write(m_fd, m_buffer.data() + done, m_buffer.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    m_buffer.clear();
}

void TAtomicFileWriter::Write(const void *data, std::size_t count) {
    if (m_fd < 0)
        RaiseCreateError(m_path, EBADF);
    const char *bytes = static_cast<const char *>(data);
    while (count > 0) {
        const std::size_t n = std::min(count, kBufferSize - m_buffer.size());
        m_buffer.append(bytes, n);
        bytes += n;
        count -= n;
        if (m_buffer.size() == kBufferSize)
            Flush();
    }
}

void TAtomicFileWriter::Commit() {
    if (m_fd < 0)
        RaiseCreateError(m_path, EBADF);
    Flush();
    if (::fsync(m_fd) != 0)
        Fail(errno);
    // Renamed while still locked: an unlocked temporary file is a leftover to
    // the clean-up. Once synced, the bytes are on the disk whatever close says.
    if (std::rename(m_temp.c_str(), m_path.c_str()) != 0)
        Fail(errno);
    ::close(m_fd);
    m_fd = -1;
}

void WriteFileAtomically(const std::string &path, std::string_view bytes) {
    TAtomicFileWriter writer(path);
    writer.Write(bytes.data(), bytes.size());
    writer.Commit();
}

int RemoveLeftoverTemporaries(const std::vector<std::string> &files) {
    int removed = 0;
    for (const std::string &file : files) {
        if (file.empty())
            continue;
        const std::string target = SaveTarget(file);
        const std::size_t slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        DIR *dir = ::opendir(folder.c_str());
        if (!dir)
            continue;
        std::vector<std::string> candidates;
        while (const dirent *entry = ::readdir(dir))
            if (IsTemporaryOf(entry->d_name, name))
                candidates.push_back(folder + "/" + entry->d_name);
        ::closedir(dir);
        for (const std::string &candidate : candidates) {
            const int fd = ::open(candidate.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0)
                continue;
            struct stat st {};
            const bool leftover = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                                  ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (leftover && ::unlink(candidate.c_str()) == 0)
                ++removed;
            ::close(fd);
        }
    }
    return removed;
}

} // namespace platform
