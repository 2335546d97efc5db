/*
 * Runs the TIdHTTP client against a local TestHttpServer. Each test sets up the client's request
 * fields, proxy, limits or handlers, then calls Get or Connect. It then checks the body or stream,
 * ResponseCode, the exception class and its code, GetLastError, and the requests the server
 * recorded. WorkLog hooks the three work callbacks so the begin, work and end events of a transfer
 * can be compared as text. Several tests use a QTimer that can only fire if the client processes
 * events while a Get runs; from that timer they disconnect, reenter or destroy the client in the
 * middle of a transfer.
 */
#include "platform/net/IdHTTP.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"

#include "tests/support/TestHttpServer.h"

#include <httplib.h>

#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace platform;
using testing_support::TestHttpServer;

namespace {

// The work events of one transfer as text, e.g. "begin 5|work 5|end 200".
struct WorkLog {
    // Events are appended in the order the handlers fire. First and Last give an empty string when
    // nothing was logged, so a transfer that reported nothing fails the comparison instead of
    // reading past the vector.
    std::vector<std::string> events;
    // Replaces any work handlers already set on the client. The lambdas capture this, so the
    // WorkLog must outlive every transfer of that client.
    void Attach(TIdHTTP &http) {
        http.SetOnWorkBegin(
            [this](TIdHTTP &, TWorkMode, std::int64_t max) { events.push_back("begin " + std::to_string(max)); });
        http.SetOnWork([this](TIdHTTP &, TWorkMode, std::int64_t n) { events.push_back("work " + std::to_string(n)); });
        // The end event reads the client's ResponseCode when the handler runs, so it records the
        // status of error replies too, as the 404 test relies on.
        http.SetOnWorkEnd(
            [this](TIdHTTP &s, TWorkMode) { events.push_back("end " + std::to_string(s.ResponseCode())); });
    }
    std::string First() const { return events.empty() ? "" : events.front(); }
    std::string Last() const { return events.empty() ? "" : events.back(); }
};

// Copies the whole buffer, whatever the stream's current position.
std::string StreamText(const TMemoryStream &s) { return std::string(s.Bytes().begin(), s.Bytes().end()); }

} // namespace

TEST(IdHTTP, GetSendsTheRequestFieldsAndReportsTheWork) {
    TestHttpServer server;
    server.Serve("/muralto.xml", "<muralto/>", "text/xml");
    TIdHTTP http;
    WorkLog log;
    log.Attach(http);
    http.SetProtocolVersion(TIdHTTPProtocolVersion::pv1_0);
    http.Request().Accept = "text/html,*/*";
    http.Request().UserAgent = "Mozilla/4.0 (compatible; MSIE 5.0 ;Muralto 2.0)";
    http.Request().From = "user@example.org";
    http.Request().Connection = "keep-alive";
    // Server is a request field that is never put on the wire; the check at the end of the test
    // confirms it.
    http.Request().Server = "never.sent";

    TMemoryStream stream;
    // Leaves the position at 2, so the body must be appended after "ab", not written over it.
    stream.Write("ab", 2);
    http.Get(server.Url("/muralto.xml"), stream);

    EXPECT_EQ(StreamText(stream), "ab<muralto/>"); // written at the stream's position
    EXPECT_EQ(http.ResponseCode(), 200);
    // The body "<muralto/>" is 10 bytes, so the begin event reports a maximum of 10.
    EXPECT_EQ(log.First(), "begin 10");
    EXPECT_EQ(log.Last(), "end 200");
    // End is always last, so the second-to-last event is the final work report, which must have
    // reached all 10 bytes.
    EXPECT_EQ(log.events[log.events.size() - 2], "work 10");

    const auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].version, "HTTP/1.0");
    EXPECT_EQ(seen[0].target, "/muralto.xml");
    EXPECT_EQ(seen[0].Header("Accept"), "text/html,*/*");
    EXPECT_EQ(seen[0].Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 5.0 ;Muralto 2.0)");
    EXPECT_EQ(seen[0].Header("From"), "user@example.org");
    EXPECT_EQ(seen[0].Header("Connection"), "keep-alive");
    // Host is built from the URL's host and port, not taken from any request field.
    EXPECT_EQ(seen[0].Header("Host"), server.HostPort());
    EXPECT_FALSE(seen[0].HasHeader("Server"));
}

TEST(IdHTTP, ResetKeepsFromRefererServerCredentialsAndTheProxy) {
    TestHttpServer server;
    server.Serve("/a", "A");
    TestHttpServer proxy;
    proxy.Fallback(
        [](const httplib::Request &, httplib::Response &res) { res.set_content("via proxy", "text/plain"); });
    TIdHTTP http;
    auto &r = http.Request();
    r.Accept = "text/html,*/*";
    r.UserAgent = "Agent";
    r.Connection = "keep-alive";
    r.From = "me@example.org";
    r.Referer = "http://ref.example/";
    r.Username = "u";
    r.Password = "p";
    r.Server = "s";
    r.ProxyServer = "127.0.0.1";
    r.ProxyPort = 3128;
    r.ProxyUsername = "pu";
    r.ProxyPassword = "pp";
    r.ExtraHeaders.push_back({"X-Extra", "1"});
    // Clear puts Accept back to its default, spaced form and UserAgent to kIdDefaultUserAgent. It
    // keeps From, Referer and the credentials, empties Server, Connection and ExtraHeaders, and
    // leaves the proxy fields untouched.
    r.Clear();

    EXPECT_EQ(r.Accept, "text/html, */*");
    EXPECT_EQ(r.UserAgent, kIdDefaultUserAgent);
    EXPECT_EQ(r.From, "me@example.org");
    EXPECT_EQ(r.Referer, "http://ref.example/");
    EXPECT_EQ(r.Username, "u");
    EXPECT_EQ(r.Password, "p");
    EXPECT_TRUE(r.Server.empty() && r.Connection.empty() && r.ExtraHeaders.empty());
    // The proxy of the connection set-up stays for the next request.
    EXPECT_EQ(r.ProxyServer, "127.0.0.1");
    EXPECT_EQ(r.ProxyPort, 3128);
    EXPECT_EQ(r.ProxyUsername, "pu");
    EXPECT_EQ(r.ProxyPassword, "pp");
    // The target host below is never resolved, so each reply can only come from this local proxy.
    r.ProxyPort = proxy.Port();
    // Two Gets with a Clear between them show that the proxy survives Clear; the proxy must count
    // both requests.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(http.Get("http://pictures.example/a.jpg"), "via proxy");
        r.Clear();
    }
    EXPECT_EQ(proxy.CountOf("http://pictures.example/a.jpg"), 2);

    // The set-up's full reset empties the proxy too.
    r.ResetAll();
    EXPECT_EQ(r.ProxyPort, 0);
    EXPECT_TRUE(r.ProxyServer.empty() && r.ProxyUsername.empty() && r.ProxyPassword.empty());
    EXPECT_EQ(r.From, "me@example.org");

    // What goes out after it: no proxy, no Connection, no extra header.
    http.Get(server.Url("/a"));
    const auto seen = server.Requests().at(0);
    EXPECT_EQ(seen.target, "/a");
    EXPECT_EQ(seen.Header("Accept"), "text/html, */*");
    EXPECT_FALSE(seen.HasHeader("Connection"));
    EXPECT_FALSE(seen.HasHeader("X-Extra"));
    EXPECT_EQ(seen.Header("Referer"), "http://ref.example/");
}

TEST(IdHTTP, EmptyFromSendsNoFromHeader) {
    TestHttpServer server;
    server.Serve("/a", "A");
    TIdHTTP http;
    EXPECT_EQ(http.Get(server.Url("/a")), "A");
    EXPECT_FALSE(server.Requests().at(0).HasHeader("From"));
}

// A 404 raises EIdProtocolReplyError carrying the code. The error page is not written to the
// stream, yet ResponseCode and the end event still show 404.
TEST(IdHTTP, ErrorStatusRaisesWithItsCodeAndLeavesTheStream) {
    TestHttpServer server;
    server.Serve("/missing", "<html>not here</html>", "text/html", 404);
    TIdHTTP http;
    WorkLog log;
    log.Attach(http);
    TMemoryStream stream;
    try {
        http.Get(server.Url("/missing"), stream);
        FAIL() << "no error";
    } catch (const EIdProtocolReplyError &e) {
        EXPECT_EQ(e.ReplyErrorCode(), 404);
        EXPECT_STREQ(e.ClassName(), "EIdProtocolReplyError");
    }
    EXPECT_EQ(stream.Size(), 0u);
    EXPECT_EQ(http.ResponseCode(), 404);
    EXPECT_EQ(log.Last(), "end 404"); // the end handler reads the status
}

TEST(IdHTTP, RedirectsFollowedOnlyWhenAskedAndOnlyToHttp) {
    TestHttpServer server;
    server.Serve("/final", "done");
    server.Redirect("/moved", "/final");
    server.Redirect("/to-ftp", "ftp://127.0.0.1/x");
    server.Redirect("/to-file", "file:///etc/passwd");
    server.Redirect("/to-any", "http://0.0.0.0:" + std::to_string(server.Port()) + "/final");

    TIdHTTP http;
    // Without SetHandleRedirects, a 302 is an error. The inner catch checks its code and rethrows
    // so that EXPECT_THROW still sees the exception type.
    EXPECT_THROW(
        {
            try {
                http.Get(server.Url("/moved"));
            } catch (const EIdProtocolReplyError &e) {
                EXPECT_EQ(e.ReplyErrorCode(), 302);
                throw;
            }
        },
        EIdProtocolReplyError);

    http.SetHandleRedirects(true);
    WorkLog log;
    log.Attach(http);
    EXPECT_EQ(http.Get(server.Url("/moved")), "done");
    // "done" is 4 bytes, and the first event is the begin for it, so the redirect reply itself
    // produced no begin event.
    EXPECT_EQ(log.First(), "begin 4"); // one begin, for the final reply
    EXPECT_EQ(http.ResponseCode(), 200);

    // Redirects to ftp or file schemes are refused before anything is fetched.
    EXPECT_THROW(http.Get(server.Url("/to-ftp")), EIdUnknownProtocol);
    EXPECT_THROW(http.Get(server.Url("/to-file")), EIdUnknownProtocol);
    server.ClearRequests();
    SetLastError(0);
    try {
        http.Get(server.Url("/to-any"));
        FAIL() << "no error";
    } catch (const EIdSocketError &e) {
        EXPECT_EQ(e.LastError(), WSAEADDRNOTAVAIL_CODE);
    }
    EXPECT_EQ(GetLastError(), WSAEADDRNOTAVAIL_CODE);
    EXPECT_EQ(server.CountOf("/final"), 0);
}

TEST(IdHTTP, OnlyHttpSchemesAndNoControlCharactersGoOut) {
    TestHttpServer server;
    server.Serve("/a", "A");
    TIdHTTP http;
    EXPECT_THROW(http.Get("file:///etc/passwd"), EIdUnknownProtocol);
    EXPECT_THROW(http.Get("ftp://127.0.0.1/a"), EIdUnknownProtocol);
    // CR LF in the URL could add a header, so the Get is refused with EIdInvalidRequest.
    EXPECT_THROW(http.Get(server.Url("/a\r\nX-Injected: 1")), EIdInvalidRequest);

    // Each case puts CR or LF into one field. Every case gets a fresh client, so one bad field
    // cannot affect another case, and the server must record no request at all.
    struct Case {
        const char *name;
        std::function<void(TIdHTTPRequest &)> set;
    } cases[] = {
        {"From", [](TIdHTTPRequest &r) { r.From = "a@b\r\nX-Injected: 1"; }},
        {"UserAgent", [](TIdHTTPRequest &r) { r.UserAgent = "UA\nX-Injected: 1"; }},
        {"Accept", [](TIdHTTPRequest &r) { r.Accept = "*/*\r"; }},
        {"Referer", [](TIdHTTPRequest &r) { r.Referer = "http://x/\n"; }},
        {"extra value",
         [](TIdHTTPRequest &r) {
             r.ExtraHeaders = {{"X-A", "1\r\n2"}};
         }},
        {"extra name",
         [](TIdHTTPRequest &r) {
             r.ExtraHeaders = {{"X-A\r\nX-B", "1"}};
         }},
        {"proxy", [](TIdHTTPRequest &r) { r.ProxyServer = "127.0.0.1\r\n"; }},
    };
    for (const auto &c : cases) {
        TIdHTTP client;
        c.set(client.Request());
        EXPECT_THROW(client.Get(server.Url("/a")), EIdInvalidRequest) << c.name;
    }
    EXPECT_EQ(server.Requests().size(), 0u);
}

TEST(IdHTTP, TheAnyAddressIsNeverConnectedTo) {
    TestHttpServer server; // on 127.0.0.1, which 0.0.0.0 would reach on Linux
    server.Serve("/a", "A");
    const std::string port = std::to_string(server.Port());

    TIdHTTP direct;
    SetLastError(0);
    EXPECT_THROW(direct.Get("http://0.0.0.0:" + port + "/a"), EIdSocketError);
    EXPECT_EQ(GetLastError(), WSAEADDRNOTAVAIL_CODE);

    TIdHTTP connect;
    connect.SetHost("0.0.0.0");
    connect.SetPort(server.Port());
    EXPECT_THROW(connect.Connect(), EIdSocketError);
    EXPECT_FALSE(connect.Connected());

    TIdHTTP proxied;
    proxied.Request().ProxyServer = "0.0.0.0";
    proxied.Request().ProxyPort = server.Port();
    EXPECT_THROW(proxied.Get("http://site.example/a"), EIdSocketError);
    EXPECT_EQ(GetLastError(), WSAEADDRNOTAVAIL_CODE);

    EXPECT_EQ(server.Requests().size(), 0u);
}

// Through a proxy, the request target is the absolute URI including the query, and Host names the
// origin site, not the proxy.
TEST(IdHTTP, ProxyGetsTheAbsoluteUri) {
    TestHttpServer proxy;
    proxy.Fallback(
        [](const httplib::Request &, httplib::Response &res) { res.set_content("via proxy", "text/plain"); });
    TIdHTTP http;
    http.SetProtocolVersion(TIdHTTPProtocolVersion::pv1_0);
    http.Request().ProxyServer = "127.0.0.1";
    http.Request().ProxyPort = proxy.Port();
    EXPECT_EQ(http.Get("http://site.example/users/accesscount.php?id=7"), "via proxy");
    const auto seen = proxy.Requests().at(0);
    EXPECT_EQ(seen.target, "http://site.example/users/accesscount.php?id=7");
    EXPECT_EQ(seen.Header("Host"), "site.example");
}

TEST(IdHTTP, ConnectReachesHostAndPortOrFailsWithTheSocketError) {
    TestHttpServer server;
    TIdHTTP http;
    http.SetHost("127.0.0.1");
    http.SetPort(server.Port());
    http.Connect();
    EXPECT_TRUE(http.Connected());
    http.Disconnect();
    EXPECT_FALSE(http.Connected());

    // A host written with its own port takes that port.
    http.SetHost(server.HostPort());
    http.SetPort(80);
    http.Connect();
    EXPECT_TRUE(http.Connected());

    // A port nobody listens on.
    int freePort;
    {
        TestHttpServer gone;
        freePort = gone.Port();
    }
    http.SetHost("127.0.0.1");
    http.SetPort(freePort);
    SetLastError(0);
    try {
        http.Connect();
        FAIL() << "connected";
    } catch (const EIdSocketError &e) {
        EXPECT_EQ(e.LastError(), WSAECONNREFUSED_CODE);
    }
    EXPECT_FALSE(http.Connected());
    EXPECT_EQ(GetLastError(), WSAECONNREFUSED_CODE);

    // A URL starting with "/" goes to Host:Port.
    server.Serve("/rel", "R");
    http.SetHost("127.0.0.1");
    http.SetPort(server.Port());
    // A URL that starts with "/" goes to the Host and Port set above.
    EXPECT_EQ(http.Get("/rel"), "R");
}

// With a 1000-byte limit, both 5000-byte replies (the plain one and the slowly served one) raise
// EIdDownloadLimit and leave the stream empty. Raising the limit to 5000 lets exactly 5000 bytes
// through, so the limit is inclusive.
TEST(IdHTTP, DownloadLimitStopsAHostileReply) {
    TestHttpServer server;
    server.Serve("/big", std::string(5000, 'x'));
    server.ServeSlow("/big-chunked", 5000, 1000, 1, false);
    TIdHTTP http;
    http.SetMaxDownloadSize(1000);
    TMemoryStream stream;
    EXPECT_THROW(http.Get(server.Url("/big"), stream), EIdDownloadLimit);
    EXPECT_THROW(http.Get(server.Url("/big-chunked"), stream), EIdDownloadLimit);
    EXPECT_EQ(stream.Size(), 0u);
    http.SetMaxDownloadSize(5000);
    EXPECT_EQ(http.Get(server.Url("/big")).size(), 5000u);
}

TEST(IdHTTP, ServerClosingWithoutReplyIsClosedGracefully) {
    // Binding to port 0 lets the kernel choose a free loopback port, and getsockname reads it
    // back. The thread accepts one connection, reads the request and closes without replying,
    // which the client reports as EIdConnClosedGracefully.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
    ::listen(listener, 1);
    std::thread closer([&] {
        const int c = ::accept(listener, nullptr, nullptr);
        char buf[512];
        (void)!::read(c, buf, sizeof buf);
        ::close(c);
    });
    TIdHTTP http;
    EXPECT_THROW(http.Get("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/"), EIdConnClosedGracefully);
    // The thread is joined before the listener is closed, because it still uses that descriptor.
    closer.join();
    ::close(listener);
}

TEST(IdHTTP, TransferKeepsProcessingEventsAndDisconnectCancelsIt) {
    TestHttpServer server;
    // The body is 40 chunks of 1000 bytes, one every 250 ms. The fourth 100 ms tick, at about 400
    // ms, falls well inside that time.
    server.ServeSlow("/slow", 40000, 1000, 250); // ten seconds
    TIdHTTP http;
    WorkLog log;
    log.Attach(http);

    // A timer that ticks while the transfer runs; at its fourth tick, a cancel
    // button pressed. The transfer ends with the cancel only when the events
    // were processed all along.
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(100);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (++ticks == 4)
            http.Disconnect();
    });
    ticker.start();

    TMemoryStream stream;
    // Disconnect from the timer ends the Get with EIdClosedSocket and WSAECONNABORTED, and the
    // stream stays empty. The end event still reports 200 because the status line had already
    // arrived.
    EXPECT_THROW(http.Get(server.Url("/slow"), stream), EIdClosedSocket);
    EXPECT_GE(ticks, 4);
    EXPECT_EQ(stream.Size(), 0u);
    EXPECT_EQ(log.Last(), "end 200");
    EXPECT_FALSE(http.Connected());
    EXPECT_EQ(GetLastError(), WSAECONNABORTED_CODE);

    // The client works again afterwards.
    server.Serve("/a", "A");
    // After being cancelled, the same client completes a normal Get.
    EXPECT_EQ(http.Get(server.Url("/a")), "A");
}

TEST(IdHTTP, DisconnectFromAWorkHandlerFailsTheTransfer) {
    TestHttpServer server;
    server.ServeSlow("/slow", 20000, 1000, 20);
    TIdHTTP http;
    // Disconnect is called from inside the client's own OnWork handler once 2000 bytes are
    // counted.
    http.SetOnWork([](TIdHTTP &sender, TWorkMode, std::int64_t n) {
        if (n >= 2000)
            sender.Disconnect();
    });
    EXPECT_THROW(http.Get(server.Url("/slow")), EIdClosedSocket);
}

TEST(IdHTTP, SecondUseDuringASuspendedTransferIsRefused) {
    TestHttpServer server;
    server.ServeSlow("/slow", 8000, 1000, 50);
    server.Serve("/a", "A");
    TIdHTTP http;
    http.SetHost("127.0.0.1");
    http.SetPort(server.Port());
    bool getRefused = false, connectRefused = false, busySeen = false;
    // The shot at 100 ms lands during the roughly 400 ms slow transfer. The reentrant Get and
    // Connect must both be refused with EIdClientBusy, /a must never reach the server, and the
    // outer Get must still return all 8000 bytes.
    QTimer::singleShot(100, [&] {
        busySeen = http.Busy() && http.Connected();
        try {
            http.Get(server.Url("/a"));
        } catch (const EIdClientBusy &) {
            getRefused = true;
        }
        try {
            http.Connect();
        } catch (const EIdClientBusy &) {
            connectRefused = true;
        }
    });
    EXPECT_EQ(http.Get(server.Url("/slow")).size(), 8000u); // the suspended transfer is unharmed
    EXPECT_TRUE(busySeen);
    EXPECT_TRUE(getRefused);
    EXPECT_TRUE(connectRefused);
    EXPECT_EQ(server.CountOf("/a"), 0);
    EXPECT_FALSE(http.Busy());
}

TEST(IdHTTP, ClientDestroyedUnderItsTransferEndsItWithoutHarm) {
    TestHttpServer server;
    server.ServeSlow("/slow", 20000, 1000, 30);
    // The timer destroys the client while its own Get is still running. The raw pointer is kept
    // only to start that Get; the Get must end with EIdClosedSocket, and the unique_ptr must be
    // empty afterwards.
    auto http = std::make_unique<TIdHTTP>();
    TIdHTTP *raw = http.get();
    QTimer::singleShot(150, [&] { http.reset(); });
    EXPECT_THROW(raw->Get(server.Url("/slow")), EIdClosedSocket);
    EXPECT_FALSE(http);
}
