/*
 * Drives TMainForm::CheckConnection through AgentNetworkFixture, which fakes the echo replies, the
 * remote-access loader and a local site. After each check the tests compare the shared flags
 * Connected, OnConnectPending and Refreshed, the first status panel and the HTTP client's
 * settings. Each test starts a form for a connection type, sets the flags, calls CheckConnection
 * and reads the result. Where the result arrives over time, the check is repeated inside
 * PumpUntil. The cases cover the per-type client settings, type 0, types outside 0..4, a failing
 * echo, a failed start-up set-up, checks during jobs and transfers, and a refresh through a proxy.
 */
#include "tests/agent/AgentNetworkFixture.h"

#include "platform/Exceptions.h"

#include <httplib.h>

#include <map>

using namespace platform;

// The client values a form has after StartStill(0) and before any check. Later tests lean on them,
// for example the 10-byte receive buffer that type 0 keeps.
TEST_F(AgentNetworkFixture, DesignedClientState) {
    TMainForm &f = StartStill(0);
    EXPECT_EQ(f.HTTPc.RecvBufferSize(), 10);
    EXPECT_EQ(f.HTTPc.SendBufferSize(), 10);
    EXPECT_FALSE(f.HTTPc.HandleRedirects());
    EXPECT_EQ(f.HTTPc.Request().Accept, "text/html, */*");
    EXPECT_EQ(f.HTTPc.Request().ProxyPort, 0);
    EXPECT_EQ(f.HTTPc.ProtocolVersion(), TIdHTTPProtocolVersion::pv1_0);
    EXPECT_EQ(f.ICMP.ReceiveTimeout(), 5000);
    EXPECT_EQ(f.DialUp.Language, Portuguese);
}

TEST_F(AgentNetworkFixture, SetUpTablePerConnectionTypeWithStatusAndFlags) {
    EchoFrom([](const std::string &address) { return Reply(TReplyStatusType::rsEcho, address); });
    SetRasLoaderForTesting(std::make_shared<OneLinkLoader>("10.0.0.1"));
    m_online = true;
    m_site.Serve("/x.txt", "ok");
    TMainForm &f = StartStill(4);
    const std::string site = m_site.HostPort();
    // High speed becomes connected only once the watcher reports, so the check is called again
    // while events are pumped until Connected turns true.
    ASSERT_TRUE(PumpUntil([&] {
        f.CheckConnection();
        return bool(Connected);
    })) << "high speed follows the IP watcher";

    const std::map<int, ClientRow> table = {
        {1, {site, 80, "", 0, site, 57958}},
        {2, {"127.0.0.1", 3128, "127.0.0.1", 3128, "127.0.0.1", 10485760}},
        {3, {"127.0.0.1", 3128, "127.0.0.1", 3128, "127.0.0.1", 57958}},
        {4, {site, 80, "", 0, site, 262144}},
    };
    // Types run out of order, 2 before 1, so each row must come from the current type and not from
    // what the previous check left behind.
    for (int type : {2, 1, 3, 4}) {
        f.Cfg.ConType = type;
        // The flags and the panel are reset before each check, which shows that the check itself
        // sets Connected, writes the panel and clears OnConnectPending.
        Connected = false;
        OnConnectPending = true;
        f.ConStatus->SetPanelText(0, "");
        f.CheckConnection();
        EXPECT_TRUE(Connected) << type;
        EXPECT_EQ(Panel(0), "Conectado.") << type;
        EXPECT_FALSE(OnConnectPending) << type;
        ExpectClientRow(f.HTTPc, table.at(type), "type " + std::to_string(type));
        EXPECT_EQ(f.ICMP.Host(), "127.0.0.1") << type;
        EXPECT_EQ(f.HTTPc.Request().From, "") << type;
    }
    // A request of the agent carries no From header.
    f.HTTPc.Get(m_site.Url("/x.txt"));
    // The site has served exactly this one request, so the header check below looks at the agent's
    // own request.
    ASSERT_EQ(m_site.Requests().size(), 1u);
    EXPECT_FALSE(m_site.Requests()[0].HasHeader("From"));

    // Type 0: offline, and nothing else changes.
    f.Cfg.ConType = 0;
    // A snapshot taken before the type-0 check, so ExpectClientRow can show that going offline
    // leaves every client setting as it was.
    const ClientRow before = ClientRowOf(f.HTTPc);
    Connected = true;
    OnConnectPending = false;
    Refreshed = true;
    f.CheckConnection();
    EXPECT_FALSE(Connected);
    // The panel keeps the text of the last connected check, because type 0 clears Connected
    // without rewriting the panel or touching Refreshed.
    EXPECT_EQ(Panel(0), "Conectado.");
    EXPECT_FALSE(OnConnectPending);
    EXPECT_TRUE(Refreshed);
    ExpectClientRow(f.HTTPc, before, "type 0");

    // Outside 0..4: nothing at all.
    for (int type : {5, -1}) {
        f.Cfg.ConType = type;
        // Both flag values are tried, so a check that set or cleared either flag would show up in
        // at least one pass.
        for (bool was : {true, false}) {
            Connected = was;
            OnConnectPending = was;
            f.CheckConnection();
            EXPECT_EQ(bool(Connected), was) << type;
            EXPECT_EQ(bool(OnConnectPending), was) << type;
        }
    }
}

TEST_F(AgentNetworkFixture, TypeZeroKeepsTheTinyBuffers) {
    TMainForm &f = StartStill(0);
    Connected = true;
    f.CheckConnection();
    EXPECT_FALSE(Connected);
    EXPECT_EQ(f.HTTPc.RecvBufferSize(), 10);
    EXPECT_EQ(Panel(0), "Procurando conexão...");
}

// An unresolvable proxy host makes the type-2 echo fail. Connected is then cleared and the panel
// shows disconnected, while OnConnectPending and Refreshed keep whatever value they had.
TEST_F(AgentNetworkFixture, FailedEchoShowsDisconnectedAndKeepsTheFlags) {
    TMainForm &f = StartStill(2);
    f.Cfg.ProxyIP = "host.that.does.not.resolve.invalid";
    for (bool flags : {true, false}) {
        Connected = true;
        OnConnectPending = flags;
        Refreshed = flags;
        f.CheckConnection();
        EXPECT_FALSE(Connected);
        EXPECT_EQ(Panel(0), "Desconectado.");
        EXPECT_EQ(bool(OnConnectPending), flags);
        EXPECT_EQ(bool(Refreshed), flags);
    }
}

TEST_F(AgentNetworkFixture, GoingOfflineAndBackWithHighSpeed) {
    m_online = true;
    TMainForm &f = StartStill(4);
    ASSERT_TRUE(PumpUntil([&] {
        f.CheckConnection();
        return bool(Connected);
    }));
    Refreshed = true;
    // With the fake line down, going offline sets OnConnectPending and clears Refreshed. Coming
    // back clears OnConnectPending but leaves Refreshed false.
    m_online = false;
    ASSERT_TRUE(PumpUntil([&] {
        f.CheckConnection();
        return !Connected;
    }));
    EXPECT_EQ(Panel(0), "Desconectado.");
    EXPECT_TRUE(OnConnectPending);
    EXPECT_FALSE(Refreshed);
    m_online = true;
    ASSERT_TRUE(PumpUntil([&] {
        f.CheckConnection();
        return bool(Connected);
    }));
    EXPECT_EQ(Panel(0), "Conectado.");
    EXPECT_FALSE(OnConnectPending);
    EXPECT_FALSE(Refreshed) << "only the settings refresh sets it";
}

TEST_F(AgentNetworkFixture, StartUpGoesOnWhenTheSetUpFails) {
    // Dial-up without a remote-access library: the set-up at start-up fails.
    struct NoLibrary : RasLoader {
        std::shared_ptr<RasLibrary> LoadLibrary(const std::string &) override { return nullptr; }
    };
    SetRasLoaderForTesting(std::make_shared<NoLibrary>());
    ResetRasBindingForTesting();
    TMainForm &f = StartAgent(1);
    // The failed set-up shows no dialog box and does not end the application. The scheduler is
    // still started and the form shows disconnected.
    EXPECT_TRUE(m_dialogs->boxes.empty());
    EXPECT_FALSE(Application()->Terminated());
    ASSERT_TRUE(f.ActionManager);
    EXPECT_TRUE(f.ActionManager->Started()) << "the scheduler runs and checks again";
    EXPECT_FALSE(Connected);
    EXPECT_EQ(Panel(0), "Desconectado.");
}

TEST_F(AgentNetworkFixture, NoCheckWhileAJobOrTransferRuns) {
    int echoes = 0;
    EchoCounted(echoes);
    m_site.ServeSlow("/slow.jpg", 20000, 1000, 20); // about 400 ms
    m_site.Serve("/users/accesscount.php", "ok");
    TMainForm &f = StartStill(2);
    // While a job or a refresh runs, the check sends no echo and leaves Connected false.
    for (std::uint8_t state : {stJobRunning, stRefreshing}) {
        f.State = state;
        Connected = false;
        f.CheckConnection();
        EXPECT_EQ(echoes, 0);
        EXPECT_FALSE(Connected);
    }
    f.State = stIdle;
    f.HTTPc.Request().ProxyServer.clear(); // the start-up set the proxy up

    // A check from inside a transfer's event processing: the transfer and
    // the counter request after it keep their request settings.
    ASSERT_TRUE(CheckDuringAJobsTransfer(f.HTTPc, m_site, &f, "/slow.jpg", [&] { f.CheckConnection(); }));
    // The check made during the transfer sent no echo. The second request, which comes after the
    // transfer, still carries the job's User-Agent.
    EXPECT_EQ(echoes, 0);
    const auto seen = m_site.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].Header("User-Agent"), "job agent");

    // Back outside any transfer, one check sends exactly one echo and connects.
    f.CheckConnection();
    EXPECT_EQ(echoes, 1);
    EXPECT_TRUE(Connected);
}

TEST_F(AgentNetworkFixture, LocalNetworkAndProxyRefreshThroughTheProxy) {
    EchoFrom([](const std::string &address) { return Reply(TReplyStatusType::rsEcho, address); });
    // The proxy is the only way to the site "www.muralto.example".
    testing_support::TestHttpServer proxy;
    const std::string site = "www.muralto.example";
    ServeSiteAsProxy(proxy, site);
    // For both proxy types, the first request through the proxy asks for the site's settings file
    // by absolute URL. No request carries a From header, and every request has the same
    // User-Agent.
    for (int type : {2, 3}) {
        proxy.ClearRequests();
        Connected = false;
        Refreshed = false;
        m_folder.Write("muralto.xml", SiteSettings(site));
        StoreImageSet("1|/fotos/a.jpg\n");
        Store([&](TRegistry &r) {
            r.WriteInteger("cfg_ConType", type);
            r.WriteInteger("cfg_Action", 5);
            r.WriteString("cfg_ProxyIP", "127.0.0.1");
            r.WriteInteger("cfg_ProxyPort", proxy.Port());
        });
        TMainForm &f = Start();
        ASSERT_TRUE(PumpUntil([&] { return bool(Refreshed); })) << type;
        EXPECT_EQ(Panel(0), "Conectado.");
        const auto seen = proxy.Requests();
        ASSERT_GE(seen.size(), 1u) << type;
        EXPECT_EQ(seen[0].target, "http://www.muralto.example/download/muralto.xml") << type;
        for (const auto &request : seen) {
            EXPECT_FALSE(request.HasHeader("From")) << request.target;
            EXPECT_EQ(request.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 5.0; Trayvo 2.0)") << request.target;
        }
        EXPECT_EQ(f.HTTPc.RecvBufferSize(), type == 2 ? 10485760 : 57958);
        // The form is destroyed before the next type, so Start builds a new one from the settings
        // stored for that type.
        m_form.reset();
    }
}
