// The connection check and the HTTP client set-up per connection type, the
// connection text of the status bar and the offline reset.

#include "console/ConsoleMessages.h"
#include "console/Main.h"
#include "console/NetConnection.h"
#include "ui_Main.h"

#include "platform/Exceptions.h"
#include "platform/net/IdIcmpClient.h"
#include "shared/xml_def.h"

#include <QVariant>

using namespace platform;

void TConsole::SetUpConnectionComponents() {
    // The designed state of the HTTP client until the first set-up.
    HTTPc.SetHost("0.0.0.0");
    HTTPc.SetProtocolVersion(TIdHTTPProtocolVersion::pv1_0);
    HTTPc.SetHandleRedirects(true);
    HTTPc.Request().Accept = "text/html,*/*";
    HTTPc.Request().Connection = "keep-alive";
    HTTPc.Request().ProxyPort = 80;
    ConnectionSetUp.SetUpDialUp([this](auto &&...args) { DialUpActiveConnection(args...); });
}

std::shared_ptr<IXMLMuraltoType> TConsole::Settings() const {
    if (!ConfigXML)
        throw EXMLDocError("No settings document is loaded");
    return ConfigXML;
}

std::string TConsole::SiteHost() const { return Settings()->Get_Systargets()->Get_Host(); }

void TConsole::CheckConnection() {
    if (!TConnectionSetUp::KnownType(Cfg.ConType) || !ConnectionCheckAllowed())
        return;
    try {
        ConnectionSetUp.TestOnline();
        if (Connected)
            SetConnection();
    } catch (...) {
        Connected = false;
    }
}

bool TConsole::ConnectionCheckAllowed() const {
    // Not in the middle of a job, refresh or preview (the check can be reached
    // from their transfers' event processing): the set-up would reset the
    // request settings under the transfer and the echo would hold it.
    return State >= stIdle && !Busy && !ConnectionSetUp.ClientInUse();
}

void TConsole::SetConnection() {
    HTTPc.Request().ResetAll();
    HTTPc.SetHost("0.0.0.0");
    HTTPc.Request().From = Cfg.MailUser;
    if (Cfg.IEProxyAuto)
        ProxyIEKey();
    if (ConnectionSetUp.SetUpForType())
        ConnectionSetUp.PointEchoAtProxy();
}

void TConsole::ProxyIEKey() { ConnectionSetUp.ReadBrowserProxy(); }

void TConsole::DialUpActiveConnection(TDialUp *, std::int32_t Handle, TRasConnStatusA, const std::string &,
                                      const std::string &, const std::string &, const std::string &) {
    ConnectionSetUp.ActiveConnection(Handle);
}

void TConsole::UpDateStatusBar() { StatusBar->SetPanelText(0, Msg(Connected ? msgConnected : msgDisconnected)); }

void TConsole::SetOffLine() {
    ui->Temas->clear();
    NetConnection->Refreshed = false;
}
