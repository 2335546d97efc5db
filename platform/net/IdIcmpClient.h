#pragma once
// ICMP echo ("ping") of the connection types local network and proxy.
//
// `TIdIcmpClient::Ping()` sends one echo request to `Host()` (a name is
// resolved first, IPv4 only) and takes the first related ICMP packet that
// arrives within `ReceiveTimeout()` ms (5000 by default), processing the main
// thread's events while it waits. The reply names its sender as dotted text;
// when nothing comes back in time the sender is "0.0.0.0". An echo reply, a
// destination-unreachable or a time-exceeded answer (from a router, carrying
// the router's address) is a reply; any other kind of packet raises
// EIdSocketError, as do a name that cannot be resolved (11001) and a socket
// that cannot be opened.
//
// The echo itself is a facility behind a seam: the Linux implementation uses a
// datagram ICMP socket and falls back to a raw socket where the system allows
// no datagram ones (never a shell command); tests may install another.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace platform {

enum class TReplyStatusType { rsEcho, rsTimeOut, rsErrorUnreachable, rsErrorTTLExceeded };

struct TReplyStatus {
    TReplyStatusType ReplyStatusType = TReplyStatusType::rsTimeOut;
    std::string FromIpAddress = "0.0.0.0";
    int MsRoundTripTime = 0;
};

// One echo to an address (dotted text, already resolved). A wait that sees
// cancel set ends at once as timed out.
class IcmpEcho {
public:
    virtual ~IcmpEcho() = default;
    virtual TReplyStatus Echo(const std::string &address, int timeoutMs, const std::atomic<bool> &cancel) = 0;
};

// The Linux echo.
std::unique_ptr<IcmpEcho> CreateIcmpEcho();
// Tests install a factory of their own; an empty one restores the Linux echo.
void SetIcmpEchoFactoryForTesting(std::function<std::unique_ptr<IcmpEcho>()> factory);

class TIdIcmpClient {
public:
    const std::string &Host() const { return m_host; }
    void SetHost(const std::string &host) { m_host = host; }
    int ReceiveTimeout() const { return m_receiveTimeout; }
    void SetReceiveTimeout(int ms) { m_receiveTimeout = ms; }

    // Sends one echo request and returns the reply (also kept in ReplyStatus).
    const TReplyStatus &Ping();
    const TReplyStatus &ReplyStatus() const { return m_reply; }
    // Ends the wait of a Ping under way (from a handler run by its event
    // processing): it returns as timed out.
    void Cancel() { m_cancel = true; }

private:
    std::string m_host;
    int m_receiveTimeout = 5000;
    TReplyStatus m_reply;
    std::atomic<bool> m_cancel{false};
};

} // namespace platform
