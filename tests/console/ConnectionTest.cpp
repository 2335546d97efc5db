#include "tests/console/NetworkFixture.h"

#include "platform/Exceptions.h"

#include "platform/MemoryStream.h"

#include <httplib.h>

#include <map>

using namespace platform;

namespace {} // namespace

TEST_F(NetworkFixture, SetUpTablePerConnectionType) {
    EchoFrom([](const std::string &address) { return Reply(TReplyStatusType::rsEcho, address); });
    SetRasLoaderForTesting(std::make_shared<OneLinkLoader>("10.0.0.1"));
    m_online = true;
    TConsole &c = Start(0);
    c.Cfg.ProxyIP = "127.0.0.1";
    c.Cfg.ProxyPort = 3128;
    c.Cfg.MailUser = "user@example.org";
    const std::string site = m_site.HostPort();

    // Type 4 first: the IP watcher's first poll is still to come.
    c.Cfg.ConType = 4;
    c.CheckConnection();
    EXPECT_FALSE(Connected) << "the first high-speed check reports offline";
    ASSERT_TRUE(PumpUntil([&] {
        c.CheckConnection();
        return bool(Connected);
    }));

    const std::map<int, ClientRow> table = {
        {1, {site, 80, "", 0, site, 57958}},
        {2, {"127.0.0.1", 3128, "127.0.0.1", 3128, "127.0.0.1", 10485760}},
        {3, {"127.0.0.1", 3128, "127.0.0.1", 3128, "127.0.0.1", 57958}},
        {4, {site, 80, "", 0, site, 262144}},
    };
    for (int type : {4, 2, 1, 3, 4}) {
        c.Cfg.ConType = type;
        Connected = false;
        c.CheckConnection();
        EXPECT_TRUE(Connected) << type;
        ExpectClientRow(c.HTTPc, table.at(type), "type " + std::to_string(type));
        EXPECT_EQ(c.HTTPc.Request().From, "user@example.org");
        EXPECT_EQ(c.ICMP.Host(), "127.0.0.1");
        EXPECT_EQ(c.HTTPc.Request().Accept, "text/html, */*");
    }

    // Type 0: always offline, the client untouched.
    c.Cfg.ConType = 0;
    const ClientRow before = ClientRowOf(c.HTTPc);
    Connected = true;
    c.CheckConnection();
    EXPECT_FALSE(Connected);
    ExpectClientRow(c.HTTPc, before, "type 0");

    // Outside 0..4: nothing happens at all.
    for (int type : {5, -1}) {
        c.Cfg.ConType = type;
        Connected = true;
        c.CheckConnection();
        EXPECT_TRUE(Connected) << type;
        Connected = false;
        c.CheckConnection();
        EXPECT_FALSE(Connected) << type;
    }
}

TEST_F(NetworkFixture, DesignedClientStateBeforeTheFirstSetUp) {
    TConsole &c = Start(0);
    EXPECT_EQ(c.HTTPc.Host(), "0.0.0.0");
    EXPECT_EQ(c.HTTPc.ProtocolVersion(), TIdHTTPProtocolVersion::pv1_0);
    EXPECT_TRUE(c.HTTPc.HandleRedirects());
    EXPECT_EQ(c.HTTPc.Request().Accept, "text/html,*/*");
    EXPECT_EQ(c.HTTPc.Request().Connection, "keep-alive");
    EXPECT_EQ(c.HTTPc.Request().ProxyPort, 80);
    EXPECT_EQ(c.HTTPc.RecvBufferSize(), 32768);
    EXPECT_EQ(c.ICMP.ReceiveTimeout(), 5000);
    EXPECT_FALSE(c.IdIPWatch.Active());
    EXPECT_EQ(c.DialUp.Language, Portuguese);
}

TEST_F(NetworkFixture, EchoDecidesTypesTwoAndThree) {
    std::string seenAddress;
    TReplyStatus answer;
    EchoFrom([&](const std::string &address) {
        seenAddress = address;
        return answer;
    });
    TConsole &c = Start(2);
    struct Case {
        const char *what;
        std::string proxy;
        TReplyStatus reply;
        bool online;
    } cases[] = {
        {"answered by the proxy", "127.0.0.1", Reply(TReplyStatusType::rsEcho, "127.0.0.1"), true},
        {"no answer in time", "127.0.0.1", TReplyStatus{}, false},
        {"a router's unreachable", "127.0.0.1", Reply(TReplyStatusType::rsErrorUnreachable, "192.0.2.1"), false},
        {"a router's time exceeded", "127.0.0.1", Reply(TReplyStatusType::rsErrorTTLExceeded, "192.0.2.1"), false},
        {"a host name", "localhost", Reply(TReplyStatusType::rsEcho, "127.0.0.1"), false},
        {"the any-address", "0.0.0.0", TReplyStatus{}, false},
        {"no proxy", "", Reply(TReplyStatusType::rsEcho, "127.0.0.1"), false},
    };
    for (int type : {2, 3}) {
        c.Cfg.ConType = type;
        for (const auto &k : cases) {
            c.Cfg.ProxyIP = k.proxy;
            answer = k.reply;
            Connected = !k.online;
            c.CheckConnection();
            EXPECT_EQ(bool(Connected), k.online) << type << ": " << k.what;
        }
    }
    EXPECT_EQ(seenAddress, "127.0.0.1") << "a name is pinged at its address";
}

TEST_F(NetworkFixture, DialUpDecidesTypeOne) {
    struct NoLibrary : RasLoader {
        std::shared_ptr<RasLibrary> LoadLibrary(const std::string &) override { return nullptr; }
    };
    struct Case {
        const char *what;
        std::shared_ptr<RasLoader> loader;
        bool online;
    } cases[] = {
        {"a link with its server", std::make_shared<OneLinkLoader>("10.0.0.1"), true},
        {"two links, the last decides", std::make_shared<OneLinkLoader>("10.0.0.1", 2), true},
        {"no link", std::make_shared<OneLinkLoader>("10.0.0.1", 0), false},
        {"server unknown", std::make_shared<OneLinkLoader>(""), false},
        {"no remote-access library", std::make_shared<NoLibrary>(), false},
    };
    for (const auto &k : cases) {
        SetRasLoaderForTesting(k.loader);
        ResetRasBindingForTesting();
        TConsole &c = Start(1); // a fresh dial-up component: it keeps a server address once found
        Connected = !k.online;
        c.CheckConnection();
        EXPECT_EQ(bool(Connected), k.online) << k.what;
        EXPECT_EQ(c.HTTPc.Host(), k.online ? m_site.HostPort() : "0.0.0.0") << k.what;
        m_console.reset();
    }
}

TEST_F(NetworkFixture, ProxyIEKeyCases) {
    TConsole &c = Start(0);
    // No value raises; without a usable port the stored one (1 here) stays.
    struct Case {
        const char *value;
        std::string ip;
        int port;
    } cases[] = {
        {"10.1.1.1:8080", "10.1.1.1", 8080},
        {":3128", "0.0.0.0", 3128},
        {"3128", "0.0.0.0", 3128},
        {"http://proxy.lan:8000/", "proxy.lan", 8000},
        {"http://proxy.example/", "proxy.example", 1},
        {"http://[::1]:3128/", "[::1]", 3128},
        {"proxyhost", "proxyhost", 1},
        {"proxyhost:", "proxyhost", 1},
        {"proxyhost:80a", "proxyhost", 1},
        {"proxyhost:70000", "proxyhost", 1},
    };
    for (const auto &k : cases) {
        setenv("http_proxy", k.value, 1);
        c.Cfg.ProxyIP = "kept";
        c.Cfg.ProxyPort = 1;
        EXPECT_NO_THROW(c.ProxyIEKey()) << k.value;
        EXPECT_EQ(c.Cfg.ProxyIP, k.ip) << k.value;
        EXPECT_EQ(c.Cfg.ProxyPort, k.port) << k.value;
    }
    unsetenv("http_proxy");
    c.Cfg.ProxyIP = "kept";
    c.Cfg.ProxyPort = 1;
    c.ProxyIEKey();
    EXPECT_EQ(c.Cfg.ProxyIP, "kept");
    EXPECT_EQ(c.Cfg.ProxyPort, 1);

    // With the automatic proxy on, a browser proxy without a port is set up
    // with the stored port instead of turning the machine offline.
    EchoFrom([](const std::string &address) { return Reply(TReplyStatusType::rsEcho, address); });
    setenv("http_proxy", "proxyhost", 1);
    c.Cfg.ConType = 2;
    c.Cfg.ProxyIP = "127.0.0.1";
    c.Cfg.ProxyPort = 3128;
    c.Cfg.IEProxyAuto = true;
    Connected = false;
    c.CheckConnection();
    EXPECT_TRUE(Connected);
    EXPECT_EQ(c.HTTPc.Request().ProxyServer, "proxyhost");
    EXPECT_EQ(c.HTTPc.Request().ProxyPort, 3128);
    unsetenv("http_proxy");
}

TEST_F(NetworkFixture, TypesTwoAndThreeRefreshThroughAProxy) {
    // Real echo to the loopback where the system allows it.
    bool realEcho = true;
    try {
        TIdIcmpClient probe;
        probe.SetHost("127.0.0.1");
        realEcho = probe.Ping().FromIpAddress == "127.0.0.1";
    } catch (const EIdSocketError &) {
        realEcho = false;
    }
    if (!realEcho)
        EchoFrom([](const std::string &address) { return Reply(TReplyStatusType::rsEcho, address); });

    // The proxy is the only way to the site "www.muralto.example".
    testing_support::TestHttpServer proxy;
    const std::string site = "www.muralto.example";
    ServeSiteAsProxy(proxy, site);
    for (int type : {2, 3}) {
        proxy.ClearRequests();
        Connected = false; // as at the start of a program
        m_folder.Write("muralto.xml", SiteSettings(site));
        m_console = std::make_unique<TConsole>();
        TConsole &c = *m_console;
        c.Cfg.ConType = type;
        c.Cfg.ProxyIP = "127.0.0.1";
        c.Cfg.ProxyPort = proxy.Port();
        ASSERT_TRUE(PumpUntil([&] { return Panel(1) == "Configurações atualizadas com sucesso."; })) << type;
        EXPECT_EQ(Panel(0), "Conectado.");
        const auto seen = proxy.Requests();
        ASSERT_GE(seen.size(), 3u);
        EXPECT_EQ(seen[0].target, "http://www.muralto.example/download/muralto.xml");
        EXPECT_EQ(seen[1].target, "http://www.muralto.example/users/accesscount.php?id=" + InstallationId());
        EXPECT_EQ(m_folder.Read("banner.gif"), GifBytes());
        EXPECT_EQ(c.HTTPc.RecvBufferSize(), type == 2 ? 10485760 : 57958);
        m_console.reset();
    }
}

TEST_F(NetworkFixture, NoCheckWhileAJobRefreshOrTransferRuns) {
    int echoes = 0;
    EchoCounted(echoes);
    m_site.ServeSlow("/slow.jpg", 20000, 1000, 20); // about 400 ms
    m_site.Serve("/users/accesscount.php", "ok");
    TConsole &c = StartDirect();
    c.Cfg.ConType = 2;
    c.Cfg.ProxyIP = "127.0.0.1";
    c.Cfg.ProxyPort = 3128;

    // A job, refresh or preview under way: nothing is checked or set up.
    const struct {
        const char *what;
        std::uint8_t state;
        bool busy;
    } cases[] = {{"job", stJobRunning, false}, {"refresh", stRefreshing, false}, {"preview", stIdle, true}};
    for (const auto &k : cases) {
        c.State = k.state;
        c.Busy = k.busy;
        Connected = false;
        c.CheckConnection();
        EXPECT_EQ(echoes, 0) << k.what;
        EXPECT_FALSE(Connected) << k.what;
        EXPECT_EQ(c.HTTPc.Request().ProxyServer, "") << k.what;
    }
    c.State = stIdle;
    c.Busy = false;

    // A check reached from inside a transfer's event processing leaves the
    // request settings of the transfer and of the request after it alone.
    ASSERT_TRUE(CheckDuringAJobsTransfer(c.HTTPc, m_site, &c, "/slow.jpg", [&] { c.CheckConnection(); }));
    EXPECT_EQ(echoes, 0);
    const auto seen = m_site.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].Header("User-Agent"), "job agent");
    EXPECT_EQ(c.HTTPc.Request().ProxyServer, "");

    // Idle again: the check runs.
    c.CheckConnection();
    EXPECT_EQ(echoes, 1);
    EXPECT_TRUE(Connected);
    EXPECT_EQ(c.HTTPc.Request().ProxyServer, "127.0.0.1");
}

TEST_F(NetworkFixture, WatcherPassInsideAJobDoesNothing) {
    // The watcher reads the state byte on its own thread and then waits for
    // the main thread to run its check. A job that the main thread begins in
    // between runs that check from its transfer's event processing: the check
    // must leave the job's client alone.
    std::atomic<int> echoes{0};
    EchoFrom([&](const std::string &address) {
        ++echoes;
        return Reply(TReplyStatusType::rsEcho, address);
    });
    m_site.ServeSlow("/slow.jpg", 20000, 1000, 20); // about 400 ms
    TConsole &c = Start(2);
    c.NetConnection->Refreshed = true; // no refresh: a pass is the check and two status texts
    c.Cfg.ProxyIP = "127.0.0.1";
    c.Cfg.ProxyPort = 3128;
    ASSERT_TRUE(PumpUntil([&] { return echoes > 0; }));
    // The rest of that pass, up to the watcher's pause.
    ASSERT_TRUE(PumpUntil([&] { return c.SpyConnection->Pausing(); }));
    c.ui->Notebook->setCurrentIndex(1);
    // The main thread is away: the pause ends, the watcher reads State 2 and
    // waits for the main thread to run its check.
    ASSERT_TRUE(WaitWithoutEvents([&] { return c.SpyConnection->WaitingForMainThread(); }));
    const int before = echoes;
    const int pausesBefore = c.SpyConnection->PausesBegun();
    // Now a job: its transfer goes straight to the site; a set-up during it
    // would point the client at the proxy again and reset its user agent.
    c.State = stJobRunning;
    c.HTTPc.Request().ProxyServer.clear();
    c.HTTPc.Request().UserAgent = "job agent";
    TMemoryStream picture;
    c.HTTPc.Get(m_site.Url("/slow.jpg"), picture);
    // The main thread has handled no event since the transfer: a pass that
    // ends now had its call run by the transfer's event processing.
    ASSERT_TRUE(WaitWithoutEvents([&] { return c.SpyConnection->PausesBegun() > pausesBefore; }))
        << "the watcher's call did not run inside the transfer";
    EXPECT_EQ(echoes, before) << "no echo held the transfer";
    EXPECT_EQ(c.HTTPc.Request().UserAgent, "job agent");
    EXPECT_EQ(c.HTTPc.Request().ProxyServer, "");
    EXPECT_EQ(c.ui->Notebook->currentIndex(), 1);
    c.State = stIdle;
    // Afterwards the passes check again.
    ASSERT_TRUE(PumpUntil([&] { return echoes > before; }));
}
