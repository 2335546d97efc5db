// A reply that comes in faster than the windows can wait for it (a large
// picture, or a server that never stops) is taken in slices: the windows get
// their events between any two slices, whatever receive buffer the connection
// type set up.
#include "platform/net/IdHTTP.h"

#include "platform/EventPump.h"
#include "platform/Exceptions.h"

#include "tests/support/TestHttpServer.h"

#include <httplib.h>

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace platform;
using testing_support::TestHttpServer;

namespace {

// The receive buffer of the local-network connection type.
constexpr int kLocalNetworkBuffer = 10485760;
// libcurl hands the data over in pieces of at most 16 KiB; a slice may end
// with one of them.
constexpr std::int64_t kLargestSlice = kTransferSliceBytes + 16 * 1024;

std::uint8_t PatternByte(std::size_t offset) { return static_cast<std::uint8_t>((offset * 7 + offset / 4096) % 251); }

// Sends size bytes of the pattern as fast as the connection takes them
// (size 0: for ever, until the client goes or the server stops).
void ServeFast(TestHttpServer &server, const std::string &path, std::size_t size) {
    server.Route(path, [size](const httplib::Request &, httplib::Response &res) {
        auto provide = [size](std::size_t offset, httplib::DataSink &sink) {
            constexpr std::size_t kPiece = 4 * 1024 * 1024;
            const std::size_t count = size ? std::min(kPiece, size - offset) : kPiece;
            std::string piece(count, '\0');
            for (std::size_t i = 0; i < count; ++i)
                piece[i] = static_cast<char>(PatternByte(offset + i));
            return sink.write(piece.data(), piece.size());
        };
        if (size)
            res.set_content_provider(
                size, "application/octet-stream",
                [provide](std::size_t offset, std::size_t, httplib::DataSink &sink) { return provide(offset, sink); });
        else
            res.set_chunked_content_provider(
                "text/xml", [provide, sent = std::make_shared<std::size_t>(0)](std::size_t, httplib::DataSink &sink) {
                    const bool more = provide(*sent, sink);
                    *sent += 4 * 1024 * 1024;
                    return more;
                });
    });
}

// Watches one transfer: how much came between two work events, and whether
// an event posted at each work event was handled before the next one came.
struct SliceWatch {
    std::int64_t previous = 0;
    std::int64_t largestStep = 0;
    int workEvents = 0;
    int unhandledBetween = 0;
    std::shared_ptr<std::atomic<int>> handled = std::make_shared<std::atomic<int>>(0);

    void Attach(TIdHTTP &http) {
        http.SetOnWork([this](TIdHTTP &, TWorkMode, std::int64_t count) {
            largestStep = std::max(largestStep, count - previous);
            previous = count;
            if (workEvents > 0 && handled->load() != workEvents)
                ++unhandledBetween;
            ++workEvents;
            QTimer::singleShot(0, qApp, [handled = handled] { ++*handled; });
        });
    }
};

TEST(IdHTTPSlices, HugeReplyIsTakenInSlicesWithEventsBetweenThem) {
    TestHttpServer server;
    constexpr std::size_t kSize = 40 * 1024 * 1024;
    ServeFast(server, "/huge.jpg", kSize);
    TIdHTTP http;
    http.SetProtocolVersion(TIdHTTPProtocolVersion::pv1_0); // as the programs ask
    http.SetRecvBufferSize(kLocalNetworkBuffer);
    SliceWatch watch;
    watch.Attach(http);

    TMemoryStream stream;
    http.Get(server.Url("/huge.jpg"), stream);

    ASSERT_EQ(stream.Size(), kSize);
    // Every byte in its place: pausing between slices loses or repeats nothing.
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < kSize; ++i)
        wrong += stream.Memory()[i] != PatternByte(i);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(http.RecvBufferSize(), kLocalNetworkBuffer);
    EXPECT_GE(watch.workEvents, static_cast<int>(kSize / kLargestSlice));
    EXPECT_LE(watch.largestStep, kLargestSlice);
    EXPECT_EQ(watch.unhandledBetween, 0);
}

TEST(IdHTTPSlices, EndlessReplyIsTakenInSlicesUntilTheLimitStopsIt) {
    TestHttpServer server;
    ServeFast(server, "/muralto.xml", 0);
    TIdHTTP http;
    http.SetRecvBufferSize(kLocalNetworkBuffer);
    http.SetMaxDownloadSize(24 * 1024 * 1024);
    SliceWatch watch;
    watch.Attach(http);

    TMemoryStream stream;
    EXPECT_THROW(http.Get(server.Url("/muralto.xml"), stream), EIdDownloadLimit);
    EXPECT_EQ(stream.Size(), 0u);
    EXPECT_GE(watch.workEvents, 20);
    EXPECT_LE(watch.largestStep, kLargestSlice);
    EXPECT_EQ(watch.unhandledBetween, 0);
}

TEST(IdHTTPSlices, DisconnectBetweenSlicesEndsTheTransfer) {
    TestHttpServer server;
    ServeFast(server, "/endless", 0);
    TIdHTTP http;
    http.SetRecvBufferSize(kLocalNetworkBuffer);
    std::int64_t last = 0;
    // A cancel button clicked while the reply streams in.
    http.SetOnWork([&](TIdHTTP &sender, TWorkMode, std::int64_t count) {
        last = count;
        if (count >= 3 * kTransferSliceBytes)
            QTimer::singleShot(0, qApp, [&sender] { sender.Disconnect(); });
    });
    EXPECT_THROW(http.Get(server.Url("/endless")), EIdClosedSocket);
    EXPECT_LT(last, 3 * kTransferSliceBytes + 2 * kLargestSlice);
}

} // namespace
