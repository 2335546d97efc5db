#pragma once
// A console started in a program folder of its own, with a site on 127.0.0.1
// (TestHttpServer) and the seams of the connection tests: the IP watcher's
// address source (so "high speed" can be online or offline at will), short
// watcher pauses, and ICMP echo and remote-access fakes where a test asks.

#include "Main.h"
#include "NetConnection.h"
#include "SpyConnection.h"
#include "ui_Main.h"

#include "ProgramFolder.h"
#include "ConfigHome.h"
#include "FakeWebBrowser.h"
#include "ScriptedDialogs.h"
#include "TempDir.h"
#include "TestHttpServer.h"

#include "platform/AppPath.h"
#include "platform/net/IdIPWatch.h"
#include "platform/net/IdIcmpClient.h"
#include "platform/LastError.h"
#include "platform/net/Ras.h"
#include "platform/gui/Application.h"
#include "shared/DialUp.h"
#include "shared/InstallationId.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

// A 1x1 GIF: what the site serves as its banner.
inline const std::string &GifBytes() {
    static const unsigned char bytes[] = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80,
                                          0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, '!',  0xf9, 0x04,
                                          0x01, 0x00, 0x00, 0x00, 0x00, ',',  0x00, 0x00, 0x00, 0x00, 0x01,
                                          0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 'D',  0x01, 0x00, ';'};
    static const std::string gif(reinterpret_cast<const char *>(bytes), sizeof bytes);
    return gif;
}

struct SiteNames {
    std::string banner = "/imagens/banner.gif";
    std::string minibanner = "/imagens/minibanner.gif";
    std::string downloadpic = "/imagens/download.gif";
    std::string extensions = "jpg;jpeg;bmp;php";
};

// A settings file whose addresses all point at host ("127.0.0.1:<port>", or a
// name reached through a proxy).
inline std::string SiteSettings(const std::string &host, const SiteNames &n = {}) {
    const std::string base = "http://" + host;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<muralto>\n"
           "  <sysdef><appname>Muralto</appname><version>2.0.3.10</version></sysdef>\n"
           "  <systargets>\n    <host>" + host + "</host>\n    <netfile>" + base + "/download/muralto.xml</netfile>\n"
           "    <homeurl>" + base + "/</homeurl>\n    <downloadpic>" + (n.downloadpic.empty() ? "" : base + n.downloadpic) +
           "</downloadpic>\n    <extensions>" + n.extensions + "</extensions>\n  </systargets>\n"
           "  <themes><location>" + base + "/temas/</location><document>index.php</document><lines><line>Paisagens</line></lines></themes>\n"
           "  <banner><url>" + base + "/</url><picture>" + (n.banner.empty() ? "" : base + n.banner) +
           "</picture><hint>Visite o site</hint></banner>\n"
           "  <minibanner><url>" + base + "/</url><picture>" + (n.minibanner.empty() ? "" : base + n.minibanner) +
           "</picture><hint>Mini</hint></minibanner>\n</muralto>\n";
}

class FakeEcho : public platform::IcmpEcho {
public:
    explicit FakeEcho(std::function<platform::TReplyStatus(const std::string &)> answer) : m_answer(std::move(answer)) {}
    platform::TReplyStatus Echo(const std::string &address, int, const std::atomic<bool> &) override {
        return m_answer(address);
    }

private:
    std::function<platform::TReplyStatus(const std::string &)> m_answer;
};

inline bool PumpUntil(const std::function<bool()> &pred, int ms = 8000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void PumpFor(int ms) {
    PumpUntil([] { return false; }, ms);
}

class NetworkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("http_proxy");
        unsetenv("HTTP_PROXY");
        platform::SetProgramFolderForTesting(m_folder.Folder());
        testing_support::PrepareProgramFolder(m_folder.Folder());
        ResetInstallationIdForTesting();
        TSpyConnection::SetPauseMsForTesting(30);
        platform::SetDefaultWatchIntervalForTesting(10);
        platform::SetLocalAddressSourceForTesting([this] { return m_online ? std::string("192.0.2.50") : std::string(); });
        Connected = false;
        BannerFile.clear();
        MiniBannerFile.clear();
        DownloadPicFile.clear();
        FileDescriptor = {};
        platform::Application()->ClearTerminated();
    }
    void TearDown() override {
        m_console.reset();
        platform::SetLocalAddressSourceForTesting(nullptr);
        platform::SetDefaultWatchIntervalForTesting(0);
        platform::SetIcmpEchoFactoryForTesting(nullptr);
        platform::SetRasLoaderForTesting(nullptr);
        ResetRasBindingForTesting();
        TSpyConnection::SetPauseMsForTesting(0);
        platform::SetProgramFolderForTesting("");
        ResetInstallationIdForTesting();
        Connected = false;
        platform::Application()->ClearTerminated();
        platform::SetLastError(0);
    }

    // The site of SiteSettings on the test server.
    void ServeSite(const SiteNames &names = {}) {
        m_site.Serve("/download/muralto.xml", SiteSettings(m_site.HostPort(), names), "text/xml");
        m_site.Serve("/users/accesscount.php", "ok");
        m_site.Serve("/imagens/banner.gif", GifBytes(), "image/gif");
        m_site.Serve("/imagens/minibanner.gif", "MINI", "image/gif");
        m_site.Serve("/imagens/download.gif", "DOWN", "image/gif");
    }

    // A console whose local settings file already points at the test site.
    TConsole &Start(std::int32_t conType, const SiteNames &local = {}) {
        m_folder.Write("muralto.xml", SiteSettings(m_site.HostPort(), local));
        m_console = std::make_unique<TConsole>();
        m_console->Cfg.ConType = conType;
        return *m_console;
    }

    // A console set up for the test site ("high speed", online) whose watcher
    // is stopped, so that a test drives the check and the refresh itself.
    TConsole &StartDirect() {
        TConsole &c = Start(4);
        c.SpyConnection.reset();
        Connected = true;
        c.SetConnection();
        return c;
    }

    std::string Panel(int n) const { return m_console->StatusBar->PanelText(n); }

    testing_support::TempDir m_folder;
    testing_support::ScopedConfigHome m_configHome;
    testing_support::ScopedDialogs m_dialogs;
    testing_support::ScopedFakeWebBrowser m_browser;
    testing_support::TestHttpServer m_site;
    std::atomic<bool> m_online{false};
    std::unique_ptr<TConsole> m_console;
};
