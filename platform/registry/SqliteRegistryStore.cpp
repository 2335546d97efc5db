// The registry store of the current user in an SQLite file, shared by both
// programs. WAL lets one program read while the other writes; each value is
// written in its own short transaction, so neither program's save touches the
// values it does not write. Every access comes from a main thread: it waits for
// another program's lock only briefly, and a store found locked raises
// ERegistryBusy so that the caller can tell it from a missing value.
//
// A connection stays open between calls. The file it has open is compared with
// the one at the path, so that a store removed or replaced meanwhile is not
// written to the file nobody will read again.

#include "platform/registry/RegistryStore.h"

#include "platform/Exceptions.h"

#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// The longest an access outside an action waits for another program's lock:
// the windows of the calling program do not answer meanwhile.
constexpr int kBusyWaitMs = TRegistryAction::ReadWaitMs;

// Set when an access found the store locked, cleared by the next access that
// gets through. While it is set, accesses outside an action try once without
// waiting, so that reads from a locked store wait once, not each time. One flag
// for the process: its connections share the one file.
std::atomic<bool> g_storeLocked{false};

// The running action: how deep actions nest, the wait of the outermost one,
// and whether one of its accesses has found the store locked (its wait is
// then spent).
std::atomic<int> g_actionDepth{0};
std::atomic<int> g_actionWaitMs{kBusyWaitMs};
std::atomic<bool> g_actionSpent{false};

std::atomic<int> g_lockWaits{0};

bool IsBusy(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// The result code of the last failure raised on this thread: the statements
// finalised while the failure unwinds reset the connection's own.
thread_local int t_lastFailure = SQLITE_OK;

[[noreturn]] void RaiseError(int rc, const std::string &message) {
    t_lastFailure = rc;
    if (IsBusy(rc)) {
        g_storeLocked = true;
        if (g_actionDepth > 0)
            g_actionSpent = true;
        throw ERegistryBusy(message);
    }
    if (IsDamage(rc))
        throw ERegistryDamaged(message);
    throw ERegistryException(message);
}

// Which file a path names now.
struct TFileId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const TFileId &) const = default;
};

std::optional<TFileId> FileIdOf(const std::string &path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return TFileId{st.st_dev, st.st_ino};
}

// The files SQLite keeps beside a store in WAL mode.
const char *const kCompanions[] = {"-wal", "-shm"};

// Whether new files can be made in folder (by this user, on this file system;
// an immutable folder takes none, even from root).
bool FolderTakesNewFiles(const std::filesystem::path &folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

// Whether a failed write says that the store's file, or the folder where its
// journal goes, cannot be written (not that the file went away meanwhile).
bool IsRefusedWrite(int rc) {
    const int primary = rc & 0xff;
    return (primary == SQLITE_READONLY && rc != SQLITE_READONLY_DBMOVED) || primary == SQLITE_CANTOPEN ||
           primary == SQLITE_PERM;
}

const char *const kSchema = "CREATE TABLE IF NOT EXISTS reg_key(key TEXT COLLATE NOCASE PRIMARY KEY);"
                            "CREATE TABLE IF NOT EXISTS reg_value(key TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE,"
                            " type INTEGER, data BLOB, PRIMARY KEY(key, name));";

std::string HomeFolder() {
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    struct passwd pw {};
    struct passwd *result = nullptr;
    char buf[4096];
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir)
        return result->pw_dir;
    return "/tmp";
}

// One prepared statement, finalised when it goes.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql) : m_db(db) {
        if (const int rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr); rc != SQLITE_OK)
            RaiseError(rc, sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    Statement &Bind(int index, const std::string &text) {
        Check(sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement &Bind(int index, std::int64_t number) {
        Check(sqlite3_bind_int64(m_stmt, index, number));
        return *this;
    }
    Statement &Bind(int index, const std::vector<std::uint8_t> &bytes) {
        // A zero-length blob, not NULL, for an empty value.
        Check(sqlite3_bind_blob(m_stmt, index, bytes.empty() ? "" : static_cast<const void *>(bytes.data()),
                                static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is there.
    bool Step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        RaiseError(rc, sqlite3_errmsg(m_db));
    }
    std::string Text(int column) const {
        const auto *p = sqlite3_column_text(m_stmt, column);
        return p ? std::string(reinterpret_cast<const char *>(p),
                               static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)))
                 : std::string();
    }
    std::vector<std::uint8_t> Blob(int column) const {
        const auto *p = static_cast<const std::uint8_t *>(sqlite3_column_blob(m_stmt, column));
        const int n = sqlite3_column_bytes(m_stmt, column);
        return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
    }
    void Reset() { sqlite3_reset(m_stmt); }
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    bool IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK)
            RaiseError(rc, sqlite3_errmsg(m_db));
    }
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

class SqliteRegistryStore : public IRegistryStore {
public:
    explicit SqliteRegistryStore(const std::string &file) : m_file(file) {
        const std::filesystem::path folder = std::filesystem::path(file).parent_path();
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            std::filesystem::create_directories(folder.parent_path(), ec);
            // The store holds the user's settings: the folder is the user's alone.
            if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
                throw ERegistryException("Cannot create " + folder.string());
        }
        // A file the user may only read (or an immutable one) opens for
        // reading: its values are read, and each write fails.
        Open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        m_id = FileIdOf(file);
        try {
            Prepare();
        } catch (const ERegistryBusy &) {
            sqlite3_close(m_db);
            throw;
        } catch (const ERegistryDamaged &) {
            sqlite3_close(m_db);
            throw;
        } catch (const ERegistryException &) {
            const bool readOnlyFile = sqlite3_db_readonly(m_db, "main") != 0;
            // The WAL's files cannot be made beside the store (a folder that
            // takes no new files, or a read-only file there): read it as a
            // file nothing changes meanwhile.
            sqlite3_close(m_db);
            m_db = nullptr;
            Open("file:" + UriPath(file) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
            try {
                Prepare();
            } catch (...) {
                sqlite3_close(m_db);
                throw;
            }
            m_fault =
                !readOnlyFile && !FolderTakesNewFiles(folder) ? TStoreFault::ReadOnlyFolder : TStoreFault::ReadOnlyFile;
            return;
        }
        if (sqlite3_db_readonly(m_db, "main"))
            m_fault = TStoreFault::ReadOnlyFile;
        // A store in another journal mode than WAL (made by another tool, or
        // copied) makes its rollback journal beside it at every write: in a
        // folder that takes no new files it is read, and every write fails.
        // Its journal mode stays as it is: another tool may rely on it, and
        // WAL would need new files there too.
        else if (!m_wal && !FolderTakesNewFiles(folder))
            m_fault = TStoreFault::ReadOnlyFolder;
        // The WAL's files this connection holds open, told from those of a
        // store put in its place later.
        for (const char *suffix : kCompanions)
            m_companions.emplace_back(suffix, FileIdOf(file + suffix));
    }

    ~SqliteRegistryStore() override {
        if (!Replaced()) {
            sqlite3_close(m_db);
            return;
        }
        // The file was removed or replaced. The WAL's files of the old store,
        // when still at their names, would be taken for those of the new one:
        // they go, by name, while this connection still holds them open, so
        // that no other file can have their numbers. The closing connection
        // then must not delete files by those names, which may be the new
        // store's by then.
        for (const auto &[suffix, id] : m_companions) {
            const std::string name = m_file + suffix;
            if (id && FileIdOf(name) == id)
                ::unlink(name.c_str());
        }
        int persist = 1;
        sqlite3_file_control(m_db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        sqlite3_close(m_db);
    }

    TStoreFault Fault() const override { return m_fault; }

    bool Replaced() const override { return !m_id || FileIdOf(m_file) != m_id; }

    void SetWait(int ms) override { m_wait = ms; }

    std::optional<std::string> FindKey(const std::string &key) override {
        return Access([&] { return Find(key); });
    }

    std::string CreateKey(const std::string &key) override {
        MayTryWrite();
        return Access([&] {
            Transaction([&] { AddKeyChain(key); });
            return Find(key).value_or(key);
        });
    }

    std::optional<TRegValue> GetValue(const std::string &key, const std::string &name) override {
        return Access([&]() -> std::optional<TRegValue> {
            Statement st(m_db, "SELECT type, data FROM reg_value WHERE key = ?1 COLLATE NOCASE"
                               " AND name = ?2 COLLATE NOCASE LIMIT 1");
            st.Bind(1, key).Bind(2, name);
            if (!st.Step())
                return std::nullopt;
            TRegValue value;
            value.Type = st.IsNull(0) ? REG_NONE : static_cast<std::uint32_t>(st.Int(0));
            value.Data = st.Blob(1);
            return value;
        });
    }

    void SetValue(const std::string &key, const std::string &name, const TRegValue &value) override {
        SetValues(key, {{name, value}});
    }

    void SetValues(const std::string &key, const std::vector<std::pair<std::string, TRegValue>> &values) override {
        MayTryWrite();
        Access([&] {
            Transaction([&] {
                AddKeyChain(key);
                for (const auto &[name, value] : values) {
                    Statement del(m_db,
                                  "DELETE FROM reg_value WHERE key = ?1 COLLATE NOCASE AND name = ?2 COLLATE NOCASE");
                    del.Bind(1, key).Bind(2, name).Step();
                    Statement ins(m_db, "INSERT INTO reg_value(key, name, type, data) VALUES(?1, ?2, ?3, ?4)");
                    ins.Bind(1, key)
                        .Bind(2, name)
                        .Bind(3, static_cast<std::int64_t>(value.Type))
                        .Bind(4, value.Data)
                        .Step();
                }
            });
        });
    }

    bool DeleteValue(const std::string &key, const std::string &name) override {
        MayTryWrite();
        return Access([&] {
            bool deleted = false;
            Transaction([&] {
                Statement del(m_db, "DELETE FROM reg_value WHERE key = ?1 COLLATE NOCASE AND name = ?2 COLLATE NOCASE");
                del.Bind(1, key).Bind(2, name).Step();
                deleted = sqlite3_changes(m_db) > 0;
            });
            return deleted;
        });
    }

    std::vector<std::string> ValueNames(const std::string &key) override {
        return Access([&] {
            Statement st(m_db, "SELECT name FROM reg_value WHERE key = ?1 COLLATE NOCASE ORDER BY rowid");
            st.Bind(1, key);
            std::vector<std::string> names;
            while (st.Step())
                names.push_back(st.Text(0));
            return names;
        });
    }

private:
    std::optional<std::string> Find(const std::string &key) {
        Statement st(m_db, "SELECT key FROM reg_key WHERE key = ?1 COLLATE NOCASE"
                           " UNION ALL SELECT key FROM reg_value WHERE key = ?1 COLLATE NOCASE LIMIT 1");
        st.Bind(1, key);
        if (st.Step())
            return st.Text(0);
        return std::nullopt;
    }

    void Open(const std::string &name, int flags) {
        const int rc = sqlite3_open_v2(name.c_str(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
            sqlite3_close(m_db);
            m_db = nullptr;
            throw ERegistryException(message);
        }
        // Failures carry their full codes: a write refused for a folder
        // that takes no new files is told from one to a file moved away.
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_handler(m_db, &SqliteRegistryStore::OnBusy, this);
    }

    // The connection's settings, and the tables of a new store.
    void Prepare() {
        Access([&] {
            // In WAL mode a commit then needs no sync of its own; a crash of
            // the program loses nothing committed, a power cut at most the
            // last values written, never the file.
            Exec("PRAGMA synchronous=NORMAL");
            if (!TablesExist())
                Create();
            m_wal = JournalMode() == "wal";
        });
    }

    // The connection's journal mode ("wal", "delete", ...), as the file has it.
    std::string JournalMode() {
        Statement st(m_db, "PRAGMA journal_mode");
        return st.Step() ? st.Text(0) : std::string();
    }

    // A file name as the path of a file: URI ("%" and the characters that
    // end a path there written as escapes).
    static std::string UriPath(const std::string &file) {
        static const char hex[] = "0123456789ABCDEF";
        std::string uri;
        for (const unsigned char c : file) {
            if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f)
                uri += {'%', hex[c >> 4], hex[c & 15]};
            else
                uri += static_cast<char>(c);
        }
        return uri;
    }

    // Within an action that has met another program's lock, a write is not
    // tried again (unless SetWait asked for a wait of its own): it would meet
    // the same lock, and on a store with a rollback journal each try makes
    // and removes the journal. It is kept by the caller like the first, so
    // the action lasts its one wait however many values it writes.
    void MayTryWrite() const {
        if (m_wait < 0 && g_actionDepth > 0 && g_actionSpent)
            throw ERegistryBusy("database is locked");
    }

    // Runs one access under the wait it may take: what SetWait asked for;
    // within an action the action's wait until one access found the store
    // locked, none after; outside one the usual wait, none while the store is
    // known to be locked.
    template <class Fn>
    std::invoke_result_t<Fn &> Access(Fn &&work) {
        const bool inAction = g_actionDepth > 0;
        const bool spent = inAction ? g_actionSpent.load() : g_storeLocked.load();
        m_waitLimit = std::chrono::milliseconds(m_wait >= 0 ? m_wait
                                                : spent     ? 0
                                                : inAction  ? g_actionWaitMs.load()
                                                            : kBusyWaitMs);
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            g_storeLocked = false;
        } else {
            auto result = work();
            g_storeLocked = false;
            return result;
        }
    }

    // A new store: WAL, set once here, is kept in the file; the tables.
    void Create() {
        Exec("PRAGMA journal_mode=WAL");
        Transaction([&] { Exec(kSchema); });
    }

    void Exec(const std::string &sql) {
        char *error = nullptr;
        if (const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error); rc != SQLITE_OK) {
            const std::string message = error ? error : sqlite3_errmsg(m_db);
            sqlite3_free(error);
            RaiseError(rc, message);
        }
    }

    bool TablesExist() {
        Statement st(m_db,
                     "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('reg_key', 'reg_value')");
        return st.Step() && st.Int(0) == 2;
    }

    // Runs work in a write transaction taken at once, so that a concurrent
    // writer waits for the lock before it starts instead of failing half-way.
    // A write the file or its folder refuses tells what keeps the store from
    // being written, as its opening would have.
    template <class Fn>
    void Transaction(Fn &&work) {
        t_lastFailure = SQLITE_OK;
        try {
            Exec("BEGIN IMMEDIATE");
            work();
            Exec("COMMIT");
        } catch (...) {
            NoteRefusedWrite(t_lastFailure);
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    void NoteRefusedWrite(int rc) {
        if (m_fault != TStoreFault::None || !IsRefusedWrite(rc))
            return;
        const bool readOnlyFile = sqlite3_db_readonly(m_db, "main") != 0 || ::access(m_file.c_str(), W_OK) != 0;
        m_fault = !readOnlyFile && !FolderTakesNewFiles(std::filesystem::path(m_file).parent_path())
                      ? TStoreFault::ReadOnlyFolder
                      : TStoreFault::ReadOnlyFile;
    }

    // The key and each of its parents, as far as they are missing.
    void AddKeyChain(const std::string &key) {
        Statement ins(m_db, "INSERT INTO reg_key(key) SELECT ?1"
                            " WHERE NOT EXISTS (SELECT 1 FROM reg_key WHERE key = ?1 COLLATE NOCASE)");
        for (std::size_t end = key.find('\\');; end = key.find('\\', end + 1)) {
            ins.Bind(1, key.substr(0, end)).Step();
            ins.Reset();
            if (end == std::string::npos)
                break;
        }
    }

    // Called by SQLite while another connection holds the lock: tries again
    // every millisecond up to the access's wait. Short steps catch the
    // moments between another writer's transactions, which SQLite's own
    // growing steps tend to miss.
    static int OnBusy(void *self, int count) {
        auto &store = *static_cast<SqliteRegistryStore *>(self);
        const auto now = std::chrono::steady_clock::now();
        if (count == 0) {
            store.m_waitStart = now;
            if (store.m_waitLimit.count() > 0)
                ++g_lockWaits;
        }
        if (now - store.m_waitStart >= store.m_waitLimit)
            return 0;
        usleep(1000);
        return 1;
    }

    std::string m_file;
    std::optional<TFileId> m_id; // the file the connection has open
    std::vector<std::pair<const char *, std::optional<TFileId>>> m_companions;
    TStoreFault m_fault = TStoreFault::None;
    bool m_wal = false; // the store is in WAL mode
    sqlite3 *m_db = nullptr;
    std::chrono::steady_clock::time_point m_waitStart;
    std::chrono::milliseconds m_waitLimit{kBusyWaitMs};
    int m_wait = -1; // the wait SetWait asked for; negative: the usual one
};

} // namespace

TRegistryAction::TRegistryAction(int waitMs) {
    if (g_actionDepth++ == 0) {
        g_actionSpent = false;
        g_actionWaitMs = waitMs;
    }
}

TRegistryAction::~TRegistryAction() { --g_actionDepth; }

int RegistryLockWaits() { return g_lockWaits; }

std::string RegistryStoreFile() {
    std::string base;
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else
        base = HomeFolder() + "/.config";
    return base + "/muralto/registry.db";
}

std::unique_ptr<IRegistryStore> OpenRegistryStore() {
    return std::make_unique<SqliteRegistryStore>(RegistryStoreFile());
}

} // namespace platform
