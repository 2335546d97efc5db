/*
 * Starts the SMTP peer as a child Python process in a fresh /tmp folder and learns its port from
 * the first line the peer writes to standard output. The peer appends one JSON object per line to
 * a log file in that folder. Greetings and Mails read and parse that whole log again on each call,
 * so they show everything up to that moment. The destructor stops the process and deletes the
 * folder, including the certificate and key made for STARTTLS. ClosedPort stands apart and needs
 * no server.
 */
#include "tests/support/TestSmtpServer.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

namespace {

const char *const Python = "/usr/bin/python3";

// A value that is not a string reads as empty, so a missing field gives empty bytes.
std::string Bytes64(const QJsonValue &value) {
    const QByteArray bytes = QByteArray::fromBase64(value.toString().toLatin1());
    return bytes.toStdString();
}

// A missing or unreadable log gives no entries, and blank lines are skipped; a line that is not a
// JSON object becomes an empty object, so every lookup on it finds nothing.
std::vector<QJsonObject> Entries(const std::string &log) {
    std::vector<QJsonObject> entries;
    QFile file(QString::fromStdString(log));
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            entries.push_back(QJsonDocument::fromJson(line).object());
    }
    return entries;
}

} // namespace

// Linear scan in the map's key order, ignoring case: "content-type" finds "Content-Type"; empty
// when no key matches.
std::string ReceivedMail::Header(const std::string &name) const {
    for (const auto &[key, value] : headers) {
        if (QString::fromStdString(key).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

TestSmtpServer::TestSmtpServer(bool starttls) : m_process(std::make_unique<QProcess>()) {
    // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array, not
    // a literal.
    char name[] = "/tmp/muralto-smtp-XXXXXX";
    if (!mkdtemp(name))
        throw std::runtime_error("no temporary folder for the SMTP peer");
    m_folder = name;
    m_log = m_folder + "/log";
    // The peer's arguments are the script and the log path, followed by the certificate and key
    // paths only when STARTTLS is wanted.
    QStringList arguments = {MURALTO_SMTP_PEER, QString::fromStdString(m_log)};
    if (starttls) {
        m_cert = m_folder + "/cert.pem";
        const std::string key = m_folder + "/key.pem";
        QProcess openssl;
        // A self-signed certificate valid for one day; -nodes leaves the key unencrypted so the
        // peer can load it without a passphrase.
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                  "/CN=smtp.example.test", "-addext", "subjectAltName=DNS:smtp.example.test", "-keyout",
                                  QString::fromStdString(key), "-out", QString::fromStdString(m_cert)});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            throw std::runtime_error("no certificate for the SMTP peer");
        arguments << QString::fromStdString(m_cert) << QString::fromStdString(key);
    }
    // Only the peer's stderr is forwarded to the test's; stdout stays readable so the port line
    // can be read.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(Python, arguments);
    if (!m_process->waitForStarted(10000))
        throw std::runtime_error("the SMTP peer does not start");
    // waitForReadyRead may return with part of a line, so this waits until a whole line is
    // buffered.
    while (!m_process->canReadLine()) {
        if (!m_process->waitForReadyRead(20000))
            throw std::runtime_error("the SMTP peer names no port");
    }
    // toInt gives 0 for text that is not a number, which the next check rejects.
    m_port = m_process->readLine().trimmed().toInt();
    if (m_port <= 0)
        throw std::runtime_error("the SMTP peer names no port");
}

TestSmtpServer::~TestSmtpServer() {
    // Closing the peer's stdin asks it to end; after 3 s it is killed, and after 3 s more the
    // destructor goes on regardless.
    m_process->closeWriteChannel();
    if (!m_process->waitForFinished(3000)) {
        m_process->kill();
        m_process->waitForFinished(3000);
    }
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(m_folder, error);
}

std::vector<std::string> TestSmtpServer::Greetings() const {
    std::vector<std::string> names;
    for (const QJsonObject &entry : Entries(m_log)) {
        if (entry["event"].toString() == "ehlo")
            names.push_back(entry["name"].toString().toStdString());
    }
    return names;
}

std::vector<ReceivedMail> TestSmtpServer::Mails() const {
    std::vector<ReceivedMail> mails;
    for (const QJsonObject &entry : Entries(m_log)) {
        // Only "mail" entries count; a field absent from an entry leaves the member empty or
        // false.
        if (entry["event"].toString() != "mail")
            continue;
        ReceivedMail mail;
        mail.helo = entry["helo"].toString().toStdString();
        mail.tls = entry["tls"].toBool();
        mail.from = entry["from"].toString().toStdString();
        for (const QJsonValue &to : entry["to"].toArray())
            mail.to.push_back(to.toString().toStdString());
        mail.raw = Bytes64(entry["raw"]);
        const QJsonObject headers = entry["headers"].toObject();
        for (auto it = headers.begin(); it != headers.end(); ++it)
            mail.headers[it.key().toStdString()] = it.value().toString().toStdString();
        mail.contentType = entry["content_type"].toString().toStdString();
        mail.dateOk = entry["date_ok"].toBool();
        for (const QJsonValue &value : entry["parts"].toArray()) {
            const QJsonObject p = value.toObject();
            // Braced in ReceivedPart's member order: type, charset, encoding, disposition,
            // filename, payload.
            mail.parts.push_back({p["type"].toString().toStdString(), p["charset"].toString().toStdString(),
                                  p["encoding"].toString().toStdString(), p["disposition"].toString().toStdString(),
                                  p["filename"].toString().toStdString(), Bytes64(p["payload"])});
        }
        mails.push_back(std::move(mail));
    }
    return mails;
}

// Binding to port 0 makes the kernel pick a free port, getsockname reads back which one it chose,
// and closing the socket leaves nothing listening there.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    const int port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

} // namespace testing_support
