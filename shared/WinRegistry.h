#pragma once
// TWinRegistry: reads and writes typed registry values described by definition
// lines "name|value|type". The type names are "String", "Integer", "Boolean",
// "Currency", "Date", "DateTime", "Float" and "Time"; texts are stored as text
// values, integers and switches as 32-bit numbers, the others as 8-byte binary
// values. Reads use only the name and the type; writes convert the middle part.

#include "platform/Exceptions.h"
#include "platform/registry/Registry.h"
#include "platform/registry/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class QTimer;
#include <string>
#include <vector>

enum THootKey : std::uint8_t {
    HKEY_CLASSES_ROOT,
    HKEY_CURRENT_USER,
    HKEY_LOCAL_MACHINE,
    HKEY_USERS,
    HKEY_CURRENT_CONFIG,
};

class TWinRegistry {
public:
    TWinRegistry();
    TWinRegistry(THootKey hootKey, std::string path, std::vector<std::string> lines);
    ~TWinRegistry();
    TWinRegistry(const TWinRegistry &) = delete;
    TWinRegistry &operator=(const TWinRegistry &) = delete;

    THootKey HootKey() const { return m_hootKey; }
    void SetHootKey(THootKey key) { m_hootKey = key; }
    // The key below the root, e.g. "Software\Muralto\"; the next call opens it.
    const std::string &Path() const { return m_path; }
    void SetPath(std::string path) { m_path = std::move(path); }

    // The component's own lines; callers change them in place.
    std::vector<std::string> &RegistryLines() { return m_lines; }
    const std::vector<std::string> &RegistryLines() const { return m_lines; }
    void SetRegistryLines(const std::vector<std::string> &lines) { m_lines = lines; }

    // The value the line names, typed by the line's type name. Empty when the
    // line is malformed (after a message) or its type name is unknown. Raises
    // ERegistryException when a value other than a text is missing or of
    // another kind.
    platform::TVariant ReadValue(const std::string &line);
    // Writes the line's middle part, converted by its type name. An empty line
    // does nothing; a malformed one shows a message and writes nothing. Raises
    // EConvertError when the text does not convert and ERegistryException when
    // the store refuses the value.
    void WriteValue(const std::string &line);
    // Writes every line in order; stops at the first error and returns false.
    bool WriteAll();

    // Typed writes to the key of Path, stored together: all of them, or none
    // when work or the store fails. Nothing passes through a definition line,
    // so a text may hold any character.
    void WriteTogether(const std::function<void(platform::TRegistry &)> &work);

    // The parts of a line as the component splits it.
    static std::vector<std::string> SplitLine(const std::string &line);

    // Values written while another program held the store's lock are kept and
    // written at the next call or by a timer of the program's loop, every
    // RetryMs, which does not wait for the lock; what is still kept when the
    // component goes (after the program's windows) is written then, waiting up
    // to ExitWaitMs; the names of values still kept after that wait are
    // written to the standard error stream.
    static constexpr int RetryMs = 2000;
    static constexpr int ExitWaitMs = 2000;
    bool HasPendingWrites() const { return m_registry->HasPendingWrites(); }
    // Writes what was kept, waiting up to waitMs for the lock (negative: the
    // store's usual short wait); true when nothing is left.
    bool WritePendingValues(int waitMs = -1);
    // At exit: writes what was kept within the exit's wait for the lock (see
    // platform::TRegistryAction); what another program's lock still keeps is
    // written when the component goes. Raises nothing.
    void WritePendingAtExit();

    // What keeps the store from being used fully, and what the user is told.
    struct TStoreProblem {
        platform::TStoreFault fault;
        int errorCode;    // the system error number that goes with it
        std::string text; // names the store's file and what is wrong with it
    };
    std::optional<TStoreProblem> StoreProblem() const;
    // The store's problem when the user has not been told of it yet, and from
    // then on counted as told; empty while it is the one told last (a store
    // that is fine again resets it, so a later problem is told anew).
    std::optional<TStoreProblem> StoreProblemToTell();
    // True when the store's values cannot be read at all (damaged, or not to
    // be opened): nothing is written over it.
    bool StoreUnreadable() const { return m_registry->StoreUnreadable(); }
    // Opens the store again when its file was removed or replaced since it
    // was opened; true when it did: the values written before are not in it.
    bool RenewReplacedStore() { return m_registry->RenewReplacedStore(); }
    // How often the store was opened again after it had been removed,
    // replaced or unreadable.
    int StoreRenewals() const { return m_registry->StoreRenewals(); }

private:
    void OpenKey();
    // Runs the retry timer while writes are kept, stops it when none are.
    void RetryLater();

    THootKey m_hootKey = HKEY_CURRENT_USER;
    std::string m_path;
    std::vector<std::string> m_lines;
    std::unique_ptr<platform::TRegistry> m_registry;
    std::unique_ptr<QTimer> m_retry;
    platform::TStoreFault m_toldFault = platform::TStoreFault::None;
};

// A definition line as a main form designs it. The middle part is only a
// default: reads ignore it and every write rebuilds it.
struct TDesignedLine {
    const char *name;
    const char *value;
    const char *type;
};

// The lines "name|value|type" of a design, in order.
std::vector<std::string> DesignedLines(std::span<const TDesignedLine> design);

// How the read of one line went: read (and applied), failed (no such line,
// a missing value, one of another kind or not convertible), or not read at
// all because another program held the store's lock (Busy) or the store
// cannot be read (Unreadable: damaged, or not to be opened).
enum class TLineRead { Read, Failed, Busy, Unreadable };

// The tolerant read of one line: the value of line n goes to apply. A value
// that is missing, of another kind or not convertible leaves the target as it
// is (zero, false, the empty text or the designed state), so that a program
// starts on a store the other program never wrote.
template <class Apply>
TLineRead ReadRegistryLine(TWinRegistry &registry, std::size_t n, Apply &&apply) {
    if (n >= registry.RegistryLines().size())
        return TLineRead::Failed;
    try {
        apply(registry.ReadValue(registry.RegistryLines()[n]));
        return TLineRead::Read;
    } catch (const platform::ERegistryBusy &) {
        return TLineRead::Busy;
    } catch (const platform::ERegistryException &) {
        if (registry.StoreUnreadable())
            return TLineRead::Unreadable;
    } catch (const platform::EConvertError &) {
    }
    return TLineRead::Failed;
}
