#pragma once
// A real HTTP server on 127.0.0.1 (cpp-httplib) for the network tests. It
// binds a free port, answers from a routing table the test fills (also while
// it runs) and records every request it received, proxy requests with their
// absolute URI included.

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace testing_support {

struct SeenRequest {
    std::string method;
    std::string target;  // as sent in the request line
    std::string path;    // the target without its query
    std::string version; // "HTTP/1.0"
    std::multimap<std::string, std::string> headers;
    // The first value of a header (name in any letter case), empty when absent.
    std::string Header(const std::string &name) const;
    bool HasHeader(const std::string &name) const;
};

class TestHttpServer {
public:
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    int Port() const { return m_port; }
    // "127.0.0.1:<port>"
    std::string HostPort() const;
    // "http://127.0.0.1:<port>" + path
    std::string Url(const std::string &path) const;

    // Answers requests whose path (or absolute URI, for a proxy) equals path.
    void Route(const std::string &path, Handler handler);
    void Serve(const std::string &path, const std::string &body, const std::string &contentType = "text/plain",
               int status = 200);
    void Redirect(const std::string &path, const std::string &location, int status = 302);
    // Sends size bytes of 'x' in pieces of chunk bytes, pausing pauseMs between
    // them; stops early when the server shuts down. withLength announces the size.
    void ServeSlow(const std::string &path, std::size_t size, std::size_t chunk, int pauseMs, bool withLength = true);
    // Sends body (with its length) in pieces of chunk bytes, pausing pauseMs
    // before each; stops early when the server shuts down.
    void ServeSlowBody(const std::string &path, const std::string &body, std::size_t chunk, int pauseMs,
                       const std::string &contentType = "application/octet-stream");
    // Answers every request that no route takes (a proxy's absolute URIs).
    void Fallback(Handler handler);

    std::vector<SeenRequest> Requests() const;
    int CountOf(const std::string &path) const;
    void ClearRequests();

private:
    void Dispatch(const httplib::Request &req, httplib::Response &res);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
    mutable std::mutex m_mutex;
    std::map<std::string, Handler> m_routes;
    Handler m_fallback;
    std::vector<SeenRequest> m_seen;
};

} // namespace testing_support
