/*
 * Opens a path without blocking and accepts only a regular file, then reads it whole in 64 KiB
 * chunks up to a size limit. The errors go out through errno and are turned into texts and
 * EFOpenError numbers.
 */
#include "platform/RegularFile.h"

#include "platform/Exceptions.h"
#include "platform/LastError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int OpenRegularFile(const std::string &path) noexcept {
    // Non-blocking, so that opening a FIFO without a writer returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    // The type is taken from the descriptor that was opened, not from the path again.
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        const int err = known ? ENOTREGULAR : errno;
        ::close(fd);
        // errno is restored because close may change it.
        errno = err;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    // Reads on the regular file then block normally.
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool ReadRegularFile(const std::string &path, std::string &bytes, std::size_t maxSize) {
    // On failure, bytes keeps what was read so far.
    bytes.clear();
    const int fd = OpenRegularFile(path);
    if (fd < 0)
        return false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A read interrupted by a signal is simply repeated.
            if (errno == EINTR)
                continue;
            const int err = errno;
            ::close(fd);
            errno = err;
            return false;
        }
        if (n == 0)
            break;
        // With maxSize 100000, the second chunk of 65536 bytes would make 131072, so the read
        // fails before appending it.
        if (bytes.size() + static_cast<std::size_t>(n) > maxSize) {
            ::close(fd);
            errno = EFBIG;
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

std::string FileErrorText(int err) { return err == ENOTREGULAR ? "Not a regular file" : std::strerror(err); }

EFOpenError FileOpenError(const std::string &path, int err) {
    // ENOENT, for example, carries number 2.
    return EFOpenError("Cannot open file \"" + path + "\". " + FileErrorText(err), LastErrorFromErrno(err));
}

} // namespace platform
