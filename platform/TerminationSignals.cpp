#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

// The pipe's writing end for the handler; -1 while no object is alive.
std::atomic<int> g_signalPipe{-1};

extern "C" void OnTerminationSignal(int signal) {
    // Only async-signal-safe calls here.
    const int saved = errno;
    const int fd = g_signalPipe.load();
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t n = write(fd, &number, 1);
    }
    errno = saved;
}

} // namespace

TTerminationSignals::TTerminationSignals(Handler onSignal) : m_onSignal(std::move(onSignal)) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    m_read = fds[0];
    m_write = fds[1];
    g_signalPipe = m_write;
    m_notifier = std::make_unique<QSocketNotifier>(m_read, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { Deliver(); });

    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls resume: the program's waits are not broken by
    // the signal, only by what its handler then does.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Handled); ++i)
        sigaction(Handled[i], &action, &m_previous[i]);
}

TTerminationSignals::~TTerminationSignals() {
    for (std::size_t i = 0; i < std::size(Handled); ++i)
        sigaction(Handled[i], &m_previous[i], nullptr);
    g_signalPipe = -1;
    m_notifier.reset();
    close(m_read);
    close(m_write);
}

void TTerminationSignals::Deliver() {
    unsigned char number = 0;
    // Several signals may be waiting; each reaches the handler, which ends
    // the program at most once.
    while (read(m_read, &number, 1) == 1)
        if (m_onSignal)
            m_onSignal(number);
}

} // namespace platform
