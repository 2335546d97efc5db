#pragma once
// The HTTP client of both programs (libcurl, multi interface), with the state
// and semantics the programs expect of their one client `HTTPc`:
//
//  * Target. `Get(url)` goes to the host and port of the URL (port 80 when it
//    names none). With `Request().ProxyServer` set, every request goes to that
//    proxy (port `Request().ProxyPort`) with the absolute URL in the request
//    line. `Host()`/`Port()` are the target of `Connect()` and of a URL that
//    starts with "/". A host written "name:port" carries its own port.
//  * Request fields (`Request()`): Accept, user agent, Connection, From,
//    Referer, credentials, extra headers. `Request().Clear()` is the reset
//    after a request: Accept "text/html, */*", the client's own user agent,
//    and the other header fields emptied, except From, Referer and the server
//    user name and password; the proxy fields stay until the next connection
//    set-up, which empties them with `Request().ResetAll()`.
//    A non-empty value is sent as its header; `Server` is never sent.
//  * Only http and https, also as redirect targets (`EIdUnknownProtocol`);
//    a CR, LF or other control character in the URL or in any header value
//    refuses the request (`EIdInvalidRequest`); the any-address "0.0.0.0"
//    (or "::") is never connected to, whatever name led to it
//    (`EIdSocketError` 10049).
//  * `Connect()` opens a connection to Host:Port (to the proxy when one is
//    set) and keeps the client connected; `Disconnect()` closes it. Called
//    while a transfer runs (from a handler entered through the event
//    processing of that transfer, e.g. a cancel button), `Disconnect()` makes
//    that transfer fail with `EIdClosedSocket` when control returns to it.
//  * Transfers block the caller but process the main thread's events at least
//    every kEventPumpIntervalMs, so windows stay alive and handlers can run.
//    A reply that comes in faster is taken in slices of at most
//    kTransferSliceBytes (whatever the receive buffer), with its work event
//    and the events processed between any two of them.
//    A second Get or Connect of the same client while one of its transfers is
//    suspended further down the stack raises `EIdClientBusy`.
//  * Work events of each transfer, on the calling thread (between slices
//    from within libcurl's hand-over of the data, where nothing is raised
//    through it: what a handler raises there ends the transfer and is raised
//    once libcurl has returned):
//    OnWorkBegin(expected size, 0 when unknown) once the final reply's headers
//    are in, OnWork(bytes so far) as the body arrives, OnWorkEnd (always after
//    a begin, also when the transfer then fails). `ResponseCode()` holds the
//    status of the reply from the begin on; -1 until a reply was read.
//  * A reply outside 200..299 raises `EIdProtocolReplyError` with the code
//    (its body is not delivered). Redirects are followed only with
//    `SetHandleRedirects(true)`; otherwise a 3xx is such an error.
//  * The body goes to the stream (written at its position) or the string only
//    when the transfer succeeded; a failed transfer leaves the stream as it
//    was. A body larger than `MaxDownloadSize()` fails with `EIdDownloadLimit`.
//  * Failures set the thread's last error (Windows numbering) and raise:
//    EIdSocketError(11001) host not found, (10061) refused, (10065)
//    unreachable, (10060) timed out, (10049) any-address; EIdConnClosedGracefully
//    when the server closed without a reply or before the announced end;
//    EIdClosedSocket after Disconnect; EIdProtocolReplyError for statuses.
//
// One client belongs to one thread; the programs use it on the main thread.
//
// Example:
//     platform::TIdHTTP http;
//     http.SetProtocolVersion(platform::TIdHTTPProtocolVersion::pv1_0);
//     http.Request().UserAgent = ConsoleUserAgent;
//     platform::TMemoryStream picture;
//     http.Get("http://example.org/a.jpg", picture); // raises on failure

#include "platform/MemoryStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class TWorkMode { wmRead, wmWrite };

// The most reply data a transfer takes in between two rounds of the main
// thread's events.
constexpr std::int64_t kTransferSliceBytes = 1024 * 1024;
enum class TIdHTTPProtocolVersion { pv1_0, pv1_1 };

// The user agent a reset request carries.
extern const char *const kIdDefaultUserAgent;
// The Accept value a reset request carries.
extern const char *const kIdDefaultAccept;

// The request settings. A plain record: every field is read when a request
// starts.
struct TIdHTTPRequest {
    std::string Accept = kIdDefaultAccept;
    std::string UserAgent = kIdDefaultUserAgent;
    std::string Connection;
    std::string From;
    std::string Referer;
    std::string Username; // server credentials (basic authentication)
    std::string Password;
    std::string ContentType;
    std::int64_t ContentLength = -1;
    std::string Location;
    std::string Server; // kept with the request, never sent
    std::string ProxyServer;
    int ProxyPort = 0;
    std::string ProxyUsername;
    std::string ProxyPassword;
    bool ProxyAuthentication = false;
    std::vector<std::pair<std::string, std::string>> ExtraHeaders;

    // The reset of the request fields after a request: see the header comment.
    // The proxy fields stay.
    void Clear();
    // Empties the proxy fields (no proxy, port 0, no proxy credentials).
    void ClearProxy();
    // The reset of a new connection set-up: Clear and ClearProxy.
    void ResetAll();
};

class TIdHTTP {
public:
    using WorkBeginEvent = std::function<void(TIdHTTP &sender, TWorkMode mode, std::int64_t countMax)>;
    using WorkEvent = std::function<void(TIdHTTP &sender, TWorkMode mode, std::int64_t count)>;
    using WorkEndEvent = std::function<void(TIdHTTP &sender, TWorkMode mode)>;

    TIdHTTP();
    ~TIdHTTP();
    TIdHTTP(const TIdHTTP &) = delete;
    TIdHTTP &operator=(const TIdHTTP &) = delete;

    const std::string &Host() const { return m_host; }
    void SetHost(const std::string &host) { m_host = host; }
    int Port() const { return m_port; }
    void SetPort(int port) { m_port = port; }

    TIdHTTPRequest &Request() { return m_request; }
    const TIdHTTPRequest &Request() const { return m_request; }

    // Size of each socket read (clamped by libcurl to 1 KiB .. 10 MiB).
    int RecvBufferSize() const { return m_recvBufferSize; }
    void SetRecvBufferSize(int size) { m_recvBufferSize = size; }
    // Block size of request bodies (the programs send none).
    int SendBufferSize() const { return m_sendBufferSize; }
    void SetSendBufferSize(int size) { m_sendBufferSize = size; }

    // A free number for the owner (the programs mark the counter request).
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    TIdHTTPProtocolVersion ProtocolVersion() const { return m_version; }
    void SetProtocolVersion(TIdHTTPProtocolVersion version) { m_version = version; }
    bool HandleRedirects() const { return m_handleRedirects; }
    void SetHandleRedirects(bool on) { m_handleRedirects = on; }
    int RedirectMaximum() const { return m_redirectMaximum; }
    void SetRedirectMaximum(int count) { m_redirectMaximum = count; }

    // Largest reply body accepted, in bytes.
    std::int64_t MaxDownloadSize() const { return m_maxDownloadSize; }
    void SetMaxDownloadSize(std::int64_t bytes) { m_maxDownloadSize = bytes; }
    // Time allowed to connect; 0 waits as long as the system does.
    int ConnectTimeout() const { return m_connectTimeoutMs; }
    void SetConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    // A transfer that receives nothing for this long fails (10060); 0 never.
    int ReadTimeout() const { return m_readTimeoutMs; }
    void SetReadTimeout(int ms) { m_readTimeoutMs = ms; }
    // The longest a whole transfer may take, however steadily data comes in;
    // a transfer that takes longer fails (10060). 0 sets no limit.
    int TransferTimeLimit() const { return m_transferTimeLimitMs; }
    void SetTransferTimeLimit(int ms) { m_transferTimeLimitMs = ms; }
    // A transfer that receives fewer than bytesPerSecond a second, on average,
    // for `seconds` fails (10060); while set it stands in for the read
    // timeout's watch. 0 sets no such limit.
    int LowSpeedLimit() const { return m_lowSpeedBytesPerSecond; }
    int LowSpeedTime() const { return m_lowSpeedSeconds; }
    void SetLowSpeedLimit(int bytesPerSecond, int seconds) {
        m_lowSpeedBytesPerSecond = bytesPerSecond;
        m_lowSpeedSeconds = seconds;
    }

    void SetOnWorkBegin(WorkBeginEvent handler) { m_onWorkBegin = std::move(handler); }
    void SetOnWork(WorkEvent handler) { m_onWork = std::move(handler); }
    void SetOnWorkEnd(WorkEndEvent handler) { m_onWorkEnd = std::move(handler); }

    // Opens a connection to Host:Port (or the proxy); raises on failure.
    void Connect();
    // Closes the connection; fails a transfer under way (see above). Never raises.
    void Disconnect() noexcept;
    // Connected since Connect, or a transfer is under way.
    bool Connected() const { return m_connected || m_transferDepth > 0; }
    // A transfer of this client is under way (possibly suspended below).
    bool Busy() const { return m_transferDepth > 0; }

    void Get(const std::string &url, TMemoryStream &dest);
    std::string Get(const std::string &url);

    // Status code of the last reply; -1 before one was read.
    int ResponseCode() const { return m_responseCode; }
    // Its status line, e.g. "HTTP/1.0 404 Not Found".
    const std::string &ResponseText() const { return m_responseText; }

private:
    struct Transfer;
    friend struct Transfer;

    std::vector<std::uint8_t> Perform(const std::string &url, bool connectOnly);
    std::string Absolute(const std::string &url) const;

    std::string m_host;
    int m_port = 80;
    TIdHTTPRequest m_request;
    int m_recvBufferSize = 32768;
    int m_sendBufferSize = 32768;
    int m_tag = 0;
    TIdHTTPProtocolVersion m_version = TIdHTTPProtocolVersion::pv1_1;
    bool m_handleRedirects = false;
    int m_redirectMaximum = 15;
    std::int64_t m_maxDownloadSize = 64 * 1024 * 1024;
    int m_connectTimeoutMs = 30000;
    int m_readTimeoutMs = 60000;
    int m_transferTimeLimitMs = 0;
    int m_lowSpeedBytesPerSecond = 0;
    int m_lowSpeedSeconds = 0;
    WorkBeginEvent m_onWorkBegin;
    WorkEvent m_onWork;
    WorkEndEvent m_onWorkEnd;

    // False once the client is destroyed: a transfer suspended below a
    // handler that destroyed it ends without touching it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_connected = false;
    int m_transferDepth = 0;
    // Bumped by Disconnect; a transfer fails when it changed under it.
    std::uint64_t m_disconnects = 0;
    int m_responseCode = -1;
    std::string m_responseText;
};

// Sets a transfer time limit (and, when given, a low-speed limit) on a client
// for as long as it lives, then restores the limits it found.
class TTransferTimeLimit {
public:
    TTransferTimeLimit(TIdHTTP &client, int ms, int lowSpeedBytesPerSecond = 0, int lowSpeedSeconds = 0)
        : m_client(client), m_previous(client.TransferTimeLimit()), m_previousLowSpeed(client.LowSpeedLimit()),
          m_previousLowSpeedTime(client.LowSpeedTime()) {
        client.SetTransferTimeLimit(ms);
        if (lowSpeedBytesPerSecond > 0 && lowSpeedSeconds > 0)
            client.SetLowSpeedLimit(lowSpeedBytesPerSecond, lowSpeedSeconds);
    }
    ~TTransferTimeLimit() {
        m_client.SetTransferTimeLimit(m_previous);
        m_client.SetLowSpeedLimit(m_previousLowSpeed, m_previousLowSpeedTime);
    }
    TTransferTimeLimit(const TTransferTimeLimit &) = delete;
    TTransferTimeLimit &operator=(const TTransferTimeLimit &) = delete;

private:
    TIdHTTP &m_client;
    int m_previous;
    int m_previousLowSpeed;
    int m_previousLowSpeedTime;
};

} // namespace platform
