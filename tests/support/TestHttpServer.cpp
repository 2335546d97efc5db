/*
 * Runs an httplib server on a free loopback port in its own thread. Every GET or POST goes to
 * Dispatch, which records the request, then picks the route of that exact path, else the fallback,
 * else 404. The routes, the fallback and the records are shared between the test thread and the
 * server thread, guarded by m_mutex. The slow providers watch the shared stopping flag, so the
 * destructor can cut a transfer short.
 */
#include "tests/support/TestHttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace testing_support {

namespace {
std::string Lower(std::string s) {
    // Passing through unsigned char keeps tolower defined for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
} // namespace

// Header names are compared case-insensitively, and the first match wins. An absent header gives
// an empty string, and HasHeader tells it apart from an empty value.
std::string SeenRequest::Header(const std::string &name) const {
    for (const auto &[key, value] : headers)
        if (Lower(key) == Lower(name))
            return value;
    return {};
}

bool SeenRequest::HasHeader(const std::string &name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto &h) { return Lower(h.first) == Lower(name); });
}

TestHttpServer::TestHttpServer() : m_server(std::make_unique<httplib::Server>()) {
    auto dispatch = [this](const httplib::Request &req, httplib::Response &res) { Dispatch(req, res); };
    // The pattern ".*" matches every path, so all routing happens in Dispatch.
    m_server->Get(".*", dispatch);
    m_server->Post(".*", dispatch);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("cannot bind a test HTTP server");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Waits until the server is running, so a request made right after construction is served.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpServer::~TestHttpServer() {
    // Set before stop, so providers in the middle of a transfer return false and the join can
    // finish.
    m_stopping->store(true);
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

std::string TestHttpServer::HostPort() const { return "127.0.0.1:" + std::to_string(m_port); }

std::string TestHttpServer::Url(const std::string &path) const { return "http://" + HostPort() + path; }

void TestHttpServer::Route(const std::string &path, Handler handler) {
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(handler);
}

void TestHttpServer::Serve(const std::string &path, const std::string &body, const std::string &contentType,
                           int status) {
    Route(path, [body, contentType, status](const httplib::Request &, httplib::Response &res) {
        res.status = status;
        res.set_content(body, contentType.c_str());
    });
}

void TestHttpServer::Redirect(const std::string &path, const std::string &location, int status) {
    Route(path, [location, status](const httplib::Request &, httplib::Response &res) {
        res.status = status;
        res.set_header("Location", location);
    });
}

void TestHttpServer::ServeSlow(const std::string &path, std::size_t size, std::size_t chunk, int pauseMs,
                               bool withLength) {
    // The handlers hold their own copy of the shared flag.
    auto stopping = m_stopping;
    Route(path, [=](const httplib::Request &, httplib::Response &res) {
        auto provide = [=](std::size_t offset, httplib::DataSink &sink) {
            // Each call sleeps, then writes up to chunk bytes of 'x'. For example, size 10 and
            // chunk 4 give pieces of 4, 4 and 2.
            if (stopping->load() || offset >= size)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            const std::string piece(std::min(chunk, size - offset), 'x');
            sink.write(piece.data(), piece.size());
            // Without a length, the chunked stream is ended by done() after its last piece.
            if (!withLength && offset + piece.size() >= size)
                sink.done();
            return true;
        };
        if (withLength)
            res.set_content_provider(
                size, "application/octet-stream",
                [=](std::size_t offset, std::size_t, httplib::DataSink &sink) { return provide(offset, sink); });
        else
            res.set_chunked_content_provider("application/octet-stream", [=, sent = std::make_shared<std::size_t>(0)](
                                                                             std::size_t, httplib::DataSink &sink) {
                // This provider keeps its own offset in sent, which grows by chunk each call;
                // going past size only makes provide return false.
                const bool more = provide(*sent, sink);
                *sent += chunk;
                return more;
            });
    });
}

void TestHttpServer::ServeSlowBody(const std::string &path, const std::string &body, std::size_t chunk, int pauseMs,
                                   const std::string &contentType) {
    auto stopping = m_stopping;
    // The body is copied once and shared by every request on this route.
    auto bytes = std::make_shared<const std::string>(body);
    Route(path, [=](const httplib::Request &, httplib::Response &res) {
        res.set_content_provider(bytes->size(), contentType,
                                 [=](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                     if (stopping->load() || offset >= bytes->size())
                                         return false;
                                     std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                                     // Sends the body's actual bytes from offset, at most chunk of
                                     // them per pause.
                                     const std::size_t n = std::min(chunk, bytes->size() - offset);
                                     sink.write(bytes->data() + offset, n);
                                     return true;
                                 });
    });
}

void TestHttpServer::Fallback(Handler handler) {
    std::lock_guard lock(m_mutex);
    m_fallback = std::move(handler);
}

std::vector<SeenRequest> TestHttpServer::Requests() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy, so the caller can inspect it without holding the lock.
    return m_seen;
}

int TestHttpServer::CountOf(const std::string &path) const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(
        std::count_if(m_seen.begin(), m_seen.end(), [&](const SeenRequest &r) { return r.path == path; }));
}

void TestHttpServer::ClearRequests() {
    std::lock_guard lock(m_mutex);
    m_seen.clear();
}

void TestHttpServer::Dispatch(const httplib::Request &req, httplib::Response &res) {
    // The handler is copied out under the lock and run after it, so a slow handler does not block
    // Route, Requests or other requests being recorded.
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        SeenRequest seen;
        seen.method = req.method;
        seen.target = req.target;
        seen.path = req.path;
        seen.version = req.version;
        for (const auto &[key, value] : req.headers)
            seen.headers.emplace(key, value);
        m_seen.push_back(std::move(seen));
        // Matches on req.path, which excludes the query; target keeps it in the record.
        if (auto it = m_routes.find(req.path); it != m_routes.end())
            handler = it->second;
        else
            handler = m_fallback;
    }
    if (handler)
        handler(req, res);
    else
        res.status = 404;
}

} // namespace testing_support
