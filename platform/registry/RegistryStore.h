#pragma once
// Storage of the registry: keys and typed values of the current user.
// Keys are full paths with their root name ("HKEY_CURRENT_USER\Software\Muralto");
// keys and value names compare without regard to letter case. Every call goes
// to the storage: nothing is cached between calls, so values written by another
// process are seen at once, and every value is written on its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// Windows value types.
enum : std::uint32_t { REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4 };

struct TRegValue {
    std::uint32_t Type = REG_NONE;
    std::vector<std::uint8_t> Data; // the bytes as Windows stores them, numbers little-endian
};

// What keeps a store file from being used fully.
enum class TStoreFault {
    None,
    ReadOnlyFile,   // the file can only be read: its values are read, writes fail
    ReadOnlyFolder, // the file's folder takes no new files: read as it is, writes fail
    Damaged,        // not a store, or a damaged one: nothing read, nothing written
    Unavailable,    // the file cannot be opened or made at all
};

// A user action (or a program's shutdown) that reads or writes the store: its
// first access that finds another program's lock waits up to the action's wait
// for it; every later access of the same action that finds the store locked
// gives up at once (a write is then kept for later by the caller), so a save
// of two dozen values waits once, not two dozen times. Actions nest: the
// outermost one counts. One budget for the process, on its main thread.
class TRegistryAction {
public:
    // Reading the values a program runs on: a value the lock keeps from being
    // read is no value, so the read waits a quarter of a second for it.
    static constexpr int ReadWaitMs = 250;
    // Saving while the user waits for the window: long enough for another
    // program's own save to end; a lock held longer keeps the values, which
    // are written once it goes, and the window does not feel it.
    static constexpr int SaveWaitMs = 50;

    explicit TRegistryAction(int waitMs = ReadWaitMs);
    ~TRegistryAction();
    TRegistryAction(const TRegistryAction &) = delete;
    TRegistryAction &operator=(const TRegistryAction &) = delete;
};

// How many accesses of this process have waited for another program's lock.
int RegistryLockWaits();

// Failures raise ERegistryException with the storage's own message;
// ERegistryBusy when another program holds the store's lock beyond the wait;
// ERegistryDamaged when the file is not a store or a damaged one. Outside a
// TRegistryAction a call waits a quarter of a second at most for such a lock,
// and not at all while the store was found locked by the last call (of any
// connection of the process) that tried.
class IRegistryStore {
public:
    virtual ~IRegistryStore() = default;
    // What keeps the store from being used fully, found when it was opened,
    // or at the first write it refused because the file or its folder cannot
    // be written.
    virtual TStoreFault Fault() const = 0;
    // True when the file at the store's path is no longer the one open (it
    // was removed, or another file was put in its place).
    virtual bool Replaced() const = 0;
    // The longest wait for another program's lock at each later call, also
    // while the store is known to be locked; a negative value restores the
    // usual wait.
    virtual void SetWait(int ms) = 0;
    // The stored spelling of key, or nothing when the key does not exist.
    virtual std::optional<std::string> FindKey(const std::string &key) = 0;
    // Creates key and its missing parents; returns the stored spelling.
    virtual std::string CreateKey(const std::string &key) = 0;
    virtual std::optional<TRegValue> GetValue(const std::string &key, const std::string &name) = 0;
    // Creates or replaces one value, in a transaction of its own.
    virtual void SetValue(const std::string &key, const std::string &name, const TRegValue &value) = 0;
    // Creates or replaces several values of one key in one transaction: a
    // reader, also in another process, sees all of them or none.
    virtual void SetValues(const std::string &key, const std::vector<std::pair<std::string, TRegValue>> &values) = 0;
    // False when there was no such value.
    virtual bool DeleteValue(const std::string &key, const std::string &name) = 0;
    virtual std::vector<std::string> ValueNames(const std::string &key) = 0;
};

// The file of the current user's store:
// ${XDG_CONFIG_HOME:-$HOME/.config}/muralto/registry.db. Tests point it
// elsewhere by setting XDG_CONFIG_HOME.
std::string RegistryStoreFile();

// Opens the current user's store, creating its folder, file and tables when
// they are missing (the journal mode is set then, once: a store made by
// another tool keeps its own). A file that can only be read, or one in a
// folder that takes no new files where the store needs them (the files of
// WAL mode not there yet, or the rollback journal that every write of a
// store in another journal mode makes beside it), opens for reading (see
// Fault). Raises ERegistryDamaged when the file is not a store or a damaged
// one, ERegistryBusy when it cannot read it for another program's lock, and
// ERegistryException when it cannot open or make it.
std::unique_ptr<IRegistryStore> OpenRegistryStore();

} // namespace platform
