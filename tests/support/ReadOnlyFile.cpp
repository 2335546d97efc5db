/*
 * Makes a file read-only with chattr +i when the effective user is root, and otherwise by clearing
 * its write bits. The destructor undoes whichever was applied.
 */
#include "tests/support/ReadOnlyFile.h"

#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

namespace {

bool Chattr(const char *flag, const std::string &file) {
    QProcess tool;
    tool.start("chattr", {flag, QString::fromStdString(file)});
    // Counts as success only when the tool exits normally with code 0 within 30 s.
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

} // namespace

ScopedReadOnlyFile::ScopedReadOnlyFile(std::string file) : m_file(std::move(file)) {
    if (geteuid() == 0) {
        m_immutable = Chattr("+i", m_file);
        m_done = m_immutable;
    } else {
        struct stat st {};
        // Keeps the read and execute bits only, so 0644 becomes 0444.
        m_done = stat(m_file.c_str(), &st) == 0 && chmod(m_file.c_str(), st.st_mode & 0555) == 0;
        // Recorded even when stat fails, but the destructor restores it only when m_done is set.
        m_mode = st.st_mode & 07777;
    }
}

ScopedReadOnlyFile::~ScopedReadOnlyFile() {
    if (m_immutable)
        Chattr("-i", m_file);
    else if (m_done)
        chmod(m_file.c_str(), m_mode);
}

} // namespace testing_support
