/*
 * Runs sqlite3 in batch mode with the file and the statements as arguments, and returns what it
 * printed. It throws with the tool's error output when the tool fails, crashes or takes more than
 * 30 s.
 */
#include "tests/support/Sqlite3Tool.h"

#include <QProcess>

#include <stdexcept>

namespace testing_support {

std::string Sqlite3(const std::string &file, const std::string &sql) {
    QProcess tool;
    tool.start("sqlite3", {"-batch", QString::fromStdString(file), QString::fromStdString(sql)});
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        throw std::runtime_error("sqlite3 failed: " + tool.readAllStandardError().toStdString());
    std::string out = tool.readAllStandardOutput().toStdString();
    // Strips every trailing newline, so "1|a\n2|b\n" becomes "1|a\n2|b".
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

} // namespace testing_support
