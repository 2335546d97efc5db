// A second program for the registry store's multi-process tests: writes its own
// values under one key over and over, as the console or the agent saves, and
// checks after each round that every one of them reads back as just written.
//
//   registry_writer <prefix> <rounds> <values>
//
// Exits 0 when every round went through, 1 (with a message) otherwise.
//
//   registry_writer lock <all|write|read|open> <ms>
//
// Holds the store's lock as another program may: "all" keeps every other
// connection out (reads too), "write" only other writers, "read" holds a read
// transaction (on a store with a rollback journal writers then wait), "open"
// only keeps the store open through the programs' own store, as a running
// program does. Prints "locked" once it holds it, then holds it for ms
// milliseconds, or with 0 until its input ends.

#include "platform/registry/RegistryStore.h"
#include "shared/WinRegistry.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

void Hold(int ms) {
    std::printf("locked\n");
    std::fflush(stdout);
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else {
        char c;
        while (read(0, &c, 1) > 0) {
        }
    }
}

int HoldLock(const std::string &mode, int ms) {
    if (mode == "open") {
        try {
            const std::unique_ptr<platform::IRegistryStore> store = platform::OpenRegistryStore();
            store->GetValue("HKEY_CURRENT_USER\\Software\\Muralto", "cfg_Action");
            Hold(ms);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "lock: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    const std::string file = platform::RegistryStoreFile();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "lock: cannot open %s\n", file.c_str());
        return 1;
    }
    const std::string sql = mode == "all"
                                ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; SELECT count(*) FROM reg_value;"
                            : mode == "read" ? "BEGIN; SELECT count(*) FROM reg_value;"
                                             : "BEGIN IMMEDIATE;";
    char *error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "lock: %s\n", error ? error : "failed");
        sqlite3_free(error);
        sqlite3_close(db);
        return 1;
    }
    Hold(ms);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::string(argv[1]) == "lock")
        return HoldLock(argv[2], std::atoi(argv[3]));
    if (argc != 4) {
        std::fprintf(stderr, "usage: registry_writer <prefix> <rounds> <values>\n");
        return 2;
    }
    const std::string prefix = argv[1];
    const int rounds = std::atoi(argv[2]);
    const int values = std::atoi(argv[3]);
    TWinRegistry registry(HKEY_CURRENT_USER, "Software\\Muralto\\", {});
    try {
        for (int round = 0; round < rounds; ++round) {
            std::vector<std::string> lines;
            for (int i = 0; i < values; ++i) {
                const std::string name = prefix + std::to_string(i);
                lines.push_back(name + "_n|" + std::to_string(round * 1000 + i) + "|Integer");
                lines.push_back(name + "_s|" + prefix + " round " + std::to_string(round) + "|String");
            }
            registry.SetRegistryLines(lines);
            if (!registry.WriteAll()) {
                std::fprintf(stderr, "%s: WriteAll failed in round %d\n", prefix.c_str(), round);
                return 1;
            }
            for (int i = 0; i < values; ++i) {
                const std::string name = prefix + std::to_string(i);
                const int number = registry.ReadValue(name + "_n||Integer").AsInteger();
                const std::string text = registry.ReadValue(name + "_s||String").AsString();
                if (number != round * 1000 + i || text != prefix + " round " + std::to_string(round)) {
                    std::fprintf(stderr, "%s: round %d read back %d '%s'\n", prefix.c_str(), round, number,
                                 text.c_str());
                    return 1;
                }
            }
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", prefix.c_str(), e.what());
        return 1;
    }
    return 0;
}
