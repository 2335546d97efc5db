// The connection check and the HTTP client set-up per connection type, the
// connection text of the status bar and the offline reset.

#include "Main.h"
#include "NetConnection.h"
#include "ui_Main.h"

#include "platform/net/BrowserProxy.h"
#include "platform/Exceptions.h"
#include "platform/net/IdIcmpClient.h"
#include "shared/xml_def.h"

#include <QVariant>


using namespace platform;

namespace {

enum { msgConnected = 3, msgDisconnected = 6 };

// Receive and send buffer sizes per connection type: 56.6 KiB, 10 MiB, 256 KiB.
constexpr int kDialUpBuffer = 57958;
constexpr int kLocalNetworkBuffer = 10485760;
constexpr int kHighSpeedBuffer = 262144;

} // namespace

void TConsole::SetUpConnectionComponents() {
    // The designed state of the HTTP client until the first set-up.
    HTTPc.SetHost("0.0.0.0");
    HTTPc.SetProtocolVersion(TIdHTTPProtocolVersion::pv1_0);
    HTTPc.SetHandleRedirects(true);
    HTTPc.Request().Accept = "text/html,*/*";
    HTTPc.Request().Connection = "keep-alive";
    HTTPc.Request().ProxyPort = 80;
    DialUp.DialMode = dmAsync;
    DialUp.Language = Portuguese;
    DialUp.OnActiveConnection = [this](TDialUp *Sender, std::int32_t Handle, TRasConnStatusA Status,
                                       const std::string &StatusString, const std::string &EntryName,
                                       const std::string &DeviceType, const std::string &DeviceName) {
        DialUpActiveConnection(Sender, Handle, Status, StatusString, EntryName, DeviceType, DeviceName);
    };
}

std::shared_ptr<IXMLMuraltoType> TConsole::Settings() const {
    if (!ConfigXML)
        throw EXMLDocError("No settings document is loaded");
    return ConfigXML;
}

std::string TConsole::SiteHost() const { return Settings()->Get_Systargets()->Get_Host(); }

void TConsole::CheckConnection() {
    const std::int32_t type = Cfg.ConType;
    if (type < 0 || type > 4)
        return;
    try {
        switch (type) {
        case 0:
            Connected = false;
            return;
        case 1:
            Connected = false;
            DialUp.GetActiveConnections();
            break;
        case 2:
        case 3:
            ICMP.SetHost(Cfg.ProxyIP);
            Connected = ICMP.Ping().FromIpAddress == Cfg.ProxyIP;
            break;
        case 4:
            if (!IdIPWatch.Active())
                IdIPWatch.SetActive(true);
            Connected = IdIPWatch.IsOnline();
            break;
        }
        if (Connected)
            SetConnection();
    } catch (...) {
        Connected = false;
    }
}

void TConsole::SetConnection() {
    HTTPc.Request().Clear();
    HTTPc.SetHost("0.0.0.0");
    HTTPc.Request().From = Cfg.MailUser;
    if (Cfg.IEProxyAuto)
        ProxyIEKey();
    auto proxySetUp = [this](int size) {
        HTTPc.Request().ProxyPort = Cfg.ProxyPort;
        HTTPc.Request().ProxyServer = Cfg.ProxyIP;
        HTTPc.Request().Server = Cfg.ProxyIP;
        HTTPc.SetPort(Cfg.ProxyPort);
        HTTPc.SetHost(Cfg.ProxyIP);
        HTTPc.SetRecvBufferSize(size);
        HTTPc.SetSendBufferSize(size);
    };
    switch (Cfg.ConType) {
    case 0:
        return;
    case 1:
        DialUp.GetActiveConnections();
        HTTPc.SetRecvBufferSize(kDialUpBuffer);
        HTTPc.SetSendBufferSize(kDialUpBuffer);
        break;
    case 2:
        proxySetUp(kLocalNetworkBuffer);
        break;
    case 3:
        proxySetUp(kDialUpBuffer);
        break;
    case 4: {
        const std::string host = SiteHost();
        HTTPc.Request().Server = host;
        HTTPc.SetPort(80);
        HTTPc.SetHost(host);
        HTTPc.SetRecvBufferSize(kHighSpeedBuffer);
        HTTPc.SetSendBufferSize(kHighSpeedBuffer);
        break;
    }
    default:
        break;
    }
    ICMP.SetHost(Cfg.ProxyIP);
}

void TConsole::ProxyIEKey() {
    const auto proxy = BrowserProxyAddress(Cfg.ProxyPort);
    if (!proxy)
        return;
    Cfg.ProxyIP = proxy->Host;
    Cfg.ProxyPort = proxy->Port;
}

void TConsole::DialUpActiveConnection(TDialUp *, std::int32_t Handle, TRasConnStatusA, const std::string &,
                                      const std::string &, const std::string &, const std::string &) {
    Connected = true;
    if (DialUp.ServerIP().empty() || DialUp.ServerIP() == "0.0.0.0")
        DialUp.GetIPAddresses(Handle);
    if (DialUp.ServerIP().empty() || DialUp.ServerIP() == "0.0.0.0") {
        HTTPc.SetHost("0.0.0.0");
        HTTPc.SetPort(80);
        Connected = false;
        return;
    }
    HTTPc.Request().Clear();
    const std::string host = SiteHost();
    HTTPc.Request().Server = host;
    HTTPc.SetHost(host);
    HTTPc.SetPort(80);
}

void TConsole::UpDateStatusBar() { StatusBar->SetPanelText(0, Msg(Connected ? msgConnected : msgDisconnected)); }

void TConsole::SetOffLine() {
    ui->Temas->clear();
    NetConnection->Refreshed = false;
}

void TConsole::SetMenuThemes() {
    // The Themes menu is built by the browser part of the console; until it
    // exists the menu stays as it is.
}

void TConsole::BrowserNavigate(const std::string &url) {
    // The embedded browser takes the address here; the placeholder keeps it.
    ui->Browser->setProperty("LocationURL", QString::fromStdString(url));
}
