#pragma once
// TConnectionSetUp: the pieces of the connection check and of the HTTP client
// set-up that both programs share. Each program's main form owns one, over its
// own components and configuration record, and calls the pieces in its own
// order with its own status texts.
//
// Connection types (`TConfig::ConType`): 0 none, 1 dial-up, 2 local network,
// 3 proxy, 4 high speed; other values are left alone by the callers.
//
//   type  online when                          client set-up              buffers
//   0     never                                none                       unchanged
//   1     an active dial-up link with a known  direct to the site host:80 57958
//         server address (ActiveConnection)
//   2     the echo to ProxyIP comes back from  through ProxyIP:ProxyPort  10485760
//         ProxyIP itself (dotted text)
//   3     as 2                                 as 2                       57958
//   4     the IP watcher reports online        direct to the site host:80 262144
//
// Example (a main form's check):
//     if (!TConnectionSetUp::KnownType(Cfg.ConType) || m_net.ClientInUse())
//         return;
//     try {
//         m_net.TestOnline();
//         if (Connected)
//             SetConnection();
//     } catch (...) {
//         Connected = false;
//     }

#include "shared/DialUp.h"
#include "shared/ShareMisc.h"

#include <cstdint>
#include <functional>
#include <string>

namespace platform {
class TIdHTTP;
class TIdIcmpClient;
class TIdIPWatch;
} // namespace platform

class TConnectionSetUp {
public:
    // Receive and send buffer sizes: 56.6 KiB, 10 MiB and 256 KiB.
    static constexpr int DialUpBuffer = 57958;
    static constexpr int LocalNetworkBuffer = 10485760;
    static constexpr int HighSpeedBuffer = 262144;

    // siteHost gives the `systargets/host` of the loaded settings document at
    // the moment it is needed (it may raise when none is loaded).
    TConnectionSetUp(platform::TIdHTTP &http, platform::TIdIcmpClient &icmp, platform::TIdIPWatch &ipWatch,
                     TDialUp &dialUp, TConfig &cfg, std::function<std::string()> siteHost);

    // A connection type the programs know (0..4).
    static bool KnownType(std::int32_t type) { return type >= 0 && type <= 4; }

    // A transfer of the client is under way (suspended further down the
    // stack): a check now would reset the request settings under it and hold
    // it on an echo, so the callers skip the check.
    bool ClientInUse() const;

    // The online test of the configured type; sets `Connected`. Type 1 lists
    // the dial-up links, whose handler (ActiveConnection) decides. Raises what
    // the echo or the dial-up binding raises; callers catch it.
    void TestOnline();

    // The set-up of the client for the configured type (proxy or site,
    // buffer sizes; type 1 lists the dial-up links again). False for type 0,
    // which sets up nothing, not even the echo's host.
    bool SetUpForType();

    // The echo goes to the configured proxy address.
    void PointEchoAtProxy();

    // The browser's proxy setting into `ProxyIP` and `ProxyPort`; nothing
    // changes when it is not set.
    void ReadBrowserProxy();

    // The dial-up component as both main forms design it (asynchronous,
    // Portuguese state texts), its active links reported to onActive (the
    // form's handler, which calls ActiveConnection).
    void SetUpDialUp(TOnActiveConn onActive);

    // The dial-up component's handler of an active link: online with a site
    // set-up when the link's server address is known, else offline with the
    // client pointed nowhere.
    void ActiveConnection(std::int32_t handle);

private:
    void ProxySetUp(int bufferSize);
    void SiteSetUp();

    platform::TIdHTTP &m_http;
    platform::TIdIcmpClient &m_icmp;
    platform::TIdIPWatch &m_ipWatch;
    TDialUp &m_dialUp;
    TConfig &m_cfg;
    std::function<std::string()> m_siteHost;
};
