/*
 * Builds a separate desktop session for tests. It has a temporary home with its own config, cache,
 * data and runtime folders, environment variables pointing at them, and a private D-Bus session
 * bus whose address is exported. m_running becomes true only once that address has been read.
 * Start launches programs that are killed when the session ends. Run executes a tool to the end
 * and returns its trimmed standard output.
 */
#include "tests/support/DesktopSession.h"

#include <filesystem>

namespace testing_support {

DesktopSession::DesktopSession() {
    namespace fs = std::filesystem;
    const fs::path home = m_home.Path();
    for (const char *folder : {".config", ".cache", ".local/share", "run"})
        fs::create_directories(home / folder);
    // The XDG base directory rules require the runtime folder to be accessible by its owner only,
    // so its permissions are set to owner_all and nothing else.
    fs::permissions(home / "run", fs::perms::owner_all, fs::perm_options::replace);
    const std::vector<std::pair<const char *, std::string>> variables = {
        {"HOME", home.string()},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
        {"XDG_CACHE_HOME", (home / ".cache").string()},
        {"XDG_DATA_HOME", (home / ".local/share").string()},
        {"XDG_RUNTIME_DIR", (home / "run").string()},
    };
    for (const auto &[name, value] : variables)
        m_env.push_back(std::make_unique<ScopedEnv>(name, value));
    m_env.push_back(std::make_unique<ScopedEnv>("GSETTINGS_BACKEND", std::string("dconf")));
    // The desktop's Qt programs draw on the X server, not on the test
    // programs' offscreen platform.
    m_env.push_back(std::make_unique<ScopedEnv>("QT_QPA_PLATFORM", std::nullopt));

    m_bus.setProcessChannelMode(QProcess::SeparateChannels);
    // "--print-address=1" writes the bus address to standard output. The loop gathers output until
    // a full line arrives or 30 seconds pass with no data.
    m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (!m_bus.waitForStarted(30000))
        return;
    std::string address;
    while (address.find('\n') == std::string::npos && m_bus.waitForReadyRead(30000))
        address += m_bus.readAllStandardOutput().toStdString();
    const std::size_t end = address.find('\n');
    // Without a complete line the address variable is not set, and m_running stays false.
    if (end == std::string::npos)
        return;
    m_env.push_back(std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", address.substr(0, end)));
    m_running = true;
}

DesktopSession::~DesktopSession() {
    // Some of them ignore the request to end.
    for (auto &program : m_programs) {
        program->kill();
        program->waitForFinished(30000);
    }
    m_programs.clear();
    // The services the bus started end with it.
    if (m_bus.state() != QProcess::NotRunning) {
        m_bus.terminate();
        if (!m_bus.waitForFinished(30000)) {
            m_bus.kill();
            m_bus.waitForFinished(30000);
        }
    }
}

bool DesktopSession::Start(const QString &program, const QStringList &arguments) {
    auto process = std::make_unique<QProcess>();
    // The program's output is discarded.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start(program, arguments);
    if (!process->waitForStarted(30000))
        return false;
    m_programs.push_back(std::move(process));
    return true;
}

std::string DesktopSession::Run(const QString &program, const QStringList &arguments) {
    QProcess tool;
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(program, arguments);
    // A timeout, a crash or a non-zero exit code all give empty text.
    if (!tool.waitForFinished(60000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    return tool.readAllStandardOutput().trimmed().toStdString();
}

} // namespace testing_support
