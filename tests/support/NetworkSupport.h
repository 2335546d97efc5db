#pragma once
// What the network tests of both programs use: a site's settings file whose
// addresses point at a test server, its banner picture, an ICMP echo that
// answers as told, and pumping the main thread's events until a condition
// holds.

#include "tests/support/TestHttpServer.h"

#include "platform/MemoryStream.h"
#include "platform/net/IdHTTP.h"
#include "platform/net/IdIPWatch.h"
#include "platform/net/IdIcmpClient.h"
#include "platform/net/Ras.h"
#include "shared/DialUp.h"
#include "shared/PacedWorker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

// Puts back the real network seams both programs' fixtures replace: the local
// address, the watch interval, the ICMP echo, the dial-up library and its
// binding, and the workers' pause.
inline void ResetConnectionSeams() {
    platform::SetLocalAddressSourceForTesting(nullptr);
    platform::SetDefaultWatchIntervalForTesting(0);
    platform::SetIcmpEchoFactoryForTesting(nullptr);
    platform::SetRasLoaderForTesting(nullptr);
    ResetRasBindingForTesting();
    TPacedWorker::SetPauseMsForTesting(0);
}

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
           "  <systargets>\n    <host>" +
           host + "</host>\n    <netfile>" + base +
           "/download/muralto.xml</netfile>\n"
           "    <homeurl>" +
           base + "/</homeurl>\n    <downloadpic>" + (n.downloadpic.empty() ? "" : base + n.downloadpic) +
           "</downloadpic>\n    <extensions>" + n.extensions +
           "</extensions>\n  </systargets>\n"
           "  <themes><location>" +
           base +
           "/temas/</location><document>index.php</document><lines><line>Paisagens</line></lines></themes>\n"
           "  <banner><url>" +
           base + "/</url><picture>" + (n.banner.empty() ? "" : base + n.banner) +
           "</picture><hint>Visite o site</hint></banner>\n"
           "  <minibanner><url>" +
           base + "/</url><picture>" + (n.minibanner.empty() ? "" : base + n.minibanner) +
           "</picture><hint>Mini</hint></minibanner>\n</muralto>\n";
}

// Makes the server a proxy that is the only way to the site: it answers the
// site's settings file, its banner picture and "ok" for any other address of
// the site, and refuses addresses of other hosts.
inline void ServeSiteAsProxy(testing_support::TestHttpServer &proxy, const std::string &site) {
    proxy.Fallback([site](const httplib::Request &req, httplib::Response &res) {
        const std::string prefix = "http://" + site;
        const std::string path = req.path.rfind(prefix, 0) == 0 ? req.path.substr(prefix.size()) : "";
        if (path == "/download/muralto.xml")
            res.set_content(SiteSettings(site), "text/xml");
        else if (path == "/imagens/banner.gif")
            res.set_content(GifBytes(), "image/gif");
        else if (!path.empty())
            res.set_content("ok", "text/plain");
        else
            res.status = 400;
    });
}

class FakeEcho : public platform::IcmpEcho {
public:
    explicit FakeEcho(std::function<platform::TReplyStatus(const std::string &)> answer)
        : m_answer(std::move(answer)) {}
    platform::TReplyStatus Echo(const std::string &address, int, const std::atomic<bool> &) override {
        return m_answer(address);
    }

private:
    std::function<platform::TReplyStatus(const std::string &)> m_answer;
};

// Answers every echo from the pinged address itself, or as told.
inline void EchoFrom(std::function<platform::TReplyStatus(const std::string &)> answer) {
    platform::SetIcmpEchoFactoryForTesting([answer] { return std::make_unique<FakeEcho>(answer); });
}

inline platform::TReplyStatus Reply(platform::TReplyStatusType type, const std::string &from) {
    platform::TReplyStatus r;
    r.ReplyStatusType = type;
    r.FromIpAddress = from;
    return r;
}

// Answers every echo from the pinged address and counts the echoes.
inline void EchoCounted(int &echoes) {
    EchoFrom([&echoes](const std::string &address) {
        ++echoes;
        return Reply(platform::TReplyStatusType::rsEcho, address);
    });
}

// A remote-access library with one connection whose server address is known
// (or not).
class OneLinkLoader : public platform::RasLoader {
public:
    explicit OneLinkLoader(std::string server, int links = 1) : m_server(std::move(server)), m_links(links) {}
    std::shared_ptr<platform::RasLibrary> LoadLibrary(const std::string &name) override {
        if (name != "rasapi32.dll")
            return nullptr;
        struct Lib : platform::RasLibrary {
            std::string server;
            int links;
            platform::RasProc GetProcAddress(const std::string &n) override {
                if (n == "RasEnumConnectionsA")
                    return platform::RasEnumConnectionsProc([this](std::vector<platform::TRasConn> &out, std::size_t) {
                        for (int i = 0; i < links; ++i)
                            out.push_back({100 + i, "Provedor", "modem", "ppp" + std::to_string(i)});
                        return 0;
                    });
                if (n == "RasGetConnectStatusA")
                    return platform::RasGetConnectStatusProc([](std::int32_t, platform::TRasConnStatusA &s) {
                        s.rasconnstate = platform::RASCS_Connected;
                        return 0;
                    });
                if (n == "RasGetProjectionInfoA")
                    return platform::RasGetProjectionInfoProc(
                        [this](std::int32_t, std::int32_t, platform::TRasPppIp &ip) {
                            if (server.empty())
                                return 731;
                            ip.szIpAddress = "10.0.0.2";
                            ip.szServerIpAddress = server;
                            return 0;
                        });
                return std::monostate{};
            }
        };
        auto lib = std::make_shared<Lib>();
        lib->server = m_server;
        lib->links = m_links;
        return lib;
    }

private:
    std::string m_server;
    int m_links;
};

// Where a connection set-up pointed the HTTP client.
struct ClientRow {
    std::string host;
    int port;
    std::string proxyServer;
    int proxyPort;
    std::string server;
    int buffers; // both sizes
};

inline ClientRow ClientRowOf(const platform::TIdHTTP &http) {
    return {http.Host(),           http.Port(),          http.Request().ProxyServer, http.Request().ProxyPort,
            http.Request().Server, http.RecvBufferSize()};
}

inline void ExpectClientRow(const platform::TIdHTTP &http, const ClientRow &want, const std::string &what) {
    const ClientRow got = ClientRowOf(http);
    EXPECT_EQ(got.host, want.host) << what;
    EXPECT_EQ(got.port, want.port) << what;
    EXPECT_EQ(got.proxyServer, want.proxyServer) << what;
    EXPECT_EQ(got.proxyPort, want.proxyPort) << what;
    EXPECT_EQ(got.server, want.server) << what;
    EXPECT_EQ(got.buffers, want.buffers) << what;
    EXPECT_EQ(http.SendBufferSize(), want.buffers) << what;
}

inline bool PumpUntil(const std::function<bool()> &pred, int ms = 30000) {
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

// Processes events until the worker has run n more whole passes (each ends
// where the pause after it begins).
inline bool PumpPasses(const TPacedWorker &worker, int n) {
    const int target = worker.PausesBegun() + n + 1;
    return PumpUntil([&] { return worker.PausesBegun() >= target; });
}

// Waits, without processing the main thread's events, until pred holds or
// half a minute has gone.
inline bool WaitWithoutEvents(const std::function<bool()> &pred) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A job's transfer with a check reached from its event processing: a slow GET
// of slowPath during which check runs, then the counter request that follows
// a download. The user agent "job agent" is the job's own request setting.
// True when check ran inside the transfer.
inline bool CheckDuringAJobsTransfer(platform::TIdHTTP &http, testing_support::TestHttpServer &site, QObject *context,
                                     const std::string &slowPath, const std::function<void()> &check) {
    http.Request().UserAgent = "job agent";
    bool checkedInside = false;
    QTimer::singleShot(100, context, [&] {
        check();
        checkedInside = true;
    });
    platform::TMemoryStream picture;
    http.Get(site.Url(slowPath), picture);
    http.Get(site.Url("/users/accesscount.php"));
    return checkedInside;
}
