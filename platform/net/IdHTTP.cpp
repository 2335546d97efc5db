/*
 * An HTTP client built on libcurl's multi interface. Get and Connect build a URL and hand it to
 * Perform, which checks every outgoing value and sets up one Transfer. Perform then loops over
 * curl_multi_perform and curl_multi_poll, processing the main thread's events between rounds.
 * Transfer's static callbacks only record headers and body, and Perform's reportWork turns those
 * records into work events. m_transferDepth, m_disconnects and the shared m_alive flag let a
 * handler running inside that loop disconnect or destroy the client; the loop detects this once
 * control returns to it. At the end, libcurl result codes are mapped to exception types and
 * Windows-style socket codes.
 */
#include "platform/net/IdHTTP.h"

#include "platform/TextCase.h"

#include "platform/EventPump.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"

#include <curl/curl.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>

namespace platform {

const char *const kIdDefaultUserAgent = "Mozilla/3.0 (compatible; Muralto HTTP client)";
const char *const kIdDefaultAccept = "text/html, */*";

void TIdHTTPRequest::Clear() {
    Accept = kIdDefaultAccept;
    UserAgent = kIdDefaultUserAgent;
    Connection.clear();
    ContentType.clear();
    ContentLength = -1;
    Location.clear();
    Server.clear();
    ExtraHeaders.clear();
    // From, Referer, Username and Password stay, and so does the proxy: it
    // belongs to the connection set-up, not to one request.
}

void TIdHTTPRequest::ClearProxy() {
    ProxyServer.clear();
    ProxyPort = 0;
    ProxyUsername.clear();
    ProxyPassword.clear();
    ProxyAuthentication = false;
}

void TIdHTTPRequest::ResetAll() {
    Clear();
    ClearProxy();
}

namespace {

void InitCurlOnce() {
    static std::once_flag once;
    // curl_global_init runs once per process, on the first TIdHTTP construction; call_once keeps
    // concurrent first constructions from running it twice.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

[[noreturn]] void RaiseSocketError(int code, const std::string &text) {
    // Example: code 10060 with text "timed out" gives the message "Socket Error # 10060" followed
    // by "timed out" on the next line.
    throw EIdSocketError(code, "Socket Error # " + std::to_string(code) + "\n" + text);
}

// A request refuses every control character in what it sends (a tab only
// where a header value allows it).
void CheckText(const std::string &what, const std::string &text, bool allowTab) {
    for (const unsigned char c : text) {
        // DEL (0x7f) is refused along with every byte below 0x20. A tab passes only where allowTab
        // is set, as it is for header values, but not for host names, URLs or credentials.
        if ((c < 0x20 && !(allowTab && c == '\t')) || c == 0x7f)
            throw EIdInvalidRequest("Invalid character in " + what);
    }
}

bool IsAnyAddress(const curl_sockaddr *address) {
    if (address->family == AF_INET) {
        sockaddr_in in{};
        // The generic address is copied into the family's own struct before it is read, so no cast
        // of a possibly misaligned buffer is needed.
        std::memcpy(&in, &address->addr, sizeof in);
        return in.sin_addr.s_addr == htonl(INADDR_ANY);
    }
    if (address->family == AF_INET6) {
        sockaddr_in6 in6{};
        std::memcpy(&in6, &address->addr, sizeof in6);
        if (IN6_IS_ADDR_UNSPECIFIED(&in6.sin6_addr))
            return true;
        // ::ffff:0.0.0.0
        static const unsigned char mappedAny[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0};
        return std::memcmp(&in6.sin6_addr, mappedAny, 16) == 0;
    }
    return false;
}

// "name:port" gives its own port; anything else is a bare host.
std::string HostAndPort(const std::string &host, int port) {
    // A port is kept only when there is exactly one colon followed by digits alone. Example: port
    // 80 leaves "proxy:3128" unchanged and turns "proxy" into "proxy:80".
    const auto colon = host.rfind(':');
    if (colon != std::string::npos && host.find(':') == colon && colon + 1 < host.size() &&
        std::all_of(host.begin() + colon + 1, host.end(), [](unsigned char c) { return std::isdigit(c); }))
        return host;
    return host + ":" + std::to_string(port);
}

int StatusOf(const std::string &statusLine) {
    // "HTTP/1.0 200 OK"
    const auto blank = statusLine.find(' ');
    if (blank == std::string::npos)
        return -1;
    try {
        // Reads the three characters after the first blank: "HTTP/1.1 404 Not Found" gives 404,
        // and a line with no blank or no number gives -1.
        return std::stoi(statusLine.substr(blank + 1, 3));
    } catch (const std::exception &) {
        return -1;
    }
}

std::string TrimLine(const char *data, std::size_t size) {
    std::string line(data, size);
    // Stripping CR and LF turns the blank line that closes a header block into an empty string,
    // which OnHeader uses as the end of a reply's headers.
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' '))
        line.pop_back();
    return line;
}

} // namespace

// One transfer: the libcurl handles and what the callbacks collect. The
// callbacks only record; every event of the owner runs from the loop in
// Perform, outside libcurl.
struct TIdHTTP::Transfer {
    CURLM *multi = nullptr;
    CURL *easy = nullptr;
    curl_slist *headers = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};

    // A copy of the client's setting, so OnHeader can tell whether libcurl will follow a 3xx
    // reply.
    bool handleRedirects = false;
    std::int64_t maxSize = 0;

    // The reply being read.
    std::string statusLine;
    bool hasLocation = false;
    // Content-Length of the reply being read; 0 when it is absent or unreadable.
    std::int64_t contentLength = 0;

    // The final reply.
    bool finalHeaders = false;
    std::string finalStatusLine;
    std::int64_t expected = 0;
    std::vector<std::uint8_t> body;
    std::int64_t received = 0;
    bool tooLarge = false;
    // Lets Perform report the any-address refusal as 10049, instead of as the generic connect
    // failure libcurl returns for it.
    bool refusedAnyAddress = false;

    // Bytes taken since the events were last processed. Once a slice is in,
    // betweenSlices reports the work and processes the events right there:
    // a fast reply fills libcurl's read buffer (up to 10 MiB) many times
    // over within one call into it, and pausing the transfer would have
    // libcurl copy what it already holds at every slice. False ends the
    // transfer (a disconnect, the client gone, a handler's error).
    std::int64_t slice = 0;
    std::function<bool()> betweenSlices;

    ~Transfer() {
        // The easy handle leaves the multi handle before either is cleaned up. The header list is
        // freed last, because the easy handle points at it until its cleanup.
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }

    static size_t OnHeader(char *data, size_t size, size_t count, void *self) {
        auto &t = *static_cast<Transfer *>(self);
        const std::size_t n = size * count;
        const std::string line = TrimLine(data, n);
        if (line.rfind("HTTP/", 0) == 0) {
            // Each status line starts a new reply (an interim 100, a redirect hop or the final
            // reply), so the state kept for each reply is reset here.
            t.statusLine = line;
            t.hasLocation = false;
            t.contentLength = 0;
        } else if (line.empty()) {
            // Example: "100 Continue" followed by "200 OK" makes the 200 final. A 302 with
            // Location becomes final only when redirects are not handled, and Perform later raises
            // it as a status outside 200..299.
            const int code = StatusOf(t.statusLine);
            const bool interim = code >= 100 && code < 200;
            const bool followed = t.handleRedirects && t.hasLocation &&
                                  (code == 301 || code == 302 || code == 303 || code == 307 || code == 308);
            if (!interim && !followed) {
                t.finalHeaders = true;
                t.finalStatusLine = t.statusLine;
                t.expected = t.contentLength;
            }
        } else {
            const auto colon = line.find(':');
            if (colon != std::string::npos) {
                // The header name is lower-cased so that "Content-Length" and "Location" match in
                // any case.
                const std::string name = LowerCase(line.substr(0, colon));
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(" \t"));
                if (name == "location")
                    t.hasLocation = true;
                else if (name == "content-length") {
                    try {
                        // A negative length counts as unknown (0), the same as one that cannot be
                        // parsed.
                        t.contentLength = std::max<std::int64_t>(0, std::stoll(value));
                    } catch (const std::exception &) {
                        t.contentLength = 0;
                    }
                }
            }
        }
        return n;
    }

    static size_t OnData(char *data, size_t size, size_t count, void *self) {
        auto &t = *static_cast<Transfer *>(self);
        const std::size_t n = size * count;
        if (!t.finalHeaders)
            return n; // the body of a reply that is followed
        // Returning fewer bytes than were given makes libcurl fail the transfer with a write
        // error; tooLarge tells Perform to raise EIdDownloadLimit instead.
        if (t.received + static_cast<std::int64_t>(n) > t.maxSize) {
            t.tooLarge = true;
            return 0; // fails the transfer
        }
        // Room for the whole of a large reply at once, so it is never copied
        // to grow (its pages are taken only as it comes in).
        if (t.body.size() + n > t.body.capacity()) {
            // Example: a final reply announcing 5 MB reserves 5 MB once. With no length, the full
            // maxSize (64 MiB by default) is reserved once the body passes 1 MiB. Below that, the
            // vector grows as usual.
            if (t.expected > 0 && t.expected <= t.maxSize)
                t.body.reserve(static_cast<std::size_t>(t.expected));
            else if (t.received + static_cast<std::int64_t>(n) > kTransferSliceBytes)
                t.body.reserve(static_cast<std::size_t>(t.maxSize));
        }
        t.body.insert(t.body.end(), data, data + n);
        t.received += static_cast<std::int64_t>(n);
        t.slice += static_cast<std::int64_t>(n);
        // This runs inside libcurl's data callback. A false result from betweenSlices becomes a 0
        // return, which aborts the transfer.
        if (t.slice >= kTransferSliceBytes && t.betweenSlices) {
            t.slice = 0;
            if (!t.betweenSlices())
                return 0; // fails the transfer
        }
        return n;
    }

    static curl_socket_t OnOpenSocket(void *self, curlsocktype, curl_sockaddr *address) {
        auto &t = *static_cast<Transfer *>(self);
        if (IsAnyAddress(address)) {
            t.refusedAnyAddress = true;
            return CURL_SOCKET_BAD;
        }
        // SOCK_CLOEXEC keeps the socket from being inherited by programs started later. Returning
        // CURL_SOCKET_BAD above makes libcurl treat that address as failed to connect.
        return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    }
};

TIdHTTP::TIdHTTP() { InitCurlOnce(); }

// A Perform still further down the stack holds its own copy of this flag, so it sees the
// destruction after the client's memory is gone.
TIdHTTP::~TIdHTTP() { *m_alive = false; }

void TIdHTTP::Disconnect() noexcept {
    m_connected = false;
    // The counter moves only while a transfer runs; checkAbort compares it with the value taken
    // when that transfer began.
    if (m_transferDepth > 0)
        ++m_disconnects;
}

void TIdHTTP::Connect() {
    // A configured proxy takes the place of Host and Port.
    const std::string &target = m_request.ProxyServer.empty() ? m_host : m_request.ProxyServer;
    const int port = m_request.ProxyServer.empty() ? m_port : m_request.ProxyPort;
    if (target.empty())
        RaiseSocketError(WSAHOST_NOT_FOUND_CODE, "Host name is empty.");
    CheckText("host name", target, false);
    // These characters would turn part of the host into a path, query, fragment or user part of
    // the URL built below.
    if (target.find_first_of("/?#@ ") != std::string::npos)
        RaiseSocketError(WSAHOST_NOT_FOUND_CODE, "Invalid host name.");
    m_connected = false;
    // m_connected is cleared first, so a failing connection attempt leaves the client
    // disconnected. A connect-only transfer opens the connection but sends no request.
    Perform("http://" + HostAndPort(target, port) + "/", true);
    m_connected = true;
}

void TIdHTTP::Get(const std::string &url, TMemoryStream &dest) {
    // A large picture is handed over, not copied, on the windows' thread.
    dest.Write(Perform(Absolute(url), false));
}

std::string TIdHTTP::Get(const std::string &url) {
    // Each body byte becomes one char; no text decoding is done.
    const std::vector<std::uint8_t> body = Perform(Absolute(url), false);
    return std::string(body.begin(), body.end());
}

std::string TIdHTTP::Absolute(const std::string &url) const {
    CheckText("URL", url, false);
    std::string full;
    if (!url.empty() && url[0] == '/') {
        full = "http://" + HostAndPort(m_host, m_port) + url;
    } else {
        const auto sep = url.find("://");
        if (sep == std::string::npos) {
            full = "http://" + url;
        } else {
            const std::string scheme = LowerCase(url.substr(0, sep));
            if (scheme != "http" && scheme != "https")
                throw EIdUnknownProtocol("Unknown protocol: " + url.substr(0, sep));
            full = url;
        }
    }
    // A blank is sent encoded, as browsers do.
    std::string encoded;
    for (const char c : full)
        encoded += c == ' ' ? std::string("%20") : std::string(1, c);
    return encoded;
}

std::vector<std::uint8_t> TIdHTTP::Perform(const std::string &url, bool connectOnly) {
    // This refuses a transfer started from a handler that runs inside another transfer of the same
    // client.
    if (m_transferDepth > 0)
        throw EIdClientBusy("The HTTP client is busy with another transfer.");

    // Everything that goes out is checked before anything is sent.
    const TIdHTTPRequest &r = m_request;
    std::vector<std::string> headerLines;
    auto addHeader = [&](const std::string &name, const std::string &value) {
        CheckText("header name", name, false);
        CheckText("header " + name, value, true);
        if (name.empty() || name.find(':') != std::string::npos || name.find(' ') != std::string::npos)
            throw EIdInvalidRequest("Invalid header name: " + name);
        headerLines.push_back(name + ": " + value);
    };
    std::string proxy;
    if (!connectOnly) {
        CheckText("user agent", r.UserAgent, true);
        if (!r.Accept.empty())
            addHeader("Accept", r.Accept);
        else
            headerLines.push_back("Accept:"); // no Accept at all
        if (!r.Connection.empty())
            addHeader("Connection", r.Connection);
        if (!r.From.empty())
            addHeader("From", r.From);
        if (!r.Referer.empty())
            addHeader("Referer", r.Referer);
        for (const auto &[name, value] : r.ExtraHeaders)
            addHeader(name, value);
        // The four credentials are checked as one string, so a control character in any one of
        // them refuses the request.
        CheckText("user name", r.Username + r.Password + r.ProxyUsername + r.ProxyPassword, false);
        if (!r.ProxyServer.empty()) {
            CheckText("proxy server", r.ProxyServer, false);
            const auto sep = r.ProxyServer.find("://");
            if (sep != std::string::npos && LowerCase(r.ProxyServer.substr(0, sep)) != "http")
                throw EIdUnknownProtocol("Unknown proxy protocol: " + r.ProxyServer.substr(0, sep));
            proxy = sep == std::string::npos ? "http://" + r.ProxyServer : r.ProxyServer;
        }
    }

    // The local copy keeps the flag alive even if the client is destroyed during the transfer.
    auto alive = m_alive;
    ++m_transferDepth;
    struct DepthGuard {
        TIdHTTP *client;
        std::shared_ptr<bool> alive;
        ~DepthGuard() {
            // The depth is decremented only while the client still exists, because otherwise
            // client points at freed memory.
            if (*alive)
                --client->m_transferDepth;
        }
    } depthGuard{this, alive};
    const std::uint64_t disconnectsAtStart = m_disconnects;
    // Reset so that ResponseCode reads -1 until the final reply's headers arrive.
    m_responseCode = -1;
    m_responseText.clear();

    Transfer t;
    t.handleRedirects = m_handleRedirects;
    t.maxSize = m_maxDownloadSize;
    t.multi = curl_multi_init();
    t.easy = curl_easy_init();
    if (!t.multi || !t.easy)
        throw EOutOfResources("Cannot create an HTTP transfer");
    for (const auto &line : headerLines)
        t.headers = curl_slist_append(t.headers, line.c_str());

    CURL *e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Only http and https are allowed, both for the first request and for redirect targets.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // The buffer lives in Transfer, so it outlasts every libcurl call made on this handle.
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &Transfer::OnOpenSocket);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, &t);
    // Negative timeouts are passed as 0.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(0, m_connectTimeoutMs)));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(0, m_transferTimeLimitMs)));
    // Environment proxies never apply: the client goes where it is told.
    curl_easy_setopt(e, CURLOPT_PROXY, proxy.c_str());
    // An empty exclusion list means no host bypasses the proxy set above, whatever no_proxy says.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");
    if (connectOnly) {
        // A connect-only transfer sets no headers or callbacks, so OnHeader never runs and
        // finalHeaders stays false.
        curl_easy_setopt(e, CURLOPT_CONNECT_ONLY, 1L);
    } else {
        if (!proxy.empty()) {
            curl_easy_setopt(e, CURLOPT_PROXYPORT, static_cast<long>(r.ProxyPort));
            // The proxy's reply to a tunnel request is kept from OnHeader, where it would
            // otherwise be read as the start of a reply.
            curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
            if (!r.ProxyUsername.empty()) {
                curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, r.ProxyUsername.c_str());
                curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, r.ProxyPassword.c_str());
            }
        }
        if (!r.Username.empty()) {
            curl_easy_setopt(e, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
            curl_easy_setopt(e, CURLOPT_USERNAME, r.Username.c_str());
            curl_easy_setopt(e, CURLOPT_PASSWORD, r.Password.c_str());
        }
        curl_easy_setopt(e, CURLOPT_HTTP_VERSION,
                         m_version == TIdHTTPProtocolVersion::pv1_0 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
        if (!r.UserAgent.empty())
            curl_easy_setopt(e, CURLOPT_USERAGENT, r.UserAgent.c_str());
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, m_handleRedirects ? 1L : 0L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(m_redirectMaximum));
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE,
                         static_cast<long>(std::clamp(m_recvBufferSize, 1024, CURL_MAX_READ_SIZE)));
        curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE,
                         static_cast<long>(std::clamp(m_sendBufferSize, 16384, 2 * 1024 * 1024)));
        // libcurl can refuse a reply early from its announced length; it reports that as
        // CURLE_FILESIZE_EXCEEDED, which is handled with tooLarge below.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_maxDownloadSize));
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        if (m_lowSpeedBytesPerSecond > 0 && m_lowSpeedSeconds > 0) {
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(m_lowSpeedBytesPerSecond));
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_lowSpeedSeconds));
        } else if (m_readTimeoutMs > 0) {
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>((m_readTimeoutMs + 999) / 1000));
        }
    }
    curl_multi_add_handle(t.multi, e);

    bool begun = false;
    std::int64_t reported = 0;
    CURLcode result = CURLE_OK;
    std::exception_ptr failure;

    // Stops when the client went away or was disconnected under the transfer.
    auto checkAbort = [&] {
        // This runs after every handler and every round of events, since any of them may have
        // called Disconnect or destroyed the client.
        if (!*alive || m_disconnects != disconnectsAtStart) {
            throw EIdClosedSocket("Disconnected.");
        }
    };

    // The work events so far: the begin once the final reply's headers are
    // in, then the count whenever it grew.
    auto reportWork = [&] {
        if (t.finalHeaders && !begun) {
            begun = true;
            m_responseText = t.finalStatusLine;
            m_responseCode = StatusOf(t.finalStatusLine);
            // Calling a copy of the handler keeps it alive even if the handler replaces itself
            // while it runs.
            if (auto handler = m_onWorkBegin)
                handler(*this, TWorkMode::wmRead, t.expected);
            checkAbort();
        }
        // OnWork fires only when the count has grown since the last report.
        if (begun && t.received != reported) {
            reported = t.received;
            if (auto handler = m_onWork)
                handler(*this, TWorkMode::wmRead, reported);
            checkAbort();
        }
    };
    // Nothing may be raised through libcurl: what is raised between two
    // slices ends the transfer and is raised once libcurl has returned.
    std::exception_ptr sliceFailure;
    t.betweenSlices = [&] {
        // Every exception is caught here, because this runs inside libcurl's callback. It is
        // stored and rethrown once curl_multi_perform has returned.
        try {
            reportWork();
            ProcessPendingEvents();
            checkAbort();
            return true;
        } catch (...) {
            sliceFailure = std::current_exception();
            return false;
        }
    };

    try {
        for (;;) {
            int running = 0;
            curl_multi_perform(t.multi, &running);
            // The stored failure is rethrown before the done messages are read, so a handler's
            // error takes the place of libcurl's write-error result.
            if (sliceFailure)
                std::rethrow_exception(sliceFailure);
            bool done = false;
            int queued = 0;
            // All queued messages are drained; only the single easy handle can report DONE.
            while (CURLMsg *msg = curl_multi_info_read(t.multi, &queued)) {
                if (msg->msg == CURLMSG_DONE) {
                    done = true;
                    result = msg->data.result;
                }
            }
            // Reporting here delivers the begin event and the last count even when no slice
            // boundary was reached, including on the round that finishes.
            reportWork();
            if (done)
                break;
            // Events are processed just below, so the next slice starts counting from zero.
            t.slice = 0;
            // This waits up to kEventPumpIntervalMs for socket activity, so events are processed
            // at least that often while the server is slow.
            curl_multi_poll(t.multi, nullptr, 0, kEventPumpIntervalMs, nullptr);
            ProcessPendingEvents();
            checkAbort();
        }
    } catch (...) {
        failure = std::current_exception();
    }

    if (begun && *alive) {
        try {
            if (auto handler = m_onWorkEnd)
                handler(*this, TWorkMode::wmRead);
        } catch (...) {
            // An earlier failure takes priority; a WorkEnd handler's error is kept only when
            // nothing else failed.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure) {
        if (*alive)
            m_connected = false;
        std::rethrow_exception(failure);
    }
    // The client may have been destroyed during the last round without any exception being raised.
    if (!*alive) {
        throw EIdClosedSocket("Disconnected.");
    }

    if (result != CURLE_OK) {
        m_connected = false;
        long osErrno = 0;
        curl_easy_getinfo(e, CURLINFO_OS_ERRNO, &osErrno);
        // libcurl's own message for this transfer is preferred over the generic text for the
        // result code.
        const std::string text = t.errorText[0] ? std::string(t.errorText) : curl_easy_strerror(result);
        // This is checked first because libcurl reports the refused socket as a failure to
        // connect.
        if (t.refusedAnyAddress)
            RaiseSocketError(WSAEADDRNOTAVAIL_CODE, "Cannot assign requested address.");
        if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            throw EIdDownloadLimit("The reply is larger than " + std::to_string(m_maxDownloadSize) + " bytes.");
        }
        switch (result) {
        case CURLE_UNSUPPORTED_PROTOCOL: throw EIdUnknownProtocol(text);
        case CURLE_URL_MALFORMAT: throw EIdInvalidRequest(text);
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: RaiseSocketError(WSAHOST_NOT_FOUND_CODE, text);
        case CURLE_OPERATION_TIMEDOUT: RaiseSocketError(WSAETIMEDOUT_CODE, text);
        case CURLE_COULDNT_CONNECT:
            // The OS error is converted to Windows numbering; when it is missing, the code falls
            // back to connection refused.
            RaiseSocketError(osErrno ? LastErrorFromErrno(static_cast<int>(osErrno)) : WSAECONNREFUSED_CODE, text);
        case CURLE_GOT_NOTHING:
        // GOT_NOTHING means the server closed without a reply; PARTIAL_FILE means it closed before
        // the announced length arrived.
        case CURLE_PARTIAL_FILE: throw EIdConnClosedGracefully("Connection Closed Gracefully.");
        // The status comes from the last reply read, which is the final redirect hop.
        case CURLE_TOO_MANY_REDIRECTS: throw EIdProtocolReplyError(StatusOf(t.statusLine), text);
        default: RaiseSocketError(osErrno ? LastErrorFromErrno(static_cast<int>(osErrno)) : WSAECONNRESET_CODE, text);
        }
    }

    if (connectOnly)
        return {};
    // Example: a 404 raises with "HTTP/1.1 404 Not Found". When no final reply was read, the code
    // is -1 and the text is "No reply".
    if (m_responseCode < 200 || m_responseCode > 299)
        throw EIdProtocolReplyError(m_responseCode, m_responseText.empty() ? "No reply" : m_responseText);
    // The body is moved out of the Transfer, not copied, before the Transfer is destroyed.
    return std::move(t.body);
}

} // namespace platform
