#pragma once
// Storage of the emulated registry: keys and typed values of the current user.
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

// Failures raise ERegistryException with the storage's own message.
class IRegistryStore {
public:
    virtual ~IRegistryStore() = default;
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
// they are missing. Raises ERegistryException when it cannot.
std::unique_ptr<IRegistryStore> OpenRegistryStore();

} // namespace platform
