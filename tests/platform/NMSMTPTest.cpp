/*
 * Runs TNMSMTP against a local TestSmtpServer. The fixture routes smtp.example.test port 25 to the
 * peer's loopback port, fills in a default message, and attaches EventLog to record the client's
 * events in order. The tests call Connect and then SendMail, then check the mail as the peer
 * parsed it, the raw lines, the events and the fields left in PostMessage. They cover refusals of
 * values that could add commands or headers, missing attachments, unreachable hosts, cancelling,
 * reentrancy, date formatting, attachment naming, and STARTTLS with certificate checking.
 */
#include "platform/net/NMSMTP.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"

#include "tests/support/Pictures.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestSmtpServer.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

using namespace platform;
using testing_support::ReceivedMail;
using testing_support::TestSmtpServer;

namespace {

// The events of one client as text, in order.
struct EventLog {
    std::vector<std::string> events;
    std::int64_t lastSent = -1;
    std::int64_t lastTotal = -1;
    void Attach(TNMSMTP &smtp) {
        smtp.SetOnConnect([this](TNMSMTP &) { events.push_back("connect"); });
        smtp.SetOnInvalidHost([this](TNMSMTP &) { events.push_back("invalid host"); });
        smtp.SetOnConnectionFailed([this](TNMSMTP &) { events.push_back("connection failed"); });
        smtp.SetOnSendStart([this](TNMSMTP &) { events.push_back("send start"); });
        smtp.SetOnStatus([this](TNMSMTP &, const std::string &) {
            // Consecutive status messages are recorded as one "status" entry, so the expected
            // sequence does not depend on how many there are.
            if (events.empty() || events.back() != "status")
                events.push_back("status");
        });
        smtp.SetOnRecipientNotFound([this](TNMSMTP &, const std::string &to) { events.push_back("recipient " + to); });
        smtp.SetOnAttachmentNotFound([this](TNMSMTP &, const std::string &f) { events.push_back("attachment " + f); });
        smtp.SetOnFailure([this](TNMSMTP &, const std::string &) { events.push_back("failure"); });
        smtp.SetOnSuccess([this](TNMSMTP &) { events.push_back("success"); });
        // Only the most recent packet figures are kept, for comparing the final sent count with
        // the total.
        smtp.SetOnPacketSent([this](TNMSMTP &, std::int64_t sent, std::int64_t total) {
            lastSent = sent;
            lastTotal = total;
        });
    }
    bool Has(const std::string &event) const { return std::find(events.begin(), events.end(), event) != events.end(); }
};

// A client whose "smtp.example.test" is the peer on 127.0.0.1.
class NMSMTPTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each mapping has the form name:port:address:port, sending connections for that name and
        // port to the peer.
        TNMSMTP::SetConnectToForTesting({"smtp.example.test:25:127.0.0.1:" + std::to_string(m_peer.Port())});
        m_smtp.SetHost("smtp.example.test");
        m_smtp.SetUserID("ana");
        m_smtp.SetConnectTimeout(5000);
        m_smtp.SetTimeout(20000);
        m_log.Attach(m_smtp);
        TPostMessage &m = m_smtp.PostMessage();
        m.FromAddress = "ana@example.test";
        m.FromName = "ana";
        m.Subject = "Imagem compartilhada pelo Muralto";
        m.LocalProgram = "Muralto";
        m.ToAddress = {"bia@example.test"};
        m.Body = {"Muralto Oi!"};
    }
    // Clears the mapping so it does not carry over into later tests.
    void TearDown() override { TNMSMTP::SetConnectToForTesting({}); }

    TestSmtpServer m_peer;
    TNMSMTP m_smtp;
    EventLog m_log;
    testing_support::TempDir m_dir;
};

} // namespace

TEST_F(NMSMTPTest, MailArrivesAsMimeWithTheBodyIntactAndThePictureInBase64) {
    // A name with a control character and quotes, as a file system allows.
    const std::string picture = m_dir.File("fo\"t'o\x01.jpg");
    const std::string bytes = testing_support::ReadFileBytes(testing_support::PictureFixture("photo.jpg"));
    testing_support::WriteFileBytes(picture, bytes);
    TPostMessage &m = m_smtp.PostMessage();
    m.FromName = "Ana Conceição";
    // The body includes a lone ".", an empty line and bare LF and CR. The payload checked below
    // shows each line, and each bare break, ending in CR LF, with the "." line arriving intact.
    m.Body = {"Muralto olá", ".", "", "duas\nlinhas\rsoltas"};
    m.Attachments = {picture};

    m_smtp.Connect();
    EXPECT_TRUE(m_smtp.Connected());
    m_smtp.SendMail();
    m_smtp.Disconnect();

    const auto mails = m_peer.Mails();
    ASSERT_EQ(mails.size(), 1u);
    const ReceivedMail &mail = mails[0];
    EXPECT_EQ(mail.helo, "ana");
    EXPECT_FALSE(mail.tls); // the server offers no STARTTLS
    EXPECT_EQ(mail.from, "ana@example.test");
    EXPECT_EQ(mail.to, std::vector<std::string>{"bia@example.test"});
    EXPECT_EQ(mail.contentType, "multipart/mixed");
    EXPECT_EQ(mail.Header("From"), "Ana Conceição <ana@example.test>");
    EXPECT_EQ(mail.Header("To"), "bia@example.test");
    EXPECT_EQ(mail.Header("Subject"), "Imagem compartilhada pelo Muralto");
    EXPECT_EQ(mail.Header("X-Mailer"), "Muralto");
    EXPECT_NE(mail.Header("Message-ID").find("@example.test>"), std::string::npos);
    EXPECT_TRUE(mail.dateOk) << mail.Header("Date");
    // The sender's name never stands in the headers unencoded.
    EXPECT_EQ(mail.raw.find("Conceição"), std::string::npos);

    ASSERT_EQ(mail.parts.size(), 2u);
    EXPECT_EQ(mail.parts[0].type, "text/plain");
    EXPECT_EQ(mail.parts[0].charset, "utf-8");
    EXPECT_EQ(mail.parts[0].encoding, "quoted-printable");
    EXPECT_EQ(mail.parts[0].payload, "Muralto olá\r\n.\r\n\r\nduas\r\nlinhas\r\nsoltas\r\n");
    EXPECT_EQ(mail.parts[1].type, "image/jpeg");
    EXPECT_EQ(mail.parts[1].encoding, "base64");
    EXPECT_EQ(mail.parts[1].disposition, "attachment");
    EXPECT_EQ(mail.parts[1].filename, "foto.jpg");
    EXPECT_EQ(mail.parts[1].payload, bytes);

    EXPECT_EQ(m_log.events, (std::vector<std::string>{"connect", "send start", "status", "success"}));
    // The total exceeds the picture's size because base64 and the headers add to it, and the last
    // report must reach that total.
    EXPECT_GT(m_log.lastTotal, static_cast<std::int64_t>(bytes.size()));
    EXPECT_EQ(m_log.lastSent, m_log.lastTotal);
    // The fields of the mail are emptied after the success; the sender stays.
    EXPECT_TRUE(m_smtp.PostMessage().ToAddress.empty());
    EXPECT_TRUE(m_smtp.PostMessage().Body.empty());
    EXPECT_TRUE(m_smtp.PostMessage().Attachments.empty());
    EXPECT_EQ(m_smtp.PostMessage().FromAddress, "ana@example.test");
}

// The non-ASCII name arrives whole in its decoded form. The raw plain filename also holds an ASCII
// fallback: "ê" is two UTF-8 bytes, so it becomes two underscores.
TEST_F(NMSMTPTest, NonAsciiPictureNameGoesInBothForms) {
    const std::string picture = m_dir.File("praia três.jpg");
    testing_support::WriteFileBytes(picture, "JPEG");
    m_smtp.PostMessage().Attachments = {picture};
    m_smtp.PostMessage().Subject = "Imagem à venda";
    m_smtp.Connect();
    m_smtp.SendMail();
    const auto mails = m_peer.Mails();
    ASSERT_EQ(mails.size(), 1u);
    ASSERT_EQ(mails[0].parts.size(), 2u);
    EXPECT_EQ(mails[0].parts[1].filename, "praia três.jpg");
    EXPECT_EQ(mails[0].Header("Subject"), "Imagem à venda");
    EXPECT_NE(mails[0].raw.find("filename=\"praia tr__s.jpg\""), std::string::npos);
}

// Every line of the mail as it arrived, CR LF removed.
static std::vector<std::string> RawLines(const std::string &raw) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; start < raw.size(); start = end + 2) {
        end = raw.find("\r\n", start);
        if (end == std::string::npos)
            end = raw.size();
        lines.push_back(raw.substr(start, end - start));
    }
    return lines;
}

// Appends whole copies while the result stays within the byte count, so a multibyte character is
// never cut. For example, "ação " is 7 bytes, so 240 allows 34 copies, 238 bytes, and the name
// with ".jpg" is 242 bytes.
static std::string Repeated(const std::string &text, std::size_t bytes) {
    std::string out;
    while (out.size() + text.size() <= bytes)
        out += text;
    return out;
}

TEST_F(NMSMTPTest, LongPictureNamesAndHeadersArriveInLinesOfAtMost78Characters) {
    // Names up to what a file system holds (255 bytes), and a long sender name.
    const std::string names[] = {
        Repeated("ação ", 240) + ".jpg",
        Repeated("São João ", 200) + "x.jpeg",
        Repeated("日本の海", 240) + ".jpg",
        Repeated("🌅", 248) + ".jpg",
        std::string(240, 'a') + ".jpg",
        Repeated("praia longa ", 240) + ".jpg",
        "Praia do Forte, Bahia - a família toda.jpg",
    };
    const std::string sender = Repeated("Maria da Conceicao ", 120);
    for (const std::string &name : names) {
        ASSERT_LE(name.size(), 255u);
        const std::string picture = m_dir.File(name);
        testing_support::WriteFileBytes(picture, "JPEG");
        m_smtp.PostMessage().Attachments = {picture};
        m_smtp.PostMessage().ToAddress = {"bia@example.test"};
        m_smtp.PostMessage().FromName = sender;
        m_smtp.Connect();
        EXPECT_NO_THROW(m_smtp.SendMail()) << name;
        m_smtp.Disconnect();
    }
    const auto mails = m_peer.Mails();
    ASSERT_EQ(mails.size(), std::size(names));
    for (std::size_t i = 0; i < mails.size(); ++i) {
        const ReceivedMail &mail = mails[i];
        ASSERT_EQ(mail.parts.size(), 2u) << names[i];
        EXPECT_EQ(mail.parts[1].filename, names[i]);
        EXPECT_EQ(mail.parts[1].payload, "JPEG");
        EXPECT_EQ(mail.Header("From"), sender + " <ana@example.test>");
        // Every raw line must be at most 78 characters, except the multipart header skipped just
        // below.
        for (const std::string &line : RawLines(mail.raw)) {
            // libcurl writes this header itself, boundary and all.
            if (line.rfind("Content-Type: multipart/mixed; boundary=", 0) == 0)
                continue;
            EXPECT_LE(line.size(), 78u) << names[i] << ": " << line;
        }
    }
    // The long names came as numbered continuations.
    EXPECT_NE(mails[0].raw.find("filename*0*=UTF-8''a%C3%A7%C3%A3o%20"), std::string::npos);
    EXPECT_NE(mails[0].raw.find("filename*1*="), std::string::npos);
}

// The peer refuses the address with 550. Only the recipient event fires, neither success nor
// failure, nothing is delivered, and the fields stay for another try.
TEST_F(NMSMTPTest, RefusedRecipientIsReportedAndNothingIsDelivered) {
    m_smtp.PostMessage().ToAddress = {"unknown@example.test"};
    m_smtp.Connect();
    try {
        m_smtp.SendMail();
        FAIL() << "no error";
    } catch (const EIdProtocolReplyError &e) {
        EXPECT_EQ(e.ReplyErrorCode(), 550);
    }
    EXPECT_TRUE(m_log.Has("recipient unknown@example.test"));
    EXPECT_FALSE(m_log.Has("success"));
    EXPECT_FALSE(m_log.Has("failure"));
    EXPECT_TRUE(m_peer.Mails().empty());
    // The fields stay for another try.
    EXPECT_EQ(m_smtp.PostMessage().ToAddress, std::vector<std::string>{"unknown@example.test"});
}

TEST_F(NMSMTPTest, AddressesAndHeaderValuesThatCouldAddCommandsOrHeadersAreRefusedBeforeSending) {
    struct Case {
        const char *what;
        std::function<void(TPostMessage &)> change;
    };
    const std::vector<Case> cases = {
        {"recipient with CR LF",
         [](TPostMessage &m) { m.ToAddress = {"bia@example.test\r\nRCPT TO:<eva@example.test>"}; }},
        {"recipient with LF", [](TPostMessage &m) { m.ToAddress = {"bia@example.test\nDATA"}; }},
        {"recipient closing the bracket", [](TPostMessage &m) { m.ToAddress = {"bia@example.test> NOTIFY=NEVER"}; }},
        {"recipient list", [](TPostMessage &m) { m.ToAddress = {"bia@example.test,eva@example.test"}; }},
        {"recipient with a blank", [](TPostMessage &m) { m.ToAddress = {"bia @example.test"}; }},
        {"empty recipient", [](TPostMessage &m) { m.ToAddress = {""}; }},
        {"no recipient", [](TPostMessage &m) { m.ToAddress.clear(); }},
        {"sender with CR LF", [](TPostMessage &m) { m.FromAddress = "ana@example.test\r\nRSET"; }},
        {"sender name with a header", [](TPostMessage &m) { m.FromName = "ana\r\nBcc: eva@example.test"; }},
        {"subject with a header", [](TPostMessage &m) { m.Subject = "Oi\r\nBcc: eva@example.test"; }},
        {"date with a header", [](TPostMessage &m) { m.Date = "hoje\nBcc: eva@example.test"; }},
        {"recipient longer than a line",
         [](TPostMessage &m) { m.ToAddress = {std::string(990, 'b') + "@example.test"}; }},
    };
    // Connects once and notes how many greetings the peer has seen, so the final check can show
    // that no case opened another session.
    m_smtp.Connect();
    const std::size_t sessions = m_peer.Greetings().size();
    for (const Case &c : cases) {
        // Rerunning SetUp restores the default message before each case applies its single change.
        // Each change must be refused with EIdInvalidRequest before any "send start".
        SetUp();
        c.change(m_smtp.PostMessage());
        EXPECT_THROW(m_smtp.SendMail(), EIdInvalidRequest) << c.what;
    }
    EXPECT_EQ(m_peer.Greetings().size(), sessions);
    EXPECT_TRUE(m_peer.Mails().empty());
    EXPECT_FALSE(m_log.Has("send start"));
}

TEST_F(NMSMTPTest, MissingAttachmentIsReportedAndNothingIsSent) {
    // Both a missing file and a folder count as not found. Each raises EFOpenError with
    // ERROR_FILE_NOT_FOUND and reports the attachment before any send starts.
    for (const std::string &file : {m_dir.File("nada.jpg"), m_dir.Folder()}) {
        m_smtp.PostMessage().Attachments = {file};
        m_smtp.Connect();
        EXPECT_THROW(m_smtp.SendMail(), EFOpenError) << file;
        EXPECT_TRUE(m_log.Has("attachment " + file));
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND_CODE);
    }
    EXPECT_FALSE(m_log.Has("send start"));
    // The loop connects once per file, so the peer sees two greetings and no mail.
    EXPECT_EQ(m_peer.Greetings().size(), 2u); // the two connections, no mail session
    EXPECT_TRUE(m_peer.Mails().empty());
}

TEST_F(NMSMTPTest, ConnectReportsServersThatCannotBeReached) {
    struct Case {
        std::string host;
        int port;
        std::string event;
        int lastError;
    };
    // The closed name points at a port nobody listens on. The other hosts cannot be resolved or
    // are malformed or empty. Each case must fire exactly one event with its own error code, and
    // SendMail afterwards raises EIdNotConnected.
    TNMSMTP::SetConnectToForTesting(
        {"closed.example.test:25:127.0.0.1:" + std::to_string(testing_support::ClosedPort())});
    const std::vector<Case> cases = {
        {"closed.example.test", 25, "connection failed", WSAECONNREFUSED_CODE},
        {"nowhere.invalid", 25, "invalid host", WSAHOST_NOT_FOUND_CODE},
        {"smtp.example.test/x?y", 25, "invalid host", WSAHOST_NOT_FOUND_CODE},
        {"", 25, "invalid host", WSAHOST_NOT_FOUND_CODE},
    };
    for (const Case &c : cases) {
        m_log.events.clear();
        m_smtp.SetHost(c.host);
        try {
            m_smtp.Connect();
            ADD_FAILURE() << c.host << " connected";
        } catch (const EIdSocketError &e) {
            EXPECT_EQ(e.LastError(), c.lastError) << c.host;
        }
        EXPECT_EQ(m_log.events, std::vector<std::string>{c.event}) << c.host;
        EXPECT_FALSE(m_smtp.Connected());
        EXPECT_THROW(m_smtp.SendMail(), EIdNotConnected);
    }
}

TEST_F(NMSMTPTest, DisconnectDuringASlowDataPhaseAbortsTheSend) {
    m_smtp.PostMessage().ToAddress = {"slow@example.test"};
    m_smtp.Connect();
    // The timer disconnects 300 ms into the send. The send ends with EIdClosedSocket, leaves the
    // client neither connected nor busy, and reports neither success nor failure.
    QTimer::singleShot(300, [this] { m_smtp.Disconnect(); });
    EXPECT_THROW(m_smtp.SendMail(), EIdClosedSocket);
    EXPECT_FALSE(m_smtp.Connected());
    EXPECT_FALSE(m_smtp.Busy());
    EXPECT_FALSE(m_log.Has("success"));
    EXPECT_FALSE(m_log.Has("failure"));
}

TEST_F(NMSMTPTest, ASecondSessionWhileOneRunsIsRefused) {
    bool refused = false;
    // The status handler calls SendMail from inside the running send. That second call must be
    // refused with EIdClientBusy, and exactly one mail must arrive.
    m_smtp.SetOnStatus([&](TNMSMTP &sender, const std::string &) {
        try {
            sender.SendMail();
        } catch (const EIdClientBusy &) {
            refused = true;
        }
    });
    m_smtp.Connect();
    m_smtp.SendMail();
    EXPECT_TRUE(refused);
    EXPECT_EQ(m_peer.Mails().size(), 1u);
}

TEST(NMSMTP, MailDateIsRfc5322InLocalTime) {
    struct Case {
        const char *zone;
        std::time_t when;
        const char *text;
    };
    // These are POSIX TZ strings, where the sign is inverted: "BRT3" is three hours behind UTC, so
    // time 0 is 21:00 on the previous day at -0300, and "IST-5:30" gives +0530.
    const Case cases[] = {
        {"UTC0", 0, "Thu, 01 Jan 1970 00:00:00 +0000"},
        {"BRT3", 0, "Wed, 31 Dec 1969 21:00:00 -0300"},
        {"IST-5:30", 1797278441, "Tue, 15 Dec 2026 01:30:41 +0530"},
    };
    for (const Case &c : cases) {
        // The scoped variable changes TZ for one iteration, and tzset makes the C library reread
        // it. The final tzset rereads the TZ restored after the last iteration.
        testing_support::ScopedEnv zone("TZ", std::string(c.zone));
        tzset();
        EXPECT_EQ(MailDate(c.when), c.text) << c.zone;
    }
    tzset();
}

TEST(NMSMTP, AttachmentNamesAreTheCleanBaseName) {
    // The name is the part after the last "/", with quotes, backslashes, apostrophes and control
    // characters removed. That is why CR LF vanishes and the text around it joins. Non-ASCII
    // letters stay, and "imagem" is used when nothing is left.
    const std::pair<const char *, const char *> cases[] = {
        {"/home/ana/Imagens/foto.jpg", "foto.jpg"},
        {"foto.jpg", "foto.jpg"},
        {"/tmp/fo\"to\\'.jpg", "foto.jpg"},
        {"/tmp/a.jpg\r\nBcc: eva@example.test", "a.jpgBcc: eva@example.test"},
        {"/tmp/\x01\x02", "imagem"},
        {"/tmp/dir/", "imagem"},
        {"/tmp/praia três.jpg", "praia três.jpg"},
    };
    for (const auto &[path, name] : cases)
        EXPECT_EQ(AttachmentFileName(path), name) << path;
}

TEST(NMSMTP, StartTlsIsUsedWhenOfferedAndTheCertificateIsChecked) {
    // The peer offers STARTTLS. Its certificate is not trusted at first, so Connect fails with
    // only "connection failed" and does not go on in clear text. Once the peer's certificate file
    // is trusted, the mail arrives over TLS.
    TestSmtpServer peer(true);
    TNMSMTP::SetConnectToForTesting({"smtp.example.test:25:127.0.0.1:" + std::to_string(peer.Port())});
    TNMSMTP smtp;
    EventLog log;
    log.Attach(smtp);
    smtp.SetHost("smtp.example.test");
    smtp.SetUserID("ana");
    smtp.SetConnectTimeout(5000);
    smtp.SetTimeout(20000);

    // A certificate nobody vouches for: no session goes on, also not in clear.
    EXPECT_THROW(smtp.Connect(), EIdSocketError);
    EXPECT_EQ(log.events, std::vector<std::string>{"connection failed"});

    TNMSMTP::SetTrustedCertificatesForTesting(peer.CertFile());
    smtp.PostMessage().FromAddress = "ana@example.test";
    smtp.PostMessage().ToAddress = {"bia@example.test"};
    smtp.PostMessage().Body = {"Oi"};
    smtp.Connect();
    smtp.SendMail();
    TNMSMTP::SetTrustedCertificatesForTesting({});
    TNMSMTP::SetConnectToForTesting({});

    const auto mails = peer.Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(mails[0].tls);
    EXPECT_EQ(mails[0].parts.at(0).payload, "Oi\r\n");
}
