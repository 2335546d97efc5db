/*
 * Starts the helper as "lock <mode> <holdMs>" and waits for it to print "locked". Release closes
 * its input and waits for it to end; the destructor does the same.
 */
#include "tests/support/StoreLock.h"

namespace testing_support {

StoreLock::StoreLock(const std::string &helper, Kind kind, int holdMs) {
    // The helper's errors go straight to the test's error output, and only its standard output is
    // read here.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const char *mode = kind == AllAccess         ? "all"
                       : kind == WritesOnly      ? "write"
                       : kind == ReadTransaction ? "read"
                                                 : "open";
    m_process.start(QString::fromStdString(helper), {"lock", mode, QString::number(holdMs)});
    // Other lines are skipped. If the helper falls silent for 30 s or exits, m_held stays false.
    while (m_process.waitForReadyRead(30000))
        if (m_process.canReadLine() && m_process.readLine().trimmed() == "locked") {
            m_held = true;
            break;
        }
}

StoreLock::~StoreLock() { Release(); }

void StoreLock::Release() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.closeWriteChannel();
    // If the helper has not ended within 30 s it is killed and then awaited up to 5 s more.
    if (!m_process.waitForFinished(30000))
        m_process.kill();
    m_process.waitForFinished(5000);
    m_held = false;
}

} // namespace testing_support
