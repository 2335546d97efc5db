#pragma once
// TDialUp: the dial-up status component. Lists the active dial-up connections
// with a state text (English, Czech or Portuguese) and raises
// OnActiveConnection once for each, synchronously, inside
// GetActiveConnections; gives the client and server IP of a connection.
//
// The remote-access functions are bound at run time through the platform's
// RAS loader (platform/Ras.h): "rasapi32.dll", with "rnaph.dll" as fallback
// when the first lacks a function. A missing library or function raises
// platform::Exception ("Error opening rasapi.dll", "Error opening rnaph.dll",
// "Function <name> not found!") out of the call that needed it.

#include "platform/net/Ras.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDialUp;

enum TDialMode { dmAsync, dmSync };
enum TLanguage { English, Czech, Portuguese };

using TOnActiveConn = std::function<void(TDialUp *Sender, std::int32_t Handle, platform::TRasConnStatusA Status,
                                         const std::string &StatusString, const std::string &EntryName,
                                         const std::string &DeviceType, const std::string &DeviceName)>;
using TOnNotConn = std::function<void(TDialUp *Sender, std::int32_t ErrorCode, const std::string &ErrorMessage)>;
using TOnAsyncEvent =
    std::function<void(TDialUp *Sender, std::int32_t State, std::int32_t Error, const std::string &MessageText)>;

class TDialUp {
public:
    TDialUp();

    // Lists the active connections and raises OnActiveConnection for each.
    // 0, or the error of the enumeration (then no event is raised).
    std::int32_t GetActiveConnections();
    // Fills ClientIP and ServerIP from the PPP IP projection of Handle.
    std::int32_t GetIPAddresses(std::int32_t Handle);

    // Raises OnAsyncEvent for a pending state; nothing here sets one.
    void AsyncTimer();

    // The state text of a state and error code in each language.
    std::string StatusTextEnglish(std::int32_t State, std::int32_t Error);
    std::string StatusTextCzech(std::int32_t State, std::int32_t Error);
    std::string StatusTextPortuguese(std::int32_t State, std::int32_t Error);

    TDialMode DialMode = dmAsync;
    std::vector<std::string> Entries; // nothing fills it
    std::string Entry;
    TLanguage Language = English;
    const std::string &ServerIP() const { return m_serverIP; }
    const std::string &ClientIP() const { return m_clientIP; }
    const std::vector<std::string> &DUNA() const { return m_duna; }
    std::string DUNA_Key;
    std::uint32_t BytesXmit() const { return 0; }
    std::uint32_t BytesRecv() const { return 0; }
    std::uint32_t ConnectionSpeed() const { return 0; }

    TOnActiveConn OnActiveConnection;
    TOnNotConn OnNotConnected; // never raised
    TOnAsyncEvent OnAsyncEvent;

private:
    // The dial-up adapters of the statistics keys of old systems; there are
    // none here, so the list stays empty.
    bool ReadAdapters();
    std::string StatusText(std::int32_t State, std::int32_t Error);
    std::string ErrorText(std::int32_t Error);
    std::string TableText(std::int32_t State, std::int32_t Error, TLanguage language);

    std::string m_serverIP;
    std::string m_clientIP;
    std::vector<std::string> m_duna;
    bool m_pending = false;
    std::int32_t m_pendingError = 0;
    std::int32_t m_pendingState = 0;
};

// The function Name of the bound remote-access library (binding it first).
platform::RasProc GetRasProc(const std::string &Name);
// Forgets the bound library (tests switch loaders).
void ResetRasBindingForTesting();
