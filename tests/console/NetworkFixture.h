#pragma once
// A console started in a program folder of its own, with a site on 127.0.0.1
// (TestHttpServer) and the seams of the connection tests: the IP watcher's
// address source (so "high speed" can be online or offline at will), short
// watcher pauses, and ICMP echo and remote-access fakes where a test asks.

#include "console/Main.h"
#include "console/NetConnection.h"
#include "console/SpyConnection.h"
#include "ui_Main.h"

#include "tests/support/ConfigHome.h"
#include "tests/support/FakeWebBrowser.h"
#include "tests/support/NetworkSupport.h"
#include "tests/support/ProgramFolder.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestHttpServer.h"

#include "platform/AppPath.h"
#include "platform/LastError.h"
#include "platform/gui/Application.h"
#include "platform/net/IdIPWatch.h"
#include "platform/net/IdIcmpClient.h"
#include "platform/net/Ras.h"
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

class NetworkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("http_proxy");
        unsetenv("HTTP_PROXY");
        platform::SetProgramFolderForTesting(m_folder.Folder());
        testing_support::PrepareProgramFolder(m_folder.Folder());
        ResetInstallationIdForTesting();
        TPacedWorker::SetPauseMsForTesting(30);
        platform::SetDefaultWatchIntervalForTesting(10);
        platform::SetLocalAddressSourceForTesting(
            [this] { return m_online ? std::string("192.0.2.50") : std::string(); });
        Connected = false;
        BannerFile.clear();
        MiniBannerFile.clear();
        DownloadPicFile.clear();
        FileDescriptor = {};
        platform::Application()->ClearTerminated();
    }
    void TearDown() override {
        m_console.reset();
        ResetConnectionSeams();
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
