#include "tests/support/FolderReadWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

namespace testing_support {

FolderReadWatch::FolderReadWatch(const std::string &folder) {
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0)
        m_watch = inotify_add_watch(m_fd, folder.c_str(), IN_ACCESS);
}

FolderReadWatch::~FolderReadWatch() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderReadWatch::WasRead(const std::string &name) {
    // The kernel queues an event at every read; the queue is drained here.
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t n = m_fd >= 0 ? ::read(m_fd, buffer, sizeof buffer) : -1;
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if ((event->mask & IN_ACCESS) && event->len > 0)
                m_read.insert(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return m_read.count(name) > 0;
}

} // namespace testing_support
