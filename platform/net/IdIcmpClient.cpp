/*
 * Sends one ICMP echo to an IPv4 address and classifies the first answer that belongs to it. Ping
 * resolves the host to dotted text and refuses the any-address. It then gets an echo from
 * CreateIcmpEcho: a test factory's product if one is installed, else LinuxIcmpEcho. That echo
 * sends a checksummed request carrying a process-wide identifier and a fresh sequence number. It
 * then polls in slices no longer than the event pump interval, running ProcessPendingEvents
 * between slices so a handler can set the cancel flag. Matching packets become a TReplyStatus
 * through Classify.
 */
#include "platform/net/IdIcmpClient.h"

#include "platform/EventPump.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>

namespace platform {

namespace {

// The message puts the numeric code on its first line and the text on the second; the same code is
// stored in the exception.
[[noreturn]] void RaiseSocketError(int code, const std::string &text) {
    throw EIdSocketError(code, "Socket Error # " + std::to_string(code) + "\n" + text);
}

// errno is captured before anything else, because building the message can change it.
[[noreturn]] void RaiseErrno(const std::string &what) {
    const int err = errno;
    RaiseSocketError(LastErrorFromErrno(err), what + ": " + std::strerror(err));
}

// Sums big-endian 16-bit words, pads an odd last byte as the high byte, folds carries back until
// the sum fits 16 bits, then complements it; for example words 0xFFFF and 0x0002 sum to 0x10001,
// fold to 0x0002, and give 0xFFFD.
std::uint16_t Checksum(const std::uint8_t *data, std::size_t size) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (size % 2)
        sum += static_cast<std::uint32_t>(data[size - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::string Dotted(const in_addr &address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// Closes the descriptor on scope exit, so every throw after the socket is opened still releases
// it; a negative descriptor is left alone.
class Socket {
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

class LinuxIcmpEcho : public IcmpEcho {
public:
    TReplyStatus Echo(const std::string &address, int timeoutMs, const std::atomic<bool> &cancel) override {
        in_addr destination{};
        if (inet_pton(AF_INET, address.c_str(), &destination) != 1)
            RaiseSocketError(WSAHOST_NOT_FOUND_CODE, "Invalid address " + address);

        // A datagram ICMP socket needs no privilege where the system allows
        // it (ping_group_range); a raw socket is the fallback.
        bool raw = false;
        // Non-blocking, so a read after poll never holds the loop beyond its slice.
        int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EPROTONOSUPPORT)) {
            fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_ICMP);
            raw = true;
        }
        if (fd < 0)
            RaiseErrno("Cannot open an ICMP socket");
        Socket socket(fd);
        // IP_RECVERR routes ICMP errors about this socket's datagrams to its error queue, which
        // ReadDatagram reads when poll reports POLLERR.
        if (!raw) {
            const int on = 1;
            ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
        }

        // Shared by every echo in the process and incremented atomically, so concurrent pings get
        // distinct sequence numbers; it wraps after 65535.
        static std::atomic<std::uint16_t> sequence{0};
        const std::uint16_t seq = ++sequence;
        const std::uint16_t id = identifier();

        // An 8-byte ICMP header (type, code, checksum, identifier, sequence, big-endian) and 32
        // filler bytes; the checksum field is still zero while the sum is computed.
        std::uint8_t packet[8 + 32] = {};
        packet[0] = ICMP_ECHO;
        packet[4] = static_cast<std::uint8_t>(id >> 8);
        packet[5] = static_cast<std::uint8_t>(id);
        packet[6] = static_cast<std::uint8_t>(seq >> 8);
        packet[7] = static_cast<std::uint8_t>(seq);
        for (std::size_t i = 8; i < sizeof packet; ++i)
            packet[i] = static_cast<std::uint8_t>('a' + (i - 8) % 23);
        const std::uint16_t sum = Checksum(packet, sizeof packet);
        packet[2] = static_cast<std::uint8_t>(sum >> 8);
        packet[3] = static_cast<std::uint8_t>(sum);

        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr = destination;
        // Timing starts before the send, so the round trip includes the sendto call.
        const auto start = std::chrono::steady_clock::now();
        if (::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr *>(&to), sizeof to) < 0)
            RaiseErrno("Cannot send the echo request");

        const auto deadline = start + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto now = std::chrono::steady_clock::now();
            // Checked before each poll, so a cancel set by an event handler ends the wait within
            // one slice and returns a default, timed-out reply.
            if (now >= deadline || cancel)
                return {};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
            pollfd p{fd, POLLIN, 0};
            // Each poll waits at most the pump interval, so pending events keep being processed
            // during a long timeout.
            const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kEventPumpIntervalMs)));
            if (ready > 0) {
                TReplyStatus reply;
                const bool got =
                    raw ? ReadRaw(fd, seq, reply) : ReadDatagram(fd, seq, (p.revents & POLLERR) != 0, reply);
                // A packet that is not for this echo is dropped and the loop keeps waiting until
                // the deadline.
                if (got) {
                    reply.MsRoundTripTime = static_cast<int>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                            .count());
                    return reply;
                }
            }
            ProcessPendingEvents();
        }
    }

private:
    // An echo request type also counts as an echo; any other type throws out of Echo and Ping.
    static TReplyStatus Classify(int type, const std::string &from) {
        TReplyStatus reply;
        reply.FromIpAddress = from;
        switch (type) {
        case ICMP_ECHOREPLY:
        case ICMP_ECHO: reply.ReplyStatusType = TReplyStatusType::rsEcho; break;
        case ICMP_DEST_UNREACH: reply.ReplyStatusType = TReplyStatusType::rsErrorUnreachable; break;
        case ICMP_TIME_EXCEEDED: reply.ReplyStatusType = TReplyStatusType::rsErrorTTLExceeded; break;
        default: throw EIdException("Unexpected ICMP reply of type " + std::to_string(type));
        }
        return reply;
    }

    static std::uint16_t Word(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

    // A datagram socket sees only replies to its own echo (the kernel matches
    // the identifier); errors from routers arrive on the error queue.
    static bool ReadDatagram(int fd, std::uint16_t seq, bool error, TReplyStatus &reply) {
        if (error) {
            std::uint8_t data[256];
            char control[512];
            iovec iov{data, sizeof data};
            msghdr msg{};
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            // The control payload is a sock_extended_err followed by the address of the node that
            // sent the ICMP error; the first ICMP-origin entry becomes the reply, and if none is
            // found the ordinary receive below is tried.
            if (::recvmsg(fd, &msg, MSG_ERRQUEUE) >= 0) {
                for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
                    if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
                        continue;
                    sock_extended_err err{};
                    std::memcpy(&err, CMSG_DATA(c), sizeof err);
                    if (err.ee_origin != SO_EE_ORIGIN_ICMP)
                        continue;
                    sockaddr_in offender{};
                    std::memcpy(&offender, reinterpret_cast<const std::uint8_t *>(CMSG_DATA(c)) + sizeof err,
                                sizeof offender);
                    reply = Classify(err.ee_type, Dotted(offender.sin_addr));
                    return true;
                }
            }
        }
        std::uint8_t buffer[1500];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        // A failed read (n is -1) and a packet shorter than the 8-byte ICMP header are both
        // rejected here; only the sequence is compared.
        const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &len);
        if (n < 8 || Word(buffer + 6) != seq)
            return false;
        reply = Classify(buffer[0], Dotted(from.sin_addr));
        return true;
    }

    // A raw socket sees every ICMP packet of the machine: only the reply to
    // this echo, or an error that quotes it, counts.
    static bool ReadRaw(int fd, std::uint16_t seq, TReplyStatus &reply) {
        std::uint8_t buffer[1500];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &len);
        // Raw reads include the IP header, and 20 bytes is its minimum length.
        if (n < 20)
            return false;
        // Header length comes from the low nibble in 32-bit words: 0x45 gives 5 * 4 = 20, so the
        // ICMP header starts at byte 20.
        const std::size_t ihl = static_cast<std::size_t>(buffer[0] & 0x0f) * 4;
        if (static_cast<std::size_t>(n) < ihl + 8)
            return false;
        const std::uint8_t *icmp = buffer + ihl;
        const std::uint8_t type = icmp[0];
        if (type == ICMP_ECHOREPLY || type == ICMP_ECHO) {
            // Our own request seen on the loopback is not the answer.
            if (type == ICMP_ECHO || Word(icmp + 4) != identifier() || Word(icmp + 6) != seq)
                return false;
        } else {
            // An error quotes the IP header and the first 8 bytes of our echo.
            const std::uint8_t *quoted = icmp + 8;
            // Enough bytes for a minimal quoted IP header must be present before its length field
            // is read; the next check then requires the full quoted header plus the echo's first 8
            // bytes.
            if (static_cast<std::size_t>(n) < ihl + 8 + 20)
                return false;
            const std::size_t qihl = static_cast<std::size_t>(quoted[0] & 0x0f) * 4;
            if (static_cast<std::size_t>(n) < ihl + 8 + qihl + 8)
                return false;
            const std::uint8_t *echo = quoted + qihl;
            if (echo[0] != ICMP_ECHO || Word(echo + 4) != identifier() || Word(echo + 6) != seq)
                return false;
        }
        reply = Classify(type, Dotted(from.sin_addr));
        return true;
    }

    static std::uint16_t identifier();
};

// Drawn once per process from random_device; call_once makes concurrent first callers all see the
// same value.
std::uint16_t g_identifier = 0;
std::once_flag g_identifierOnce;

std::uint16_t LinuxIcmpEcho::identifier() {
    std::call_once(g_identifierOnce, [] { g_identifier = static_cast<std::uint16_t>(std::random_device{}()); });
    return g_identifier;
}

std::mutex g_factoryMutex;
std::function<std::unique_ptr<IcmpEcho>()> g_factory;

} // namespace

// The factory mutex stays held while the test factory runs.
std::unique_ptr<IcmpEcho> CreateIcmpEcho() {
    {
        std::lock_guard lock(g_factoryMutex);
        if (g_factory)
            return g_factory();
    }
    return std::make_unique<LinuxIcmpEcho>();
}

void SetIcmpEchoFactoryForTesting(std::function<std::unique_ptr<IcmpEcho>()> factory) {
    std::lock_guard lock(g_factoryMutex);
    g_factory = std::move(factory);
}

// The previous reply and the cancel flag are cleared first, so a Cancel made before this call has
// no effect and a resolution failure leaves a default reply behind.
const TReplyStatus &TIdIcmpClient::Ping() {
    m_reply = {};
    m_cancel = false;
    in_addr address{};
    std::string dotted;
    if (inet_pton(AF_INET, m_host.c_str(), &address) == 1) {
        dotted = Dotted(address);
    } else {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        addrinfo *found = nullptr;
        // An empty host is refused without a lookup; only the first IPv4 result is used.
        if (m_host.empty() || ::getaddrinfo(m_host.c_str(), nullptr, &hints, &found) != 0 || !found)
            RaiseSocketError(WSAHOST_NOT_FOUND_CODE, "Host not found: " + m_host);
        dotted = Dotted(reinterpret_cast<sockaddr_in *>(found->ai_addr)->sin_addr);
        freeaddrinfo(found);
    }
    // The any-address is never a target: where a timed-out echo reads
    // "0.0.0.0", an echo to it would pass for its own answer.
    if (dotted == "0.0.0.0")
        RaiseSocketError(WSAEADDRNOTAVAIL_CODE, "Cannot assign requested address.");
    // The echo object lives only for this call; the cancel flag is passed by reference so a Cancel
    // made during event processing reaches the wait.
    m_reply = CreateIcmpEcho()->Echo(dotted, m_receiveTimeout, m_cancel);
    return m_reply;
}

} // namespace platform
