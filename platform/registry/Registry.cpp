/*
 * TRegistry keeps registry-style keys and values in a store opened through OpenRegistryStore,
 * naming each key as its root's name plus a backslash path. OpenKey resolves a path, relative to
 * the open key unless it starts with a backslash, and remembers the store's key. Reads and writes
 * then work on that key through the store. When another program holds the lock, writes are kept in
 * m_pending, read back from there, and written by WritePending before the next OpenKey or write.
 * m_fault records a damaged or unavailable store: a damaged one makes reads fail and writes
 * refused rather than giving empty values. WriteTogether gathers the writes made inside its
 * callback into one Put.
 */
#include "platform/registry/Registry.h"

#include "platform/Exceptions.h"
#include "platform/TextCase.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <sstream>

namespace platform {

namespace {

// Copies the value's bytes and reverses them on a big-endian machine, so the result is
// little-endian everywhere: an int32 of 1 gives 01 00 00 00. The static_assert refuses
// mixed-endian platforms.
template <class T>
std::vector<std::uint8_t> LittleEndianBytes(T value) {
    static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
    std::vector<std::uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// Takes the bytes by value so it can reverse them in place. It reads sizeof(T) bytes, so callers
// check first that the data has exactly that size.
template <class T>
T FromLittleEndian(std::vector<std::uint8_t> bytes) {
    if constexpr (std::endian::native == std::endian::big)
        std::reverse(bytes.begin(), bytes.end());
    T value;
    std::memcpy(&value, bytes.data(), sizeof(T));
    return value;
}

// The day before 0001-01-01 and the day after 9999-12-31, in days since
// 1899-12-30 (before 1899 the fraction counts backwards).
constexpr double kMinDateTime = -693594.0;
// ReadDateTime refuses both bounds themselves, since its comparisons are strict.
constexpr double kMaxDateTime = 2958466.0;

// Splits on backslashes and drops empty segments, so leading, trailing and doubled separators
// vanish: "\\A\\\\B\\" gives {"A", "B"}, and an empty path gives none.
std::vector<std::string> KeySegments(const std::string &path) {
    std::vector<std::string> segments;
    std::string segment;
    std::istringstream in(path);
    while (std::getline(in, segment, '\\'))
        if (!segment.empty())
            segments.push_back(segment);
    return segments;
}

// The inverse of KeySegments with no leading separator; no segments give an empty path.
std::string JoinSegments(const std::vector<std::string> &segments) {
    std::string path;
    for (const std::string &s : segments)
        path += (path.empty() ? "" : "\\") + s;
    return path;
}

} // namespace

const char *RootKeyName(TRootKey root) {
    switch (root) {
    case TRootKey::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case TRootKey::CurrentUser: return "HKEY_CURRENT_USER";
    case TRootKey::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case TRootKey::Users: return "HKEY_USERS";
    case TRootKey::CurrentConfig: return "HKEY_CURRENT_CONFIG";
    }
    // Reached only for a value outside the enumerators.
    return "HKEY_CURRENT_USER";
}

TRegistry::TRegistry(TRootKey root) : m_root(root) {}

TRegistry::~TRegistry() = default;

// The key is closed first, so a later relative path is not resolved against a key under the old
// root.
void TRegistry::SetRootKey(TRootKey root) {
    CloseKey();
    m_root = root;
}

// Relative example: with "Software\\App" open, "Win" gives the path "Software\\App\\Win" and the
// full name "HKEY_CURRENT_USER\\Software\\App\\Win"; "\\Win" gives "HKEY_CURRENT_USER\\Win".
bool TRegistry::OpenKey(const std::string &key, bool canCreate) {
    const bool relative = m_currentKey && !key.starts_with('\\');
    std::vector<std::string> segments = relative ? KeySegments(m_currentPath) : std::vector<std::string>{};
    for (std::string &s : KeySegments(key))
        segments.push_back(std::move(s));
    const std::string path = JoinSegments(segments);
    const std::string full = std::string(RootKeyName(m_root)) + (path.empty() ? "" : "\\" + path);

    // Only after the path is built, because CloseKey clears m_currentPath. On any failure below
    // the registry has no key open, except that a busy store leaves m_lockedKey set.
    CloseKey();
    // Writes kept for another program's lock go first, when the lock is gone.
    if (!m_pending.empty())
        WritePending();
    try {
        // The connection stays open between keys (opening and closing it is
        // what costs); values are read from the file on every call.
        Store();
        std::optional<std::string> stored = m_store->FindKey(full);
        if (!stored && canCreate)
            stored = m_store->CreateKey(full);
        if (!stored)
            return false;
        m_currentKey = *stored;
        m_currentPath = path;
        return true;
    } catch (const ERegistryBusy &) {
        // Reads of this key now fail as busy, writes are kept for later.
        m_lockedKey = full;
        return false;
    } catch (const ERegistryException &e) {
        NoteFailure(e);
        // A damaged file is looked at again at the next call: it may have
        // been mended or replaced meanwhile.
        if (dynamic_cast<const ERegistryDamaged *>(&e))
            m_store.reset();
        return false;
    }
}

// Opens the store lazily and reopens it when the file path changed or the store reports it was
// replaced. An open counts as a renewal when a store was opened before or a fault was seen. A busy
// store is rethrown without touching m_fault, while damaged and other failures are recorded first.
IRegistryStore &TRegistry::Store() {
    const std::string file = RegistryStoreFile();
    // A store removed or replaced since it was opened is closed before the
    // file now at the path is opened (or made).
    if (m_store && (m_storeFile != file || m_store->Replaced()))
        m_store.reset();
    if (!m_store) {
        const bool again = m_opens > 0 || m_fault != TStoreFault::None;
        try {
            m_store = OpenRegistryStore();
        } catch (const ERegistryBusy &) {
            throw;
        } catch (const ERegistryDamaged &) {
            m_fault = TStoreFault::Damaged;
            throw;
        } catch (const ERegistryException &) {
            m_fault = TStoreFault::Unavailable;
            throw;
        }
        m_storeFile = file;
        m_fault = m_store->Fault();
        ++m_opens;
        if (again)
            ++m_renewals;
    }
    return *m_store;
}

// Stale means the open store's file moved or was replaced, or no store is open although one was
// before or a fault was seen. Returns true only when Store actually opened a new one, so the very
// first open, or a failed reopen, gives false; failures are recorded, not thrown.
bool TRegistry::RenewReplacedStore() {
    const int before = m_renewals;
    const bool stale = m_store ? m_storeFile != RegistryStoreFile() || m_store->Replaced()
                               : m_opens > 0 || m_fault != TStoreFault::None;
    if (stale) {
        CloseKey();
        try {
            Store();
        } catch (const ERegistryException &e) {
            NoteFailure(e);
        }
    }
    return m_renewals != before;
}

// Damage always overrides. Any other failure only fills in a fault when none is recorded yet and a
// store is open to say which.
void TRegistry::NoteFailure(const ERegistryException &e) {
    if (dynamic_cast<const ERegistryDamaged *>(&e))
        m_fault = TStoreFault::Damaged;
    // A write the file or its folder refused: the store says which.
    else if (m_store && m_fault == TStoreFault::None)
        m_fault = m_store->Fault();
}

void TRegistry::CheckReadable(const std::string &name) const {
    // A store that cannot be opened reads as a key that cannot be: a text is
    // empty, any other value fails. A damaged one gives nothing, not even a
    // text, so that no value is taken for one it holds.
    if (m_fault == TStoreFault::Damaged)
        throw ERegistryDamaged("Failed to get data for '" + name + "'");
}

// Kept writes and the open store are left alone, so writes kept for a locked key survive a change
// of key.
void TRegistry::CloseKey() {
    m_currentKey.reset();
    m_lockedKey.reset();
    m_currentPath.clear();
}

// Resolves the path as OpenKey does but opens nothing and changes no state. It uses a store of its
// own when none is open or the file path changed, and any store error reads as false.
bool TRegistry::KeyExists(const std::string &key) {
    const std::vector<std::string> rel = KeySegments(key);
    std::vector<std::string> segments =
        m_currentKey && !key.starts_with('\\') ? KeySegments(m_currentPath) : std::vector<std::string>{};
    segments.insert(segments.end(), rel.begin(), rel.end());
    const std::string path = JoinSegments(segments);
    try {
        std::unique_ptr<IRegistryStore> own;
        if (!m_store || m_storeFile != RegistryStoreFile())
            own = OpenRegistryStore();
        IRegistryStore &s = own ? *own : *m_store;
        return s.FindKey(std::string(RootKeyName(m_root)) + (path.empty() ? "" : "\\" + path)).has_value();
    } catch (const ERegistryException &) {
        return false;
    }
}

// With only a locked key, just the kept values are visible and anything else throws busy. With no
// key at all, a damaged store throws and otherwise the value is missing. Names and keys match
// case-insensitively.
std::optional<TRegValue> TRegistry::Lookup(const std::string &name) {
    const std::optional<std::string> &key = m_currentKey ? m_currentKey : m_lockedKey;
    if (!key) {
        CheckReadable(name);
        return std::nullopt;
    }
    // A value kept for later reads as written.
    for (auto it = m_pending.rbegin(); it != m_pending.rend(); ++it)
        if (SameText(it->key, *key) && SameText(it->name, name))
            return it->value;
    if (!m_currentKey)
        throw ERegistryBusy("Failed to get data for '" + name + "'");
    return m_store->GetValue(*m_currentKey, name);
}

// Missing or unreadable values give -1; busy and damaged stores still throw.
bool TRegistry::ValueExists(const std::string &name) { return GetDataSize(name) >= 0; }

// Only an open key is looked at; values kept in m_pending are not seen here, and store errors read
// as false.
bool TRegistry::DeleteValue(const std::string &name) {
    try {
        return m_currentKey && m_store->DeleteValue(*m_currentKey, name);
    } catch (const ERegistryException &) {
        return false;
    }
}

std::vector<std::string> TRegistry::GetValueNames() {
    try {
        return m_currentKey ? m_store->ValueNames(*m_currentKey) : std::vector<std::string>{};
    } catch (const ERegistryException &) {
        return {};
    }
}

// A busy store is rethrown naming the value; other errors are recorded, a damaged store throws,
// and anything else reads as rdUnknown, as does any type other than the four mapped.
TRegDataType TRegistry::GetDataType(const std::string &name) {
    std::optional<TRegValue> value;
    try {
        value = Lookup(name);
    } catch (const ERegistryBusy &) {
        throw ERegistryBusy("Failed to get data for '" + name + "'");
    } catch (const ERegistryException &e) {
        NoteFailure(e);
        CheckReadable(name);
    }
    if (!value)
        return TRegDataType::rdUnknown;
    switch (value->Type) {
    case REG_SZ: return TRegDataType::rdString;
    case REG_EXPAND_SZ: return TRegDataType::rdExpandString;
    case REG_DWORD: return TRegDataType::rdInteger;
    case REG_BINARY: return TRegDataType::rdBinary;
    default: return TRegDataType::rdUnknown;
    }
}

int TRegistry::GetDataSize(const std::string &name) {
    try {
        const std::optional<TRegValue> value = Lookup(name);
        return value ? static_cast<int>(value->Data.size()) : -1;
    } catch (const ERegistryBusy &) {
        throw ERegistryBusy("Failed to get data for '" + name + "'");
    } catch (const ERegistryException &e) {
        NoteFailure(e);
        CheckReadable(name);
        return -1;
    }
}

// size is an upper bound: a missing value or one longer than size fails, so ReadInteger refuses an
// 8-byte value here, before its type check.
TRegValue TRegistry::GetData(const std::string &name, std::size_t size) {
    std::optional<TRegValue> value;
    try {
        value = Lookup(name);
    } catch (const ERegistryBusy &) {
        throw ERegistryBusy("Failed to get data for '" + name + "'");
    } catch (const ERegistryException &e) {
        NoteFailure(e);
        CheckReadable(name);
    }
    if (!value || value->Data.size() > size)
        throw ERegistryException("Failed to get data for '" + name + "'");
    return std::move(*value);
}

void TRegistry::ReadError(const std::string &name) { throw ERegistryException("Invalid data type for '" + name + "'"); }

// A missing or empty value gives "" without any type check, so only busy or damaged stores throw
// for it. Trailing NULs are stripped: "ab\0\0" reads as "ab".
std::string TRegistry::ReadString(const std::string &name) {
    const int size = GetDataSize(name);
    if (size <= 0)
        return "";
    TRegValue value = GetData(name, static_cast<std::size_t>(size));
    if (value.Type != REG_SZ && value.Type != REG_EXPAND_SZ)
        ReadError(name);
    // A terminator stored with the text is not part of it.
    while (!value.Data.empty() && value.Data.back() == 0)
        value.Data.pop_back();
    return std::string(value.Data.begin(), value.Data.end());
}

// The value must be a REG_DWORD of exactly four bytes; a shorter one passes GetData but fails
// here.
std::int32_t TRegistry::ReadInteger(const std::string &name) {
    const TRegValue value = GetData(name, sizeof(std::int32_t));
    if (value.Type != REG_DWORD || value.Data.size() != sizeof(std::int32_t))
        ReadError(name);
    return FromLittleEndian<std::int32_t>(value.Data);
}

bool TRegistry::ReadBool(const std::string &name) { return ReadInteger(name) != 0; }

// Currency, doubles and date-times are all kept as eight-byte REG_BINARY values, so the type alone
// does not tell them apart.
TCurrency TRegistry::ReadCurrency(const std::string &name) {
    const TRegValue value = GetData(name, sizeof(std::int64_t));
    if (value.Type != REG_BINARY || value.Data.size() != sizeof(std::int64_t))
        ReadError(name);
    return TCurrency{FromLittleEndian<std::int64_t>(value.Data)};
}

double TRegistry::ReadDouble(const std::string &name) {
    const TRegValue value = GetData(name, sizeof(double));
    if (value.Type != REG_BINARY || value.Data.size() != sizeof(double))
        ReadError(name);
    return FromLittleEndian<double>(value.Data);
}

TDateTime TRegistry::ReadDateTime(const std::string &name) {
    // A number outside the years 1 to 9999 is no date-time: every later use
    // of it (its text form above all) would go wrong.
    const double value = ReadDouble(name);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(value > kMinDateTime && value < kMaxDateTime))
        ReadError(name);
    return value;
}

double TRegistry::ReadFloat(const std::string &name) { return ReadDouble(name); }

// A missing value gives no bytes. Any type other than text or integer, including unknown ones,
// returns its raw bytes.
std::vector<std::uint8_t> TRegistry::ReadBinaryData(const std::string &name) {
    const int size = GetDataSize(name);
    if (size < 0)
        return {};
    TRegValue value = GetData(name, static_cast<std::size_t>(size));
    if (value.Type == REG_SZ || value.Type == REG_EXPAND_SZ || value.Type == REG_DWORD)
        ReadError(name);
    return std::move(value.Data);
}

// Inside WriteTogether the value is only collected, provided a key is open or locked; otherwise it
// is written alone at once.
void TRegistry::PutData(const std::string &name, TRegValue value) {
    if (m_together && (m_currentKey || m_lockedKey)) {
        m_together->emplace_back(name, std::move(value));
        return;
    }
    Put({{name, std::move(value)}});
}

// With a key open, the kept writes are flushed first. When that empties m_pending the values go
// straight to the store; otherwise they are kept after the older ones. A busy error can only come
// from SetValues, which runs with a key open, so *m_currentKey is there. With no key, or on any
// other error, the write fails.
void TRegistry::Put(std::vector<std::pair<std::string, TRegValue>> values) {
    if (values.empty())
        return;
    // Nothing is written over a store that could not be read.
    if (StoreUnreadable())
        throw ERegistryException("Failed to set data for '" + values.front().first + "'");
    try {
        if (m_currentKey) {
            // After the writes kept before: a later value never goes under an older one.
            if (!m_pending.empty())
                WritePending();
            if (m_pending.empty()) {
                m_store->SetValues(*m_currentKey, values);
                return;
            }
        }
        if (m_currentKey || m_lockedKey) {
            Keep(m_currentKey ? *m_currentKey : *m_lockedKey, std::move(values));
            return;
        }
    } catch (const ERegistryBusy &) {
        Keep(*m_currentKey, std::move(values));
        return;
    } catch (const ERegistryException &e) {
        NoteFailure(e);
    }
    throw ERegistryException("Failed to set data for '" + values.front().first + "'");
}

// An earlier kept value with the same key and name is removed before the new one is appended, so
// each pair is kept once, its newest value at the end of the list.
void TRegistry::Keep(const std::string &key, std::vector<std::pair<std::string, TRegValue>> values) {
    for (auto &entry : values) {
        const std::string &name = entry.first;
        std::erase_if(m_pending,
                      [&](const TPendingWrite &p) { return SameText(p.key, key) && SameText(p.name, name); });
        m_pending.push_back({key, name, std::move(entry.second)});
    }
}

std::vector<std::string> TRegistry::PendingNames() const {
    std::vector<std::string> names;
    for (const TPendingWrite &p : m_pending)
        names.push_back(p.name);
    return names;
}

// waitMs is handed to the store and reset to -1 by the guard on every exit. Each key's entries are
// erased only after its SetValues succeeds, so a busy store midway leaves the rest kept. Returns
// true only when nothing is left; an unreadable store discards everything kept.
bool TRegistry::WritePending(int waitMs) {
    if (m_pending.empty())
        return true;
    if (StoreUnreadable()) {
        m_pending.clear();
        return false;
    }
    try {
        IRegistryStore &store = Store();
        store.SetWait(waitMs);
        struct Restore {
            IRegistryStore &store;
            ~Restore() { store.SetWait(-1); }
        } restore{store};
        // Key by key, in the order they were kept; each key's values in one
        // transaction, as they would have been written.
        while (!m_pending.empty()) {
            const std::string key = m_pending.front().key;
            std::vector<std::pair<std::string, TRegValue>> values;
            for (const TPendingWrite &p : m_pending)
                if (SameText(p.key, key))
                    values.emplace_back(p.name, p.value);
            store.SetValues(key, values);
            std::erase_if(m_pending, [&](const TPendingWrite &p) { return SameText(p.key, key); });
        }
        return true;
    } catch (const ERegistryBusy &) {
        return false;
    } catch (const ERegistryException &e) {
        // A store that no longer takes writes (read-only, gone): what was
        // kept cannot be written and is given up.
        NoteFailure(e);
        m_pending.clear();
        return false;
    }
}

void TRegistry::WriteString(const std::string &name, const std::string &value) {
    // Stored without a terminator; ReadString strips one if present.
    PutData(name, {REG_SZ, std::vector<std::uint8_t>(value.begin(), value.end())});
}

void TRegistry::WriteExpandString(const std::string &name, const std::string &value) {
    PutData(name, {REG_EXPAND_SZ, std::vector<std::uint8_t>(value.begin(), value.end())});
}

void TRegistry::WriteInteger(const std::string &name, std::int32_t value) {
    PutData(name, {REG_DWORD, LittleEndianBytes(value)});
}

// Stored as 1 or 0, while ReadBool takes any nonzero integer as true.
void TRegistry::WriteBool(const std::string &name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteCurrency(const std::string &name, TCurrency value) {
    PutData(name, {REG_BINARY, LittleEndianBytes(value.Units)});
}

void TRegistry::WriteDateTime(const std::string &name, TDateTime value) {
    PutData(name, {REG_BINARY, LittleEndianBytes(value)});
}

void TRegistry::WriteFloat(const std::string &name, double value) {
    PutData(name, {REG_BINARY, LittleEndianBytes(value)});
}

void TRegistry::WriteBinaryData(const std::string &name, const std::vector<std::uint8_t> &data) {
    PutData(name, {REG_BINARY, data});
}

// Values collected while work runs are discarded unwritten if it throws. Otherwise they go to Put
// together, so a single SetValues call for the key writes all of them.
void TRegistry::WriteTogether(const std::function<void()> &work) {
    m_together.emplace();
    try {
        work();
    } catch (...) {
        m_together.reset();
        throw;
    }
    auto values = std::move(*m_together);
    m_together.reset();
    Put(std::move(values));
}

} // namespace platform
