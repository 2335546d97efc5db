#pragma once
// The console's SMTP client (libcurl), with the state and the events the
// console's mail form expects of its component `SMTP`:
//
//  * `Connect()` opens a session with Host:Port (greeting, EHLO with UserID as
//    the client's name, STARTTLS when the server offers it), checks that the
//    server answers and ends the session again; from then on the client counts
//    as connected until `Disconnect()`. Events: OnConnect on success;
//    OnInvalidHost when the name does not resolve or is no host name
//    (EIdSocketError 11001); OnConnectionFailed when the server cannot be
//    reached or does not greet (EIdSocketError with the reason's number).
//  * `SendMail()` sends `PostMessage()` in a session of its own. It checks the
//    message first (OnAttachmentNotFound and EFOpenError for an attachment
//    that is no readable regular file; EIdInvalidRequest for a control
//    character in a header value, an address that is not one plain
//    address, or a header with a line that no fold brings within 998
//    characters) and then reports OnSendStart, OnStatus with each reply of the
//    server, OnPacketSent as the mail goes out, and at the end OnSuccess, or
//    OnRecipientNotFound for a refused recipient (EIdProtocolReplyError with
//    the server's code), or OnFailure with the reason (and an exception).
//    After a success with `ClearParams()` on, the message fields are emptied.
//  * The mail is MIME: one text/plain part in UTF-8, quoted-printable, with
//    CR LF line ends (the body lines), then each attachment in base64 with a
//    file name made by the client from the path's base name (control
//    characters, quotes and backslashes dropped; non-ASCII or long names
//    given in RFC 2231 form, split into continuations, beside an ASCII
//    stand-in). Headers: Date (`MailDate` when the message has none),
//    From (the name quoted, or RFC 2047 encoded when it is not plain ASCII),
//    To, Subject (encoded likewise), Message-ID, X-Mailer (LocalProgram);
//    every header is folded at its blanks to lines of at most 78 characters
//    where it can be (MailHeaders.h).
//  * Time limits: ConnectTimeout for a connection, ReadTimeout for each reply,
//    Timeout for a whole session (10060 when one runs out).
//  * Blocking like the HTTP client: the main thread's events are processed at
//    least every kEventPumpIntervalMs while a session runs, so windows stay
//    alive. (libcurl itself runs on a thread of the session, because it
//    waits for the reply to the mail data without returning.)
//    `Disconnect()` from a handler entered meanwhile (a cancel button)
//    aborts the session within a second; it fails with EIdClosedSocket and
//    reports no further event. A second Connect or SendMail while one is suspended
//    further down the stack raises EIdClientBusy. Events run on the calling
//    thread, outside libcurl.
//
// Example:
//     platform::TNMSMTP smtp;
//     smtp.SetHost("smtp.example.org");
//     smtp.SetUserID("ana");
//     smtp.PostMessage().FromAddress = "ana@example.org";
//     smtp.PostMessage().ToAddress = {"bia@example.org"};
//     smtp.PostMessage().Body = {"Oi!"};
//     smtp.Connect();   // raises when the server cannot be reached
//     smtp.SendMail();  // raises when the mail was not accepted
//     smtp.Disconnect();

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The fields of one mail.
struct TPostMessage {
    std::string FromAddress;
    std::string FromName;
    std::string Subject;
    // Sent as X-Mailer when not empty.
    std::string LocalProgram;
    // The Date header; the time of sending in MailDate form when empty.
    std::string Date;
    std::vector<std::string> ToAddress;
    std::vector<std::string> Body;
    // Paths of the files to attach.
    std::vector<std::string> Attachments;

    // Empties the fields of one mail: recipients, body, attachments and date.
    void Clear();
};

// A date and time as mail headers carry it (RFC 5322), in local time with its
// offset, e.g. "Mon, 14 Dec 2026 21:30:41 +0100".
std::string MailDate(std::time_t when);

// The file name an attachment gets: the base name of the path without control
// characters, quotes and backslashes ("imagem" when nothing is left).
std::string AttachmentFileName(const std::string &path);

class TNMSMTP {
public:
    using NotifyEvent = std::function<void(TNMSMTP &sender)>;
    using TextEvent = std::function<void(TNMSMTP &sender, const std::string &text)>;
    using PacketEvent = std::function<void(TNMSMTP &sender, std::int64_t sent, std::int64_t total)>;

    TNMSMTP();
    ~TNMSMTP();
    TNMSMTP(const TNMSMTP &) = delete;
    TNMSMTP &operator=(const TNMSMTP &) = delete;

    const std::string &Host() const { return m_host; }
    void SetHost(const std::string &host) { m_host = host; }
    int Port() const { return m_port; }
    void SetPort(int port) { m_port = port; }
    // The name the client gives the server when it connects (EHLO); empty
    // gives the machine's own name.
    const std::string &UserID() const { return m_userID; }
    void SetUserID(const std::string &user) { m_userID = user; }

    TPostMessage &PostMessage() { return m_message; }
    const TPostMessage &PostMessage() const { return m_message; }
    bool ClearParams() const { return m_clearParams; }
    void SetClearParams(bool on) { m_clearParams = on; }

    int ConnectTimeout() const { return m_connectTimeoutMs; }
    void SetConnectTimeout(int ms) { m_connectTimeoutMs = ms; }
    int ReadTimeout() const { return m_readTimeoutMs; }
    void SetReadTimeout(int ms) { m_readTimeoutMs = ms; }
    int Timeout() const { return m_timeoutMs; }
    void SetTimeout(int ms) { m_timeoutMs = ms; }

    void SetOnConnect(NotifyEvent handler) { m_onConnect = std::move(handler); }
    void SetOnInvalidHost(NotifyEvent handler) { m_onInvalidHost = std::move(handler); }
    void SetOnConnectionFailed(NotifyEvent handler) { m_onConnectionFailed = std::move(handler); }
    void SetOnSendStart(NotifyEvent handler) { m_onSendStart = std::move(handler); }
    void SetOnStatus(TextEvent handler) { m_onStatus = std::move(handler); }
    void SetOnRecipientNotFound(TextEvent handler) { m_onRecipientNotFound = std::move(handler); }
    void SetOnAttachmentNotFound(TextEvent handler) { m_onAttachmentNotFound = std::move(handler); }
    void SetOnFailure(TextEvent handler) { m_onFailure = std::move(handler); }
    void SetOnSuccess(NotifyEvent handler) { m_onSuccess = std::move(handler); }
    void SetOnPacketSent(PacketEvent handler) { m_onPacketSent = std::move(handler); }

    void Connect();
    // Ends the connected state; aborts a session under way. Never raises.
    void Disconnect() noexcept;
    bool Connected() const { return m_connected || m_sessionDepth > 0; }
    // A session of this client is under way (possibly suspended below).
    bool Busy() const { return m_sessionDepth > 0; }
    void SendMail();

    // Bytes of the mail being sent, and how many have gone out.
    std::int64_t BytesTotal() const { return m_bytesTotal; }
    std::int64_t BytesSent() const { return m_bytesSent; }

    // Tests only: connections to "HOST:PORT" go to "HOST2:PORT2" instead, for
    // each entry "HOST:PORT:HOST2:PORT2" (every client of the process).
    static void SetConnectToForTesting(std::vector<std::string> entries);
    // Tests only: certificates are checked against this file of trusted
    // certificates instead of the system's (empty: the system's again).
    static void SetTrustedCertificatesForTesting(std::string file);

private:
    struct Session;
    friend struct Session;

    void Prepare(Session &session);
    void Run(Session &session);

    std::string m_host;
    int m_port = 25;
    std::string m_userID;
    TPostMessage m_message;
    bool m_clearParams = true;
    int m_connectTimeoutMs = 30000;
    int m_readTimeoutMs = 60000;
    int m_timeoutMs = 600000;

    NotifyEvent m_onConnect;
    NotifyEvent m_onInvalidHost;
    NotifyEvent m_onConnectionFailed;
    NotifyEvent m_onSendStart;
    TextEvent m_onStatus;
    TextEvent m_onRecipientNotFound;
    TextEvent m_onAttachmentNotFound;
    TextEvent m_onFailure;
    NotifyEvent m_onSuccess;
    PacketEvent m_onPacketSent;

    // False once the client is destroyed: a session suspended below a handler
    // that destroyed it ends without touching it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_connected = false;
    int m_sessionDepth = 0;
    // Bumped by Disconnect; a session fails when it changed under it.
    std::uint64_t m_disconnects = 0;
    std::int64_t m_bytesTotal = 0;
    std::int64_t m_bytesSent = 0;
};

} // namespace platform
