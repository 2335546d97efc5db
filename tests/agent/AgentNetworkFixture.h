#pragma once
// An agent started in a program folder of its own whose settings file points
// at a site on 127.0.0.1, with the seams of the connection and scheduler
// tests: the IP watcher's address source (so "high speed" is online or offline
// at will), a short scheduler pause, and ICMP echo and remote-access fakes
// where a test asks.

#include "tests/agent/AgentTestBase.h"
#include "tests/support/NetworkSupport.h"
#include "tests/support/TestHttpServer.h"

#include "agent/ActionManager.h"
#include "agent/MainService.h"

#include "platform/net/IdIPWatch.h"
#include "platform/net/IdIcmpClient.h"
#include "platform/net/Ras.h"
#include "shared/DialUp.h"

#include <cstdlib>

class AgentNetworkFixture : public AgentTestBase {
protected:
    void SetUp() override {
        AgentTestBase::SetUp();
        unsetenv("http_proxy");
        unsetenv("HTTP_PROXY");
        TPacedWorker::SetPauseMsForTesting(20);
        platform::SetDefaultWatchIntervalForTesting(10);
        platform::SetLocalAddressSourceForTesting(
            [this] { return m_online ? std::string("192.0.2.50") : std::string(); });
        Connected = false;
        Refreshed = false;
        OnConnectPending = true;
    }
    void TearDown() override {
        m_form.reset();
        ResetConnectionSeams();
        platform::SetClockForTesting(nullptr);
        Connected = false;
        Refreshed = false;
        OnConnectPending = true;
        AgentTestBase::TearDown();
    }

    // A switched-on agent with a set of three local pictures and a settings
    // file that points at the test site; its worker runs unless stopped.
    TMainForm &StartAgent(std::int32_t conType, std::int32_t action = 5,
                          const std::string &set = "1|/fotos/a.jpg\n1|/fotos/b.jpg\n1|/fotos/c.jpg\n") {
        m_folder.Write("muralto.xml", SiteSettings(m_site.HostPort()));
        StoreImageSet(set);
        Store([&](platform::TRegistry &r) {
            r.WriteInteger("cfg_ConType", conType);
            r.WriteInteger("cfg_Action", action);
            r.WriteString("cfg_ProxyIP", "127.0.0.1");
            r.WriteInteger("cfg_ProxyPort", 3128);
        });
        return Start();
    }
    // The same, with the worker stopped: the test drives the steps itself.
    TMainForm &StartStill(std::int32_t conType, std::int32_t action = 5,
                          const std::string &set = "1|/fotos/a.jpg\n1|/fotos/b.jpg\n1|/fotos/c.jpg\n") {
        TMainForm &form = StartAgent(conType, action, set);
        form.ActionManager.reset();
        return form;
    }

    std::string Panel(int n) const { return m_form->ConStatus->PanelText(n); }

    testing_support::TestHttpServer m_site;
    std::atomic<bool> m_online{false};
};
