#pragma once
// The registry accessor over the settings store: one open key at a time, typed
// reads and writes that check the stored value's type, with fixed error texts
// ("Failed to get data for '%s'", "Invalid data type for '%s'", "Failed to set
// data for '%s'", raised as ERegistryException).
//
// Another program's lock on the store: a read raises ERegistryBusy (with the
// "Failed to get data" text), which tells a value that could not be read from
// a missing one; a write is kept and written, in its order, at a later call
// or by WritePending, and reads as written meanwhile.
//
// A store that cannot be read: a damaged file raises ERegistryDamaged at
// every read, a text included; one that cannot be opened or made reads as a
// key that cannot be opened (an empty text, "Failed to get data" for other
// values). StoreUnreadable tells both from missing values; nothing is ever
// written over such a store. A store removed or replaced while the accessor runs is opened (or made)
// again before the next access; StoreRenewals counts such openings.

#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class TRootKey : std::uint8_t { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// "HKEY_CURRENT_USER" and so on.
const char *RootKeyName(TRootKey root);

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

class TRegistry {
public:
    explicit TRegistry(TRootKey root = TRootKey::CurrentUser);
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    TRootKey RootKey() const { return m_root; }
    // Closes the open key.
    void SetRootKey(TRootKey root);

    // Opens key below the root (a leading "\" counts from the root, otherwise
    // from the open key; a trailing "\" is harmless), creating it and its
    // parents when canCreate is set. False, with no key open, when the key is
    // missing and may not be created or the store cannot be opened.
    bool OpenKey(const std::string &key, bool canCreate);
    void CloseKey();
    bool HasCurrentKey() const { return m_currentKey.has_value(); }
    // The open key's path below the root, without leading "\"; empty when none.
    std::string CurrentPath() const { return m_currentPath; }
    bool KeyExists(const std::string &key);

    bool ValueExists(const std::string &name);
    bool DeleteValue(const std::string &name);
    std::vector<std::string> GetValueNames();
    TRegDataType GetDataType(const std::string &name);
    // The size of the value's bytes; -1 when there is no such value.
    // GetDataType, GetDataSize and ValueExists raise ERegistryBusy.
    int GetDataSize(const std::string &name);

    // A missing value, or one of zero length, reads as the empty text.
    std::string ReadString(const std::string &name);
    std::int32_t ReadInteger(const std::string &name);
    bool ReadBool(const std::string &name);
    TCurrency ReadCurrency(const std::string &name);
    TDateTime ReadDateTime(const std::string &name);
    TDateTime ReadDate(const std::string &name) { return ReadDateTime(name); }
    TDateTime ReadTime(const std::string &name) { return ReadDateTime(name); }
    double ReadFloat(const std::string &name);
    std::vector<std::uint8_t> ReadBinaryData(const std::string &name);

    void WriteString(const std::string &name, const std::string &value);
    void WriteExpandString(const std::string &name, const std::string &value);
    void WriteInteger(const std::string &name, std::int32_t value);
    void WriteBool(const std::string &name, bool value);
    void WriteCurrency(const std::string &name, TCurrency value);
    void WriteDateTime(const std::string &name, TDateTime value);
    void WriteDate(const std::string &name, TDateTime value) { WriteDateTime(name, value); }
    void WriteTime(const std::string &name, TDateTime value) { WriteDateTime(name, value); }
    void WriteFloat(const std::string &name, double value);
    void WriteBinaryData(const std::string &name, const std::vector<std::uint8_t> &data);

    // The writes that work makes to the open key are stored together, in one
    // transaction, when work returns: all of them, or none when work or the
    // store fails (ERegistryException, or what work raised).
    void WriteTogether(const std::function<void()> &work);

    // Writes kept for another program's lock, waiting until they are written.
    bool HasPendingWrites() const { return !m_pending.empty(); }
    // The names of the values kept, in order.
    std::vector<std::string> PendingNames() const;
    // Writes what was kept, waiting up to waitMs for the lock (negative: the
    // store's usual short wait). True when nothing is left; what a store that
    // takes no writes refuses is given up.
    bool WritePending(int waitMs = -1);

    // What kept the store from being used fully at the last access that
    // opened it, or at a write it refused since; None while it is fine.
    TStoreFault StoreFault() const { return m_fault; }
    // True when the store's values cannot be read at all.
    bool StoreUnreadable() const { return m_fault == TStoreFault::Damaged || m_fault == TStoreFault::Unavailable; }
    // The store's file.
    std::string StoreFile() const { return RegistryStoreFile(); }
    // How often the store was opened (or made) again after it had been
    // removed, replaced or unreadable: values written since before then may
    // no longer be in it.
    int StoreRenewals() const { return m_renewals; }
    // Opens the store again when its file was removed or replaced; true when
    // it did. Raises nothing: a store that cannot be opened is found by the
    // next access.
    bool RenewReplacedStore();

private:
    struct TPendingWrite {
        std::string key; // full path with the root name
        std::string name;
        TRegValue value;
    };

    IRegistryStore &Store();
    // Writes values to the open key in one transaction, or keeps them when
    // the store is locked; raises "Failed to set data" otherwise.
    void Put(std::vector<std::pair<std::string, TRegValue>> values);
    void Keep(const std::string &key, std::vector<std::pair<std::string, TRegValue>> values);
    std::optional<TRegValue> Lookup(const std::string &name);
    // The value, when it exists and is no longer than size bytes.
    TRegValue GetData(const std::string &name, std::size_t size);
    void PutData(const std::string &name, TRegValue value);
    [[noreturn]] static void ReadError(const std::string &name);
    // Raises ERegistryDamaged ("Failed to get data") when the store is damaged.
    void CheckReadable(const std::string &name) const;
    // Notes what the failure of an access says about the store.
    void NoteFailure(const ERegistryException &e);
    double ReadDouble(const std::string &name);

    TRootKey m_root;
    std::unique_ptr<IRegistryStore> m_store;
    std::string m_storeFile;                 // the file m_store has open
    std::optional<std::string> m_currentKey; // full path with the root name, as stored
    std::string m_currentPath;
    // The key the last OpenKey could not open for another program's lock.
    std::optional<std::string> m_lockedKey;
    std::vector<TPendingWrite> m_pending; // in the order written
    TStoreFault m_fault = TStoreFault::None;
    int m_opens = 0; // successful openings of the store
    int m_renewals = 0;
    // The writes collected by WriteTogether while it runs.
    std::optional<std::vector<std::pair<std::string, TRegValue>>> m_together;
};

} // namespace platform
