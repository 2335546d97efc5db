/*
 * Binds lazily to the dial-up facility. On first use GetRasProc loads rasapi32.dll, falls back to
 * rnaph.dll when the function is not found there, and keeps the choice in process-wide state that
 * later lookups follow. Each wrapper resolves its function again on every call. TDialUp enumerates
 * the active links and reports each one to OnActiveConnection with a state text in the chosen
 * language, reads a link's client and server addresses, and hands a pending asynchronous event to
 * OnAsyncEvent from AsyncTimer. A state text comes from the table below, or from the facility's
 * error text when an error code is set.
 */
#include "shared/DialUp.h"

#include "platform/Exceptions.h"

#include <map>
#include <memory>

using namespace platform;

namespace {

// The process-wide binding: the bound library and whether it is the fallback.
std::shared_ptr<RasLibrary> g_library;
std::shared_ptr<RasLibrary> g_firstLibrary; // stays loaded once the fallback took over
// Set only after a function is found, so a failed first lookup makes the next call load the
// libraries again.
bool g_bound = false;
// Chooses the lookup rule: with the fallback only the plain name is tried, otherwise the name with
// "A" appended comes first.
bool g_fallback = false;

// One text per language for a connection state.
struct StateTexts {
    const char *english;
    const char *czech;
    const char *portuguese;
};

// Keyed by state code; a state missing from the table gives the empty text.
const std::map<std::int32_t, StateTexts> &Texts() {
    static const std::map<std::int32_t, StateTexts> texts = {
        {0, {"Opening port", "Otevírá se port", "Abrindo a porta"}},
        {1, {"Port opened", "Port otevřen", "Porta aberta"}},
        {2, {"Connecting device", "Probíhá spojování", "Conectando componente"}},
        {3, {"Device connected", "Navázáno spojení", "Componente conenctado"}},
        {4, {"All devices connected", "Všechna zařízení spojena", "Todos componentes conectados"}},
        {5, {"Start authenticating", "Začínají se ověřovat uživatelské informace", "Iniciando autenticaçao"}},
        {6, {"Authentication: notify", "Ověření: oznámení", "Autenticaçao: enviando"}},
        {7, {"Authentication: retry", "Ověření: opakování", "Autenticaçao: Reenviando"}},
        {8, {"Authentication: callback", "Ověření: zpětné volání", "Autenticaçao: Esperando"}},
        {9, {"Authentication: change password", "Ověření: změna hesla", "Autenticaçao: Senha incorreta"}},
        {10, {"Authentication: projecting", "Ověření: návrh", "Autenticaçao: enviando"}},
        {11, {"Authentication: link speed", "Ověření: spojovací rychlost", "Autenticaçao: Velocidade da linha"}},
        {12, {"Authentication: acknowledge", "Ověření: potvrzení", "Autenticaçao: enviando"}},
        {13, {"Authentication: reauthenticate", "Ověření: znovuověření", "Autenticaçao: Re-Autenticando"}},
        {14, {"Authenticated", "Ověřeno", "Autenticado"}},
        {15, {"Preparing for callback", "Příprava na zpetné volání", "Preparando para callback"}},
        {16, {"Waiting for modem reset", "Čeká se na reset modemu", "Esperando Reset do modem"}},
        {17, {"Waiting for callback", "Čeká se na zpětné volání", "Esperando callback"}},
        {18, {"Projected", "Navrhnuto", "Enviando"}},
        {19, {"Start authentication", "Ověřování uživatelských informací", "Autenticaçao iniciada"}},
        {20, {"Callback complete", "Zpetné volání hotovo", "Callback completo"}},
        {21, {"Logging on network", "Připojuje se na síť", "Logando na rede"}},
        {4096, {"Interactive", "Interakce", "Modo Interativo"}},
        {4097, {"Retry Authentication", "Opakování oveření", "Re-autenticar"}},
        {4098, {"Callback set by caller", "Zpeětné volání zvoleno uživatelem", "Callback foi conf. pelo destino"}},
        {4099, {"Password expired", "Platnost hesla vypršela", "Senha inválida"}},
        {8192, {"Connected", "Spojeno", "Conectado"}},
        {8193, {"Disconnected", "Rozpojeno", "Desconectado"}},
    };
    return texts;
}

// get_if accepts only the exact signature Proc. A function found with another alternative raises
// the same "not found" exception as a missing one.
template <class Proc>
Proc Resolve(const std::string &name) {
    RasProc proc = GetRasProc(name);
    if (auto *fn = std::get_if<Proc>(&proc))
        return *fn;
    throw Exception("Function " + name + " not found!");
}

// The wrappers: each resolves its function anew and calls it.
std::int32_t RasEnumConnectionsA(std::vector<TRasConn> &connections, std::size_t capacity) {
    // Every call goes through GetRasProc, so the first wrapper called does the binding.
    return Resolve<RasEnumConnectionsProc>("RasEnumConnectionsA")(connections, capacity);
}
std::int32_t RasGetConnectStatusA(std::int32_t handle, TRasConnStatusA &status) {
    return Resolve<RasGetConnectStatusProc>("RasGetConnectStatusA")(handle, status);
}
std::int32_t RasGetErrorStringA(std::int32_t error, std::string &text, std::size_t size) {
    return Resolve<RasGetErrorStringProc>("RasGetErrorStringA")(error, text, size);
}
std::int32_t RasGetProjectionInfoA(std::int32_t handle, std::int32_t projection, TRasPppIp &info) {
    return Resolve<RasGetProjectionInfoProc>("RasGetProjectionInfoA")(handle, projection, info);
}

// An empty (monostate) result means the name was not found.
bool Found(const RasProc &proc) { return !std::holds_alternative<std::monostate>(proc); }

} // namespace

RasProc GetRasProc(const std::string &Name) {
    if (!g_bound) {
        auto library = GetRasLoader().LoadLibrary("rasapi32.dll");
        if (!library)
            throw Exception("Error opening rasapi.dll");
        // Callers already pass names ending in "A", so "RasEnumConnectionsA" first tries
        // "RasEnumConnectionsAA", then "RasEnumConnectionsA".
        RasProc proc = library->GetProcAddress(Name + "A");
        if (!Found(proc))
            proc = library->GetProcAddress(Name);
        if (Found(proc)) {
            g_library = library;
            g_bound = true;
            return proc;
        }
        // The fallback is loaded only when neither name is found in the first library, which stays
        // held in g_firstLibrary.
        auto fallback = GetRasLoader().LoadLibrary("rnaph.dll");
        g_firstLibrary = library;
        if (!fallback)
            throw Exception("Error opening rnaph.dll");
        g_library = fallback;
        proc = fallback->GetProcAddress(Name);
        // Raising here leaves g_bound false, so the next call repeats the whole binding.
        if (!Found(proc))
            throw Exception("Function " + Name + " not found!");
        g_bound = true;
        g_fallback = true;
        return proc;
    }
    RasProc proc;
    // Once bound, each lookup follows the same rule as the binding that succeeded.
    if (g_fallback) {
        proc = g_library->GetProcAddress(Name);
    } else {
        proc = g_library->GetProcAddress(Name + "A");
        if (!Found(proc))
            proc = g_library->GetProcAddress(Name);
    }
    if (!Found(proc))
        throw Exception("Function " + Name + " not found!");
    return proc;
}

// Clears all four globals and releases the held libraries, so the next lookup binds from scratch.
void ResetRasBindingForTesting() {
    g_library.reset();
    g_firstLibrary.reset();
    g_bound = false;
    g_fallback = false;
}

// ReadAdapters does nothing and returns false.
TDialUp::TDialUp() { ReadAdapters(); }

bool TDialUp::ReadAdapters() { return false; }

std::int32_t TDialUp::GetActiveConnections() {
    TRasConnStatusA status; // zeroed, size 160, once for the whole call
    std::vector<TRasConn> connections;
    // Asks for at most 100 links. A nonzero result is returned at once and no handler is called.
    const std::int32_t result = RasEnumConnectionsA(connections, 100);
    if (result != 0)
        return result;
    for (const TRasConn &connection : connections) {
        RasGetConnectStatusA(connection.hrasconn, status);
        const std::string text = StatusText(status.rasconnstate, status.dwError);
        // The handler is optional. Links are reported synchronously in enumeration order, each
        // with a text from StatusText.
        if (OnActiveConnection)
            OnActiveConnection(this, connection.hrasconn, status, text, connection.szEntryName, connection.szDeviceType,
                               connection.szDeviceName);
    }
    return 0;
}

std::int32_t TDialUp::GetIPAddresses(std::int32_t Handle) {
    // Both addresses are cleared first, so a zero handle or a failed query leaves them empty,
    // which ActiveConnection treats as unknown.
    m_clientIP.clear();
    m_serverIP.clear();
    if (Handle == 0)
        return 0;
    TRasPppIp info;
    const std::int32_t result = RasGetProjectionInfoA(Handle, RASP_PppIp, info);
    if (result == 0) {
        m_clientIP = info.szIpAddress.substr(0, 16);
        m_serverIP = info.szServerIpAddress.substr(0, 16);
    }
    return result;
}

void TDialUp::AsyncTimer() {
    // At most one pending event is delivered per call. The flag is cleared after the handler
    // returns, so a handler that raises leaves the event pending for the next call.
    if (m_pending) {
        if (OnAsyncEvent)
            OnAsyncEvent(this, m_pendingState, m_pendingError, StatusText(m_pendingState, m_pendingError));
        m_pending = false;
    }
}

std::string TDialUp::StatusText(std::int32_t State, std::int32_t Error) {
    // Any language other than Czech or Portuguese gets English.
    switch (Language) {
    case Czech: return StatusTextCzech(State, Error);
    case Portuguese: return StatusTextPortuguese(State, Error);
    default: return StatusTextEnglish(State, Error);
    }
}

std::string TDialUp::ErrorText(std::int32_t Error) {
    // A code the facility has no text for gives the empty text.
    std::string text;
    // Asks for up to 100 characters; a nonzero result gives the empty text.
    if (RasGetErrorStringA(Error, text, 100) != 0)
        return {};
    // Cuts the text at its first NUL, dropping any padding after it.
    const auto zero = text.find('\0');
    return zero == std::string::npos ? text : text.substr(0, zero);
}

std::string TDialUp::TableText(std::int32_t State, std::int32_t Error, TLanguage language) {
    // A nonzero error wins over the state. State 8192 with error 0 gives "Connected", but the same
    // state with an error gives that error's text.
    if (Error != 0)
        return ErrorText(Error);
    const auto it = Texts().find(State);
    if (it == Texts().end())
        return {};
    // Picks the column for the language; any value other than Czech or Portuguese reads the
    // English text.
    return language == Czech ? it->second.czech : language == Portuguese ? it->second.portuguese : it->second.english;
}

std::string TDialUp::StatusTextEnglish(std::int32_t State, std::int32_t Error) {
    return TableText(State, Error, English);
}

std::string TDialUp::StatusTextCzech(std::int32_t State, std::int32_t Error) { return TableText(State, Error, Czech); }

std::string TDialUp::StatusTextPortuguese(std::int32_t State, std::int32_t Error) {
    return TableText(State, Error, Portuguese);
}
