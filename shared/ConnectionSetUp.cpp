/*
 * Configures and tests the shared network components for the connection type in TConfig. ConType
 * is read on every call, so a changed configuration takes effect on the next call. It holds
 * references to the HTTP client, echo client, IP watcher, dial-up component and configuration,
 * which must outlive it. The dial-up path runs SetUpDialUp, then GetActiveConnections, which calls
 * the form's handler for each link, which in turn calls ActiveConnection to set Connected and the
 * site.
 */
#include "shared/ConnectionSetUp.h"

#include "platform/net/BrowserProxy.h"
#include "platform/net/IdHTTP.h"
#include "platform/net/IdIPWatch.h"
#include "platform/net/IdIcmpClient.h"

#include <utility>

namespace {

bool NoServerAddress(const std::string &address) { return address.empty() || address == "0.0.0.0"; }

} // namespace

TConnectionSetUp::TConnectionSetUp(platform::TIdHTTP &http, platform::TIdIcmpClient &icmp,
                                   platform::TIdIPWatch &ipWatch, TDialUp &dialUp, TConfig &cfg,
                                   std::function<std::string()> siteHost)
    : m_http(http), m_icmp(icmp), m_ipWatch(ipWatch), m_dialUp(dialUp), m_cfg(cfg), m_siteHost(std::move(siteHost)) {}

bool TConnectionSetUp::ClientInUse() const { return m_http.Busy(); }

void TConnectionSetUp::TestOnline() {
    switch (m_cfg.ConType) {
    case 0: Connected = false; break;
    case 1:
        // Starts offline. GetActiveConnections calls the handler synchronously for each link, so
        // ActiveConnection can set Connected to true before this returns.
        Connected = false;
        m_dialUp.GetActiveConnections();
        break;
    case 2:
    case 3:
        m_icmp.SetHost(m_cfg.ProxyIP);
        // The reply's source address text is compared with ProxyIP exactly, so a host name in
        // ProxyIP never matches a dotted reply.
        Connected = m_icmp.Ping().FromIpAddress == m_cfg.ProxyIP;
        break;
    case 4:
        // The watcher is switched on at the first check and left on.
        if (!m_ipWatch.Active())
            m_ipWatch.SetActive(true);
        Connected = m_ipWatch.IsOnline();
        break;
    default: break;
    }
}

void TConnectionSetUp::ProxySetUp(int bufferSize) {
    // Both the request's proxy fields and the client's host and port point at the proxy.
    m_http.Request().ProxyPort = m_cfg.ProxyPort;
    m_http.Request().ProxyServer = m_cfg.ProxyIP;
    m_http.Request().Server = m_cfg.ProxyIP;
    m_http.SetPort(m_cfg.ProxyPort);
    m_http.SetHost(m_cfg.ProxyIP);
    m_http.SetRecvBufferSize(bufferSize);
    m_http.SetSendBufferSize(bufferSize);
}

void TConnectionSetUp::SiteSetUp() {
    // The site host is fetched each time and may raise when no settings document is loaded.
    const std::string host = m_siteHost();
    m_http.Request().Server = host;
    m_http.SetHost(host);
    m_http.SetPort(80);
}

bool TConnectionSetUp::SetUpForType() {
    switch (m_cfg.ConType) {
    case 0: return false;
    case 1:
        m_dialUp.GetActiveConnections();
        m_http.SetRecvBufferSize(DialUpBuffer);
        m_http.SetSendBufferSize(DialUpBuffer);
        break;
    case 2: ProxySetUp(LocalNetworkBuffer); break;
    case 3: ProxySetUp(DialUpBuffer); break;
    case 4:
        SiteSetUp();
        m_http.SetRecvBufferSize(HighSpeedBuffer);
        m_http.SetSendBufferSize(HighSpeedBuffer);
        break;
    // Types outside 0..4 change nothing and still return true.
    default: break;
    }
    return true;
}

void TConnectionSetUp::PointEchoAtProxy() { m_icmp.SetHost(m_cfg.ProxyIP); }

void TConnectionSetUp::ReadBrowserProxy() {
    // When the browser has no proxy set, ProxyIP and ProxyPort keep their values.
    const auto proxy = platform::BrowserProxyAddress(m_cfg.ProxyPort);
    if (!proxy)
        return;
    m_cfg.ProxyIP = proxy->Host;
    m_cfg.ProxyPort = proxy->Port;
}

void TConnectionSetUp::SetUpDialUp(TOnActiveConn onActive) {
    m_dialUp.DialMode = dmAsync;
    m_dialUp.Language = Portuguese;
    m_dialUp.OnActiveConnection = std::move(onActive);
}

void TConnectionSetUp::ActiveConnection(std::int32_t handle) {
    Connected = true;
    // The projection is queried only when the address is not already known.
    if (NoServerAddress(m_dialUp.ServerIP()))
        m_dialUp.GetIPAddresses(handle);
    if (NoServerAddress(m_dialUp.ServerIP())) {
        // With no server address the client is pointed nowhere and the check counts as offline.
        m_http.SetHost("0.0.0.0");
        m_http.SetPort(80);
        Connected = false;
        return;
    }
    // Resetting clears the proxy settings that ProxySetUp may have left before the site is set up.
    m_http.Request().ResetAll();
    SiteSetUp();
}
