/*
 * Wraps a platform TRegistry for definition lines: each read or write reopens the configured root
 * and path, splits the line into name, value and type, and dispatches on the type name to the
 * matching typed call. Writes the store cannot take at once are kept by TRegistry. RetryLater runs
 * after each operation, starting a Qt timer that retries them without waiting and stopping it once
 * none are left. The destructor makes a last bounded attempt. StoreProblem turns the store's fault
 * into an error code and a message, and StoreProblemToTell reports each fault only until it has
 * been told.
 */
#include "shared/WinRegistry.h"

#include "platform/Convert.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <array>
#include <iostream>
#include <string_view>

using namespace platform;

namespace {

// The enumerator order matches TypeNames, so the index found by TypeOf casts straight to its type;
// tiNone sits one past the last name.
enum TypeIndex { tiString, tiInteger, tiBoolean, tiCurrency, tiDate, tiDateTime, tiFloat, tiTime, tiNone };

constexpr std::array<std::string_view, 8> TypeNames = {"String", "Integer",  "Boolean", "Currency",
                                                       "Date",   "DateTime", "Float",   "Time"};

// The match is exact and case-sensitive: "integer" or "Integer " gives tiNone.
TypeIndex TypeOf(const std::string &name) {
    for (std::size_t i = 0; i < TypeNames.size(); ++i)
        if (TypeNames[i] == name)
            return static_cast<TypeIndex>(i);
    return tiNone;
}

// One OK button and no icon.
void ShowMessage(const std::string &text) { MessageDlg(text, TMsgDlgType::mtCustom, mbOK); }

} // namespace

TWinRegistry::TWinRegistry() : m_registry(std::make_unique<TRegistry>()) {}

TWinRegistry::TWinRegistry(THootKey hootKey, std::string path, std::vector<std::string> lines)
    : m_hootKey(hootKey), m_path(std::move(path)), m_lines(std::move(lines)),
      m_registry(std::make_unique<TRegistry>()) {}

TWinRegistry::~TWinRegistry() {
    // The last chance for values kept for another program's lock, whatever
    // way the program ends; the wait is bounded. The windows are gone by now,
    // so what could not be written is told on the standard error stream.
    if (m_registry->HasPendingWrites()) {
        // Taken before the write so the names can still be reported if the failed write empties
        // the list.
        const std::vector<std::string> kept = m_registry->PendingNames();
        if (!m_registry->WritePending(ExitWaitMs)) {
            // A store that stopped taking writes gives up all it kept.
            const std::vector<std::string> left = m_registry->PendingNames();
            for (const std::string &name : left.empty() ? kept : left)
                std::cerr << "Failed to set data for '" << name << "'\n";
        }
    }
    // Closed only after the pending values had their chance, since those writes need the store
    // open.
    m_registry->CloseKey();
}

// Examples: "a|1|Integer" gives {"a","1","Integer"}; "a||Integer" keeps the empty middle part;
// "a|1|" gives only {"a","1"}; an empty line gives no parts at all.
std::vector<std::string> TWinRegistry::SplitLine(const std::string &line) {
    // "|" separates like a line break of a text list: a break ends a part
    // (CR, LF or CR LF), a break at the very end starts no further part.
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t start = i;
        while (i < line.size() && line[i] != '|' && line[i] != '\r' && line[i] != '\n')
            ++i;
        parts.push_back(line.substr(start, i - start));
        // A "|" or CR is consumed here and a following LF below, so CR LF, and also "|" followed
        // by LF, count as a single break.
        if (i < line.size() && (line[i] == '|' || line[i] == '\r'))
            ++i;
        if (i < line.size() && line[i] == '\n')
            ++i;
    }
    return parts;
}

void TWinRegistry::OpenKey() {
    // Closing first makes a changed root or path take effect on every call.
    m_registry->CloseKey();
    m_registry->SetRootKey(static_cast<TRootKey>(m_hootKey));
    // A key that cannot be opened leaves none open: the read or write that
    // follows then fails with its own error.
    m_registry->OpenKey(m_path.starts_with('\\') ? m_path.substr(1) : m_path, true);
}

// Only parts 0 and 2 are used: the middle value of the line is ignored on reading.
TVariant TWinRegistry::ReadValue(const std::string &line) {
    OpenKey();
    // Runs before the line is checked, so even a malformed line keeps the timer in step with the
    // kept writes.
    RetryLater();
    const std::vector<std::string> parts = SplitLine(line);
    // The message lists each part followed by CR LF inside the brackets.
    if (parts.size() != 3) {
        std::string text = "Lista de parametros incorreta[";
        for (const std::string &part : parts)
            text += part + "\r\n";
        ShowMessage(text + "]");
        return {};
    }
    const std::string &name = parts[0];
    switch (TypeOf(parts[2])) {
    case tiString: return m_registry->ReadString(name);
    case tiInteger: return m_registry->ReadInteger(name);
    case tiBoolean: return m_registry->ReadBool(name);
    case tiCurrency: return m_registry->ReadCurrency(name);
    // Date, date-time and time reads are all returned as date-time variants.
    case tiDate: return TVariant::FromDateTime(m_registry->ReadDate(name));
    case tiDateTime: return TVariant::FromDateTime(m_registry->ReadDateTime(name));
    case tiFloat: return m_registry->ReadFloat(name);
    case tiTime: return TVariant::FromDateTime(m_registry->ReadTime(name));
    case tiNone: break;
    }
    return {};
}

// An empty line returns before any key is opened.
void TWinRegistry::WriteValue(const std::string &line) {
    if (line.empty())
        return;
    OpenKey();
    RetryLater();
    const std::vector<std::string> parts = SplitLine(line);
    if (parts.size() != 3) {
        ShowMessage("Lista de parametros incorreta");
        return;
    }
    const std::string &name = parts[0];
    const std::string &text = parts[1];
    switch (TypeOf(parts[2])) {
    case tiString: m_registry->WriteString(name, text); break;
    case tiInteger: m_registry->WriteInteger(name, StrToInt(text)); break;
    // Only the exact text "True" writes true; "true" or "1" write false.
    case tiBoolean: m_registry->WriteBool(name, text == "True"); break;
    // The currency gets both the parsed number and the original text.
    case tiCurrency: m_registry->WriteCurrency(name, TCurrency::FromDouble(StrToFloat(text), text)); break;
    case tiDate: m_registry->WriteDate(name, StrToDate(text)); break;
    case tiDateTime: m_registry->WriteDateTime(name, StrToDateTime(text)); break;
    case tiFloat: m_registry->WriteFloat(name, StrToFloat(text)); break;
    case tiTime: m_registry->WriteTime(name, StrToTime(text)); break;
    case tiNone: break;
    }
    // Run again after the write, so a value the store just kept starts the retry timer.
    RetryLater();
}

// The loop stops at the smaller of the starting count and the current size, so lines added
// meanwhile are not written and a shorter list is never read past its end.
bool TWinRegistry::WriteAll() {
    const std::size_t count = m_lines.size();
    try {
        for (std::size_t i = 0; i < count && i < m_lines.size(); ++i)
            WriteValue(m_lines[i]);
    } catch (...) {
        // Any exception, a conversion error included, stops the loop; lines already written stay
        // written.
        return false;
    }
    return true;
}

void TWinRegistry::WriteTogether(const std::function<void(TRegistry &)> &work) {
    OpenKey();
    // The caller's work receives the wrapped registry, already positioned on the key of Path.
    m_registry->WriteTogether([&] { work(*m_registry); });
    RetryLater();
}

bool TWinRegistry::WritePendingValues(int waitMs) {
    // A negative waitMs is passed on unchanged; the store applies its usual short wait.
    const bool done = m_registry->WritePending(waitMs);
    RetryLater();
    return done;
}

// Without kept writes no write is attempted.
void TWinRegistry::WritePendingAtExit() {
    if (m_registry->HasPendingWrites())
        WritePendingValues();
}

std::optional<TWinRegistry::TStoreProblem> TWinRegistry::StoreProblem() const {
    // Appended to a named text: gcc 12 takes a literal put before a text for
    // an overlapping copy (-Wrestrict) in optimised builds.
    std::string start = "O arquivo de registro do Muralto \"";
    // The store's file name appears in quotes at the start of every message.
    start.append(m_registry->StoreFile()).append("\"");
    switch (m_registry->StoreFault()) {
    case TStoreFault::None: return std::nullopt;
    case TStoreFault::ReadOnlyFile:
        return TStoreProblem{TStoreFault::ReadOnlyFile, ERROR_ACCESS_DENIED_CODE,
                             start + " só pode ser lido. As configurações foram lidas dele, mas as alterações não "
                                     "serão gravadas."};
    case TStoreFault::ReadOnlyFolder:
        return TStoreProblem{TStoreFault::ReadOnlyFolder, ERROR_ACCESS_DENIED_CODE,
                             start + " está em uma pasta em que não se pode gravar. As configurações foram lidas "
                                     "dele, mas as alterações não serão gravadas."};
    case TStoreFault::Damaged:
        return TStoreProblem{TStoreFault::Damaged, ERROR_REGISTRY_CORRUPT_CODE,
                             start + " está danificado e não pôde ser lido. Nada será gravado nele; as "
                                     "configurações que não puderam ser lidas ficam com os valores padrão."};
    case TStoreFault::Unavailable:
        return TStoreProblem{TStoreFault::Unavailable, ERROR_REGISTRY_IO_FAILED_CODE,
                             start + " não pôde ser aberto nem criado. As configurações ficam com os valores "
                                     "padrão, e as alterações não serão gravadas."};
    }
    // Reached only for a fault value outside the listed ones.
    return std::nullopt;
}

// Example: Damaged is returned and recorded; Damaged again gives empty; None resets the record and
// gives empty; a later Damaged is returned again.
std::optional<TWinRegistry::TStoreProblem> TWinRegistry::StoreProblemToTell() {
    std::optional<TStoreProblem> problem = StoreProblem();
    const TStoreFault fault = problem ? problem->fault : TStoreFault::None;
    if (fault == m_toldFault)
        return std::nullopt;
    m_toldFault = fault;
    return problem;
}

void TWinRegistry::RetryLater() {
    // With nothing kept the timer is stopped, so no idle retries run.
    if (!m_registry->HasPendingWrites()) {
        if (m_retry)
            m_retry->stop();
        return;
    }
    // Only a program's loop on this thread runs the timer; elsewhere the
    // next call writes what was kept.
    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application, or off its thread, no timer is made and the next call picks the
    // writes up.
    if (!app || app->thread() != QThread::currentThread())
        return;
    if (!m_retry) {
        // Created once and owned by this object; the timer is also the connection's context, so
        // the connection ends with it.
        m_retry = std::make_unique<QTimer>();
        m_retry->setInterval(RetryMs);
        // A try without waiting: the windows never stop for it.
        QObject::connect(m_retry.get(), &QTimer::timeout, m_retry.get(), [this] { WritePendingValues(0); });
    }
    // Guarded because start on a running timer would restart its interval, and frequent calls
    // could then keep pushing the retry back.
    if (!m_retry->isActive())
        m_retry->start();
}

// Example: {"Color","0","Integer"} gives "Color|0|Integer". A value holding "|" or a line break
// would split into more than three parts, which ReadValue and WriteValue reject.
std::vector<std::string> DesignedLines(std::span<const TDesignedLine> design) {
    std::vector<std::string> lines;
    lines.reserve(design.size());
    for (const TDesignedLine &d : design)
        lines.push_back(std::string(d.name) + "|" + d.value + "|" + d.type);
    return lines;
}
