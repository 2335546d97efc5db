#include "AtomicFile.h"

#include "Exceptions.h"
#include "LastError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kBufferSize = 1 << 18;

[[noreturn]] void RaiseCreateError(const std::string &path, int err) {
    throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(err), LastErrorFromErrno(err));
}

} // namespace

TAtomicFileWriter::TAtomicFileWriter(std::string path) : m_path(std::move(path)), m_temp(m_path + ".XXXXXX") {
    m_fd = mkstemp(m_temp.data());
    if (m_fd < 0)
        RaiseCreateError(m_path, errno);
    // mkstemp creates 0600; a saved file keeps the mode of the file it
    // replaces, or gets the usual one.
    struct stat old {};
    fchmod(m_fd, ::stat(m_path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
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
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(m_temp.c_str());
        RaiseCreateError(m_path, err);
    }
    if (std::rename(m_temp.c_str(), m_path.c_str()) != 0) {
        const int err = errno;
        ::unlink(m_temp.c_str());
        RaiseCreateError(m_path, err);
    }
}

void WriteFileAtomically(const std::string &path, std::string_view bytes) {
    TAtomicFileWriter writer(path);
    writer.Write(bytes.data(), bytes.size());
    writer.Commit();
}

} // namespace platform
