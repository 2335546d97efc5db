// How long a save of the console's two dozen values keeps the window waiting
// while another program holds the registry store's lock (run by hand, never by
// ctest):
//
//   registry_lock_bench <registry_writer> wal|rollback
//
// Points XDG_CONFIG_HOME at a new temporary folder, makes a store there (WAL,
// or turned to a rollback journal), has the registry writer hold its lock
// (WAL: a writer; rollback: a reader's transaction), then times one save of 24
// values and one more of 4, each as one action, and the writing of what was
// kept once the lock is gone. Prints "save_ms=... second_save_ms=...
// waits=... kept=... landed_ms=...".

#include "platform/registry/RegistryStore.h"
#include "shared/WinRegistry.h"

#include <QCoreApplication>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;

namespace {

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::vector<std::string> Lines(int count, int round) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i)
        lines.push_back("bench_" + std::to_string(i) + "|" + std::to_string(round * 100 + i) + "|Integer");
    return lines;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: registry_lock_bench <registry_writer> wal|rollback\n");
        return 2;
    }
    const std::string mode = argv[2];
    char folder[] = "/tmp/muralto-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    setenv("XDG_CONFIG_HOME", folder, 1);
    {
        TWinRegistry seed(HKEY_CURRENT_USER, "Software\\Muralto\\", Lines(24, 0));
        seed.WriteAll();
    }
    if (mode == "rollback")
        QProcess::execute("sqlite3", {QString::fromStdString(RegistryStoreFile()), "PRAGMA journal_mode=DELETE"});

    QProcess lock;
    lock.start(QString::fromUtf8(argv[1]), {"lock", mode == "rollback" ? "read" : "write", "0"});
    if (!lock.waitForReadyRead(30000) || !lock.readLine().startsWith("locked")) {
        std::fprintf(stderr, "the lock was not taken\n");
        return 1;
    }

    TWinRegistry reg(HKEY_CURRENT_USER, "Software\\Muralto\\", Lines(24, 1));
    const int waits = RegistryLockWaits();
    auto start = std::chrono::steady_clock::now();
    {
        TRegistryAction save;
        for (const std::string &line : reg.RegistryLines())
            reg.WriteValue(line);
    }
    const double save = MsSince(start);
    reg.SetRegistryLines(Lines(4, 2));
    start = std::chrono::steady_clock::now();
    {
        TRegistryAction save;
        reg.WriteAll();
    }
    const double second = MsSince(start);
    const bool kept = reg.HasPendingWrites();

    lock.closeWriteChannel();
    lock.waitForFinished(30000);
    start = std::chrono::steady_clock::now();
    const bool landed = reg.WritePendingValues();
    std::printf("save_ms=%.0f second_save_ms=%.0f waits=%d kept=%s landed_ms=%.0f landed=%s\n", save, second,
                RegistryLockWaits() - waits, kept ? "yes" : "no", MsSince(start), landed ? "yes" : "no");
    return 0;
}
