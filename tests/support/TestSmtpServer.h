#pragma once
// A real SMTP server on 127.0.0.1 for the mail tests: smtp_peer.py (aiosmtpd)
// run by the system's Python. It binds a free port and records each session's
// EHLO name and each mail it accepted, with what Python's MIME parser reads
// from it. Recipients whose local part starts with "unknown" are refused
// (550); a mail to one starting with "slow" is answered only after a long
// pause.

#include <QProcess>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

struct ReceivedPart {
    std::string type;        // "text/plain"
    std::string charset;     // "utf-8"
    std::string encoding;    // Content-Transfer-Encoding
    std::string disposition; // "attachment", or empty
    std::string filename;
    std::string payload; // decoded bytes
};

struct ReceivedMail {
    std::string helo;
    std::string from;
    std::vector<std::string> to;
    bool tls = false; // it came over a connection secured by STARTTLS
    std::string raw;  // the message as it arrived
    std::map<std::string, std::string> headers;
    std::string contentType;
    bool dateOk = false; // the Date header parses as RFC 5322
    std::vector<ReceivedPart> parts;

    std::string Header(const std::string &name) const;
};

class TestSmtpServer {
public:
    // With starttls the server offers STARTTLS with a certificate of its own
    // for the name "smtp.example.test" (CertFile), made for the test.
    explicit TestSmtpServer(bool starttls = false);
    ~TestSmtpServer();
    TestSmtpServer(const TestSmtpServer &) = delete;
    TestSmtpServer &operator=(const TestSmtpServer &) = delete;

    int Port() const { return m_port; }
    // The EHLO (or HELO) names of every session so far, in order.
    std::vector<std::string> Greetings() const;
    std::vector<ReceivedMail> Mails() const;
    const std::string &CertFile() const { return m_cert; }

private:
    std::string m_log;
    std::string m_folder;
    std::string m_cert;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

// A port on 127.0.0.1 where nothing listens (bound, then closed again).
int ClosedPort();

} // namespace testing_support
