#pragma once
// A desktop session of the test's own for the desktops' real settings tools
// (gsettings with dconf, xfconf-query, pcmanfm): a D-Bus session bus, and a
// home, settings, data and run-time folder, all fresh. The environment points
// at them while the object lives, so nothing touches the settings of whoever
// runs the tests; the programs started through it, and the bus, end with it.
// The X server is the caller's (PrivateXServer).

#include "tests/support/Pictures.h"
#include "tests/support/TempDir.h"

#include <QProcess>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

namespace testing_support {

class DesktopSession {
public:
    DesktopSession();
    ~DesktopSession();
    DesktopSession(const DesktopSession &) = delete;
    DesktopSession &operator=(const DesktopSession &) = delete;

    // The bus runs.
    bool Running() const { return m_running; }
    const TempDir &Home() const { return m_home; }

    // Starts a program that runs on (a desktop drawing its backdrop); false
    // when it cannot be started (not installed).
    bool Start(const QString &program, const QStringList &arguments);
    // Runs a tool to its end; its standard output, trimmed; empty on failure.
    std::string Run(const QString &program, const QStringList &arguments);

private:
    TempDir m_home;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
    QProcess m_bus;
    std::vector<std::unique_ptr<QProcess>> m_programs;
    bool m_running = false;
};

} // namespace testing_support
