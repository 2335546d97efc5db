/*
 * Sends mail over SMTP through libcurl while the caller keeps processing its events. Connect and
 * SendMail validate their input and build a Session, which holds a libcurl easy handle and the
 * lists and MIME tree it owns. Prepare sets the options both share, and Run starts a worker thread
 * for curl_easy_perform, then pumps events until that thread finishes. The callbacks run on the
 * worker and only record replies, progress and sockets under the session's mutex; Run reads these
 * back to fire the client's events and turns a failed result into an exception. m_sessionDepth,
 * m_disconnects and m_alive are shared with Disconnect and the destructor, so a handler can abort
 * a session, destroy the client or be refused reentry.
 */
#include "platform/net/NMSMTP.h"

#include "platform/net/MailHeaders.h"

#include "platform/TextCase.h"

#include "platform/EventPump.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"

#include <curl/curl.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

namespace platform {

namespace {

// Process-wide test overrides, copied by Prepare at the start of each session; this mutex also
// guards g_trustedCertificates.
std::mutex g_connectToMutex;
std::vector<std::string> g_connectTo;
std::string g_trustedCertificates;

// call_once runs the global libcurl setup once per process, however many clients are built and
// from whichever thread.
void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// True for any byte below 0x20 (CR, LF and tab included) or DEL; bytes of 0x80 and above pass, so
// UTF-8 text is accepted.
bool HasControl(const std::string &text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// A CR or LF in a header value would end the header early and start another, so any control
// character is refused before a session starts.
void CheckHeaderValue(const std::string &what, const std::string &value) {
    if (HasControl(value))
        throw EIdInvalidRequest("Invalid character in " + what);
}

// What the envelope and the headers need of an address: one piece of text
// that cannot end the command or the header it stands in.
void CheckAddress(const std::string &what, const std::string &address) {
    if (address.empty() || HasControl(address) || address.find_first_of("<> ,;") != std::string::npos)
        throw EIdInvalidRequest("Invalid " + what + " address");
}

// A host name: letters, digits, dots, hyphens and underscores.
bool IsHostName(const std::string &host) {
    // Connect checks this before building the URL, so a host holding '/', ':' or '@' cannot reach
    // the URL's other parts; an IPv6 literal fails too.
    return !host.empty() && std::all_of(host.begin(), host.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '-' || c == '_';
    });
}

// Picks the type from the text after the last dot, compared in lower case: "Foto.JPG" gives
// image/jpeg, while "notes" or "a.txt" give application/octet-stream.
std::string PictureType(const std::string &fileName) {
    const auto dot = fileName.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : LowerCase(fileName.substr(dot + 1));
    if (extension == "jpg" || extension == "jpeg")
        return "image/jpeg";
    if (extension == "bmp")
        return "image/bmp";
    if (extension == "gif")
        return "image/gif";
    if (extension == "png")
        return "image/png";
    return "application/octet-stream";
}

// The body lines as one text with CR LF after every line; a line break of any
// kind inside a line becomes CR LF too.
std::string BodyText(const std::vector<std::string> &lines) {
    // For example, {"a\rb", "c\r\n"} becomes "a\r\nb\r\nc\r\n\r\n": the inner breaks are
    // normalised, then each line gets its own ending.
    std::string out;
    for (const std::string &line : lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\r') {
                out += "\r\n";
                // A CR followed by LF counts as one break, so "c\r\n" yields a single CR LF before
                // the line's own ending, not two.
                if (i + 1 < line.size() && line[i + 1] == '\n')
                    ++i;
            } else if (line[i] == '\n') {
                out += "\r\n";
            } else {
                out += line[i];
            }
        }
        out += "\r\n";
    }
    return out;
}

// Builds "<hex.hex@domain>" from two 64-bit random values. The generator is shared by every
// client, hence the static mutex.
std::string MessageId(const std::string &fromAddress) {
    static std::mt19937_64 random{std::random_device{}()};
    static std::mutex mutex;
    std::uint64_t a = 0, b = 0;
    {
        std::lock_guard lock(mutex);
        a = random();
        b = random();
    }
    // Two 16-digit hex numbers and a dot take 33 characters plus the terminator, within the 40
    // reserved.
    char id[40];
    std::snprintf(id, sizeof id, "%016llx.%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    // The domain is the part after the last '@' of the sender; "ana" or "ana@" give "localhost".
    const auto at = fromAddress.rfind('@');
    const std::string domain =
        at == std::string::npos || at + 1 == fromAddress.size() ? "localhost" : fromAddress.substr(at + 1);
    std::string messageId = "<";
    messageId.append(id).append("@").append(domain).append(">");
    return messageId;
}

// Stores the code as LastError before throwing, so callers that read it see the same number the
// exception carries; the message has the number on its first line and the reason on the second.
[[noreturn]] void RaiseSocketError(int code, const std::string &text) {
    SetLastError(code);
    throw EIdSocketError(code, "Socket Error # " + std::to_string(code) + "\n" + text);
}

// Returns the three-digit code at the start of a line, or 0 when it does not start with three
// digits: "250-SIZE" gives 250, "OK" gives 0.
int ReplyCode(const std::string &line) {
    if (line.size() < 3 || !std::isdigit(static_cast<unsigned char>(line[0])) ||
        !std::isdigit(static_cast<unsigned char>(line[1])) || !std::isdigit(static_cast<unsigned char>(line[2])))
        return 0;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

// libcurl's debug data keeps each line's CR LF; every trailing CR and LF is dropped so replies
// compare and display without them.
std::string TrimLine(const char *data, std::size_t size) {
    std::string line(data, size);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    return line;
}

// Counts a session of the client while it runs; a client destroyed meanwhile
// is not touched.
class SessionDepth {
public:
    // Counts up at once, so the client reads as busy for the whole scope; the copied flag lets the
    // destructor see whether the client died meanwhile.
    SessionDepth(int &depth, std::shared_ptr<bool> alive) : m_depth(depth), m_alive(std::move(alive)) { ++m_depth; }
    // If a handler destroyed the client during the session, m_depth refers to freed memory, so it
    // is only decremented while the flag is still true.
    ~SessionDepth() {
        if (*m_alive)
            --m_depth;
    }
    SessionDepth(const SessionDepth &) = delete;
    SessionDepth &operator=(const SessionDepth &) = delete;

private:
    int &m_depth;
    std::shared_ptr<bool> m_alive;
};

} // namespace

// FromAddress, FromName, Subject and LocalProgram are kept, so the same sender can send the next
// mail after setting only recipients and body again.
void TPostMessage::Clear() {
    ToAddress.clear();
    Body.clear();
    Attachments.clear();
    Date.clear();
}

// Day and month names are fixed English text, independent of the locale, as mail headers need.
std::string MailDate(std::time_t when) {
    static const char *const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    localtime_r(&when, &local);
    // tm_gmtoff is seconds east of UTC; for example, -19800 gives -330 minutes, magnitude 330,
    // printed "-0530".
    const long offset = local.tm_gmtoff / 60;
    const long magnitude = offset < 0 ? -offset : offset;
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", days[local.tm_wday], local.tm_mday,
                  months[local.tm_mon], local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
    return text;
}

// Only '/' separates directories, so "a/b.png" gives "b.png". A path ending in '/' or a name made
// only of dropped characters gives "imagem".
std::string AttachmentFileName(const std::string &path) {
    const auto slash = path.find_last_of('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string name;
    for (const unsigned char c : base) {
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '\\')
            continue;
        name += static_cast<char>(c);
    }
    return name.empty() ? "imagem" : name;
}

// One session with the server: the libcurl handle and what its callbacks
// collect. libcurl waits for some replies (the one that ends the mail data)
// without returning to its caller, so the session runs on a thread of its own
// while the calling thread keeps processing its events; the callbacks only
// record, under the lock, and the events run from the loop in Run. An abort is
// seen by the progress callback, which libcurl calls at least once a second.
struct TNMSMTP::Session {
    CURL *easy = nullptr;
    curl_mime *mime = nullptr;
    curl_slist *headers = nullptr;
    curl_slist *recipients = nullptr;
    curl_slist *connectTo = nullptr;
    // libcurl writes a readable reason here on failure; Run uses it when the server gave no error
    // reply.
    char errorText[CURL_ERROR_SIZE] = {};
    std::string url;
    std::string trustedCertificates;
    // True only for SendMail's session; Connect's session fires no status or progress events, and
    // its failures map to connection errors.
    bool sending = false;
    // What the mail will come to, encoded; libcurl cannot tell.
    std::int64_t estimatedTotal = 0;

    std::thread worker;
    std::atomic<bool> abort{false};
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex while the worker runs.
    bool finished = false;
    CURLcode result = CURLE_OK;
    long osErrno = 0;
    std::vector<std::string> newReplies;
    curl_off_t uploaded = 0;
    curl_off_t uploadTotal = 0;

    // The dialogue as the debug callback sees it; written by the worker only.
    std::string lastCommand;
    std::string lastReply;
    int lastReplyCode = 0;
    std::string refusedRecipient;
    int refusedCode = 0;

    Session() {
        easy = curl_easy_init();
        if (!easy)
            throw EOutOfResources("Cannot create an SMTP session");
    }
    ~Session() {
        // A session left by an exception from Run still has a running worker; it is aborted and
        // joined before the handle and lists it uses are freed.
        if (worker.joinable()) {
            Abort();
            worker.join();
        }
        // After a finished run, Perform has already freed and nulled the handle; only a handle
        // that never ran is freed here.
        if (easy)
            curl_easy_cleanup(easy);
        curl_mime_free(mime);
        curl_slist_free_all(headers);
        curl_slist_free_all(recipients);
        curl_slist_free_all(connectTo);
    }

    // The worker: the whole session, the closing of its connection included.
    void Perform() {
        // curl_easy_perform blocks for the whole dialogue. Run reads nothing of the outcome until
        // result, errno and finished are published under the lock and the condition is notified.
        const CURLcode code = curl_easy_perform(easy);
        long err = 0;
        // Read before cleanup, since the handle is gone afterwards; Run turns it into a socket
        // error code.
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &err);
        curl_easy_cleanup(easy);
        easy = nullptr;
        std::lock_guard lock(mutex);
        result = code;
        osErrno = err;
        finished = true;
        changed.notify_all();
    }

    // Called on the worker for each line libcurl sends (HEADER_OUT) or receives (HEADER_IN); other
    // kinds are ignored. The last command is kept so a failing reply can be tied to the RCPT TO
    // that drew it.
    static int OnDebug(CURL *, curl_infotype type, char *data, size_t size, void *self) {
        auto &s = *static_cast<Session *>(self);
        if (type == CURLINFO_HEADER_OUT) {
            s.lastCommand = TrimLine(data, size);
        } else if (type == CURLINFO_HEADER_IN) {
            const std::string line = TrimLine(data, size);
            const int code = ReplyCode(line);
            // Only the last line of a reply ("250 ..." rather than "250-...").
            if (code == 0 || (line.size() > 3 && line[3] == '-'))
                return 0;
            s.lastReply = line;
            s.lastReplyCode = code;
            // Only the first refused recipient is kept, and the prefix test ignores case. For
            // example, after "RCPT TO:<x@y>" a "550 ..." stores "x@y" and 550.
            if (code >= 400 && s.refusedRecipient.empty() && LowerCase(s.lastCommand).rfind("rcpt to:", 0) == 0) {
                // Drops the 8 characters of "RCPT TO:"; the brackets are stripped only when both
                // are present.
                std::string recipient = s.lastCommand.substr(8);
                if (recipient.size() >= 2 && recipient.front() == '<' && recipient.back() == '>')
                    recipient = recipient.substr(1, recipient.size() - 2);
                s.refusedRecipient = recipient;
                s.refusedCode = code;
            }
            std::lock_guard lock(s.mutex);
            // Every final reply line is queued for Run, which forwards the lines in order as
            // OnStatus.
            s.newReplies.push_back(line);
        }
        return 0;
    }

    // Publishes upload progress for Run; once abort is set, the non-zero return makes libcurl stop
    // the transfer with an aborted-by-callback error.
    static int OnProgress(void *self, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
        auto &s = *static_cast<Session *>(self);
        {
            std::lock_guard lock(s.mutex);
            s.uploaded = ulnow;
            s.uploadTotal = ultotal;
        }
        return s.abort ? 1 : 0;
    }

    // The sockets of the session, so that an abort can wake a worker that
    // waits for the server.
    std::vector<curl_socket_t> sockets;

    static curl_socket_t OnOpenSocket(void *self, curlsocktype, curl_sockaddr *address) {
        auto &s = *static_cast<Session *>(self);
        // The socket is opened here so it can be recorded for Abort; SOCK_CLOEXEC keeps it out of
        // child processes started meanwhile.
        const curl_socket_t fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (fd != CURL_SOCKET_BAD) {
            std::lock_guard lock(s.mutex);
            s.sockets.push_back(fd);
        }
        return fd;
    }

    static int OnCloseSocket(void *self, curl_socket_t fd) {
        auto &s = *static_cast<Session *>(self);
        {
            std::lock_guard lock(s.mutex);
            // The socket is forgotten under the lock before it is closed, so Abort, which walks
            // the list under the same lock, only shuts down descriptors still open.
            s.sockets.erase(std::remove(s.sockets.begin(), s.sockets.end(), fd), s.sockets.end());
        }
        return ::close(fd);
    }

    // Stops the worker soon: the progress callback refuses to go on, and a
    // wait for the server ends because its connection is shut down.
    void Abort() {
        // Reached from ~Session when Run leaves by an exception, so the worker stops before the
        // thread is joined.
        abort = true;
        std::lock_guard lock(mutex);
        for (const curl_socket_t fd : sockets)
            ::shutdown(fd, SHUT_RDWR);
    }
};

// Each client makes sure libcurl is initialised before its first session.
TNMSMTP::TNMSMTP() { InitCurlOnce(); }

// Sessions suspended in Run hold their own copy of the flag; they see this and throw after the
// handler returns, without touching the client again.
TNMSMTP::~TNMSMTP() { *m_alive = false; }

// Applies to every client, but only to sessions whose Prepare runs afterwards.
void TNMSMTP::SetConnectToForTesting(std::vector<std::string> entries) {
    std::lock_guard lock(g_connectToMutex);
    g_connectTo = std::move(entries);
}

void TNMSMTP::SetTrustedCertificatesForTesting(std::string file) {
    std::lock_guard lock(g_connectToMutex);
    g_trustedCertificates = std::move(file);
}

void TNMSMTP::Disconnect() noexcept {
    // The connected state ends at once. During a session, the changed counter is noticed by Run's
    // checkAbort after the current handler returns, and Run throws; outside a session only the
    // flag changes.
    m_connected = false;
    if (m_sessionDepth > 0)
        ++m_disconnects;
}

// Sets up what both kinds of session share: the server, the name given to
// it, the time limits and the dialogue's callback.
void TNMSMTP::Prepare(Session &s) {
    CURL *e = s.easy;
    {
        // Copied under the lock into the session, so a later change does not reach a session
        // already prepared.
        std::lock_guard lock(g_connectToMutex);
        for (const std::string &entry : g_connectTo)
            s.connectTo = curl_slist_append(s.connectTo, entry.c_str());
        s.trustedCertificates = g_trustedCertificates;
    }
    char *user = curl_easy_escape(e, m_userID.c_str(), static_cast<int>(m_userID.size()));
    s.url = "smtp://" + m_host + ":" + std::to_string(m_port) + "/" + (user ? user : "");
    curl_free(user);
    curl_easy_setopt(e, CURLOPT_URL, s.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "smtp");
    // Stops libcurl from using signals for its timeouts, which would be unsafe on the worker
    // thread.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, s.errorText);
    // Environment proxies never apply to mail.
    curl_easy_setopt(e, CURLOPT_PROXY, "");
    curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    // STARTTLS when the server offers it; the certificate is checked.
    curl_easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
    if (!s.trustedCertificates.empty())
        curl_easy_setopt(e, CURLOPT_CAINFO, s.trustedCertificates.c_str());
    // A negative connect timeout becomes 0, which leaves libcurl's default in place; the other
    // limits are simply not set when not positive.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(0, m_connectTimeoutMs)));
    if (m_timeoutMs > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(m_timeoutMs));
    if (m_readTimeoutMs > 0)
        curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>((m_readTimeoutMs + 999) / 1000));
    if (s.connectTo)
        curl_easy_setopt(e, CURLOPT_CONNECT_TO, s.connectTo);
    // The debug callback is how the replies of the server are seen.
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &Session::OnDebug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, &s);
}

// Starts the worker, then loops on the calling thread: it waits up to kEventPumpIntervalMs for
// replies or the end, copies out what the callbacks recorded, fires events, processes pending
// events and checks for a disconnect. After the join it maps the result to events and an
// exception.
void TNMSMTP::Run(Session &s) {
    // This copy of the flag outlives the client, so checkAbort can still test it after a handler
    // destroyed the client.
    auto alive = m_alive;
    // Any Disconnect during this session moves the counter away from this value.
    const std::uint64_t disconnectsAtStart = m_disconnects;
    curl_easy_setopt(s.easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(s.easy, CURLOPT_XFERINFOFUNCTION, &Session::OnProgress);
    curl_easy_setopt(s.easy, CURLOPT_XFERINFODATA, &s);
    curl_easy_setopt(s.easy, CURLOPT_OPENSOCKETFUNCTION, &Session::OnOpenSocket);
    curl_easy_setopt(s.easy, CURLOPT_OPENSOCKETDATA, &s);
    curl_easy_setopt(s.easy, CURLOPT_CLOSESOCKETFUNCTION, &Session::OnCloseSocket);
    curl_easy_setopt(s.easy, CURLOPT_CLOSESOCKETDATA, &s);
    s.worker = std::thread([&s] { s.Perform(); });
    auto checkAbort = [&] {
        // The alive test comes first, so a destroyed client's counter is never read; after the
        // throw, ~Session in the caller stops and joins the worker.
        if (!*alive || m_disconnects != disconnectsAtStart) {
            SetLastError(WSAECONNABORTED_CODE);
            throw EIdClosedSocket("Disconnected.");
        }
    };
    curl_off_t reported = -1;
    bool finished = false;
    while (!finished) {
        std::vector<std::string> replies;
        curl_off_t uploaded = 0;
        curl_off_t uploadTotal = 0;
        {
            std::unique_lock lock(s.mutex);
            // The timeout makes the loop pump events at least once per interval even while the
            // server is silent.
            s.changed.wait_for(lock, std::chrono::milliseconds(kEventPumpIntervalMs),
                               [&] { return s.finished || !s.newReplies.empty(); });
            finished = s.finished;
            // Takes every queued reply at once and leaves the queue empty for the worker.
            replies.swap(s.newReplies);
            uploaded = s.uploaded;
            uploadTotal = s.uploadTotal;
        }
        if (s.sending) {
            for (const std::string &reply : replies) {
                if (auto handler = m_onStatus)
                    handler(*this, reply);
                // Checked after each handler, so a Disconnect inside OnStatus stops the rest of
                // the replies from being reported.
                checkAbort();
            }
            // Reported only when the count moved and something has gone out.
            if (uploaded != reported && uploaded > 0) {
                // libcurl does not know the size of an encoded mail: the
                // estimate made before the session stands in for it.
                reported = uploaded;
                // For example, with libcurl's total unknown (0), an estimate of 40000 and 12000
                // sent, the total is 40000; past the estimate the total follows sent.
                m_bytesTotal = std::max<std::int64_t>({uploadTotal, s.estimatedTotal, uploaded});
                m_bytesSent = uploaded;
                if (auto handler = m_onPacketSent)
                    handler(*this, m_bytesSent, m_bytesTotal);
                checkAbort();
            }
        }
        // Once the worker has finished there is no more pumping; the loop ends after reporting the
        // last replies.
        if (!finished) {
            ProcessPendingEvents();
            checkAbort();
        }
    }
    s.worker.join();
    const CURLcode result = s.result;
    const long osErrno = s.osErrno;
    // When the estimate overshot, e.g. 35000 sent of 40000, one last event reports 35000 of 35000.
    if (result == CURLE_OK && s.sending && m_bytesSent > 0 && m_bytesSent != m_bytesTotal) {
        // All of it went out: the bar ends full.
        m_bytesTotal = m_bytesSent;
        if (auto handler = m_onPacketSent)
            handler(*this, m_bytesSent, m_bytesTotal);
    }
    if (result == CURLE_OK)
        return;

    // Prefers the server's last error reply, then libcurl's error buffer, then the generic text
    // for the code.
    const std::string reason = s.lastReplyCode >= 400 ? s.lastReply
                               : s.errorText[0]       ? std::string(s.errorText)
                                                      : std::string(curl_easy_strerror(result));
    // Connect's session: a failure is a connection failure, reported through OnInvalidHost or
    // OnConnectionFailed before throwing.
    if (!s.sending) {
        if (result == CURLE_COULDNT_RESOLVE_HOST) {
            if (auto handler = m_onInvalidHost)
                handler(*this);
            RaiseSocketError(WSAHOST_NOT_FOUND_CODE, reason);
        }
        if (auto handler = m_onConnectionFailed)
            handler(*this);
        if (result == CURLE_OPERATION_TIMEDOUT)
            RaiseSocketError(WSAETIMEDOUT_CODE, reason);
        if (result == CURLE_COULDNT_CONNECT)
            RaiseSocketError(osErrno ? LastErrorFromErrno(static_cast<int>(osErrno)) : WSAECONNREFUSED_CODE, reason);
        // The server answered but refused, so this is a protocol error, and LastError is set to
        // success.
        if (s.lastReplyCode >= 400) {
            SetLastError(ERROR_SUCCESS_CODE);
            throw EIdProtocolReplyError(s.lastReplyCode, reason);
        }
        RaiseSocketError(osErrno ? LastErrorFromErrno(static_cast<int>(osErrno)) : WSAECONNRESET_CODE, reason);
    }

    // A refused recipient goes before every other send failure and carries its own code, not the
    // last reply's.
    if (!s.refusedRecipient.empty()) {
        if (auto handler = m_onRecipientNotFound)
            handler(*this, s.refusedRecipient);
        SetLastError(ERROR_SUCCESS_CODE);
        throw EIdProtocolReplyError(s.refusedCode, reason);
    }
    // Any other send failure fires OnFailure with the reason, then throws a timeout, a reply error
    // or a socket error.
    if (auto handler = m_onFailure)
        handler(*this, reason);
    if (result == CURLE_OPERATION_TIMEDOUT)
        RaiseSocketError(WSAETIMEDOUT_CODE, reason);
    if (s.lastReplyCode >= 400) {
        SetLastError(ERROR_SUCCESS_CODE);
        throw EIdProtocolReplyError(s.lastReplyCode, reason);
    }
    RaiseSocketError(osErrno ? LastErrorFromErrno(static_cast<int>(osErrno)) : WSAECONNRESET_CODE, reason);
}

void TNMSMTP::Connect() {
    // Refused while any session of this client runs, including one suspended below the current
    // handler.
    if (m_sessionDepth > 0)
        throw EIdClientBusy("The SMTP client is busy with another session.");
    // Cleared first, so a failed Connect leaves the client disconnected.
    m_connected = false;
    if (!IsHostName(m_host)) {
        if (auto handler = m_onInvalidHost)
            handler(*this);
        RaiseSocketError(WSAHOST_NOT_FOUND_CODE, "Invalid host name.");
    }

    auto alive = m_alive;
    const SessionDepth depth(m_sessionDepth, alive);

    Session s;
    Prepare(s);
    // Greeting, EHLO and STARTTLS, then the session ends.
    curl_easy_setopt(s.easy, CURLOPT_CONNECT_ONLY, 1L);
    Run(s);
    // Reached only when Run returned without throwing.
    m_connected = true;
    if (auto handler = m_onConnect)
        handler(*this);
}

void TNMSMTP::SendMail() {
    if (m_sessionDepth > 0)
        throw EIdClientBusy("The SMTP client is busy with another session.");
    // A successful Connect is required, but the mail goes out in a fresh session of its own.
    if (!m_connected)
        throw EIdNotConnected("Not connected.");

    // Everything is checked before anything is sent.
    const TPostMessage &m = m_message;
    CheckAddress("sender", m.FromAddress);
    if (m.ToAddress.empty())
        throw EIdInvalidRequest("No recipient");
    for (const std::string &to : m.ToAddress)
        CheckAddress("recipient", to);
    CheckHeaderValue("sender name", m.FromName);
    CheckHeaderValue("subject", m.Subject);
    CheckHeaderValue("program name", m.LocalProgram);
    CheckHeaderValue("date", m.Date);
    for (const std::string &file : m.Attachments) {
        std::error_code error;
        std::ifstream probe;
        // Each attachment must be a regular file that opens now; a directory or a missing file
        // fires OnAttachmentNotFound and throws before any connection.
        if (std::filesystem::is_regular_file(file, error))
            probe.open(file, std::ios::binary);
        if (!probe.is_open()) {
            if (auto handler = m_onAttachmentNotFound)
                handler(*this, file);
            SetLastError(ERROR_FILE_NOT_FOUND_CODE);
            throw EFOpenError("Cannot open file \"" + file + "\".");
        }
    }

    auto alive = m_alive;
    const SessionDepth depth(m_sessionDepth, alive);
    m_bytesTotal = 0;
    m_bytesSent = 0;

    Session s;
    s.sending = true;
    Prepare(s);
    CURL *e = s.easy;

    std::string to;
    for (const std::string &address : m.ToAddress) {
        // Envelope and To header use the same "<address>" form; three recipients give "To: <a>,
        // <b>, <c>".
        s.recipients = curl_slist_append(s.recipients, ("<" + address + ">").c_str());
        to += (to.empty() ? "" : ", ") + ("<" + address + ">");
    }
    std::vector<std::string> headers = {
        "Date: " + (m.Date.empty() ? MailDate(std::time(nullptr)) : m.Date),
        "From: " + (m.FromName.empty() ? "" : DisplayName(m.FromName) + " ") + "<" + m.FromAddress + ">",
        "To: " + to,
        "Subject: " + HeaderText(m.Subject),
        "Message-ID: " + MessageId(m.FromAddress),
    };
    if (!m.LocalProgram.empty())
        headers.push_back("X-Mailer: " + HeaderText(m.LocalProgram));
    // Each line of a folded header is an entry of its own: no entry holds a
    // line break, and libcurl ends each with CR LF.
    for (const std::string &header : headers) {
        for (const std::string &line : FoldedHeader(header)) {
            if (line.size() > kMaxHeaderLineLength)
                throw EIdInvalidRequest("Header line too long");
            s.headers = curl_slist_append(s.headers, line.c_str());
        }
    }

    // Base64 takes 4 bytes for 3 and a line break every 76; quoted-printable
    // a little more than the text; the headers and part headers about 1 KiB.
    s.estimatedTotal = 1024 + static_cast<std::int64_t>(m.Body.size()) * 2;
    // For example, 10 body lines of 100 characters give 1024 + 20 + 1050 = 2094; a 300-byte file
    // adds 256 + 400 + 12 = 668.
    for (const std::string &line : m.Body)
        s.estimatedTotal += static_cast<std::int64_t>(line.size()) * 21 / 20;
    for (const std::string &file : m.Attachments) {
        std::error_code error;
        const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file, error));
        // A file whose size cannot be read adds nothing to the estimate.
        if (!error)
            s.estimatedTotal += 256 + (size + 2) / 3 * 4 + (size / 57 + 1) * 2;
    }

    // The MIME tree belongs to the session and is freed in ~Session along with the other lists.
    s.mime = curl_mime_init(e);
    curl_mimepart *text = curl_mime_addpart(s.mime);
    const std::string body = BodyText(m.Body);
    curl_mime_data(text, body.data(), body.size());
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "quoted-printable");
    for (const std::string &file : m.Attachments) {
        curl_mimepart *part = curl_mime_addpart(s.mime);
        // The file is opened again here and may have vanished since the check above.
        if (curl_mime_filedata(part, file.c_str()) != CURLE_OK)
            throw EFOpenError("Cannot open file \"" + file + "\".");
        // The name is ours: libcurl would take the path's base name as it is.
        curl_mime_filename(part, nullptr);
        const std::string name = AttachmentFileName(file);
        curl_slist *partHeaders = nullptr;
        for (const std::string &line : AttachmentDisposition(name))
            partHeaders = curl_slist_append(partHeaders, line.c_str());
        // With ownership passed, libcurl frees partHeaders along with the part.
        curl_mime_headers(part, partHeaders, 1);
        curl_mime_type(part, PictureType(name).c_str());
        curl_mime_encoder(part, "base64");
    }

    curl_easy_setopt(e, CURLOPT_MAIL_FROM, ("<" + m.FromAddress + ">").c_str());
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, s.recipients);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, s.headers);
    curl_easy_setopt(e, CURLOPT_MIMEPOST, s.mime);

    if (auto handler = m_onSendStart)
        handler(*this);
    // An OnSendStart handler may have disconnected or destroyed the client; then no session
    // starts.
    if (!*alive || !m_connected) {
        SetLastError(WSAECONNABORTED_CODE);
        throw EIdClosedSocket("Disconnected.");
    }
    Run(s);
    // Only after success: a failed send leaves the message as it was for a retry.
    if (m_clearParams)
        m_message.Clear();
    if (auto handler = m_onSuccess)
        handler(*this);
}

} // namespace platform
