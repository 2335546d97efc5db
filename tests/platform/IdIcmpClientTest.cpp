/*
 * Checks TIdIcmpClient echo requests and the polling of TIdIPWatch. The ping test is skipped where
 * the system allows no ICMP socket. The watch tests replace the local address source through
 * ScopedAddressSource, then change the address under a mutex and wait for IsOnline to follow.
 */
#include "platform/net/IdIcmpClient.h"
#include "platform/Exceptions.h"
#include "platform/LastError.h"
#include "platform/net/IdIPWatch.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

TEST(IdIcmpClient, EchoToTheLoopbackIsAnsweredByIt) {
    TIdIcmpClient icmp;
    icmp.SetHost("127.0.0.1");
    TReplyStatus reply;
    try {
        reply = icmp.Ping();
    } catch (const EIdSocketError &e) {
        // An access-denied error means neither socket kind could be opened, so the test skips
        // instead of failing.
        if (e.LastError() == ERROR_ACCESS_DENIED_CODE)
            GTEST_SKIP() << "this machine allows neither datagram nor raw ICMP sockets";
        throw;
    }
    EXPECT_EQ(reply.ReplyStatusType, TReplyStatusType::rsEcho);
    EXPECT_EQ(reply.FromIpAddress, "127.0.0.1");
    EXPECT_EQ(icmp.ReplyStatus().FromIpAddress, "127.0.0.1");
    EXPECT_EQ(icmp.ReceiveTimeout(), 5000);
}

TEST(IdIcmpClient, NoTargetAndTheAnyAddressFail) {
    TIdIcmpClient icmp;
    try {
        icmp.Ping();
        FAIL() << "empty host pinged";
    } catch (const EIdSocketError &e) {
        EXPECT_EQ(e.LastError(), WSAHOST_NOT_FOUND_CODE);
    }
    icmp.SetHost("0.0.0.0");
    try {
        icmp.Ping();
        FAIL() << "0.0.0.0 pinged";
    } catch (const EIdSocketError &e) {
        EXPECT_EQ(e.LastError(), WSAEADDRNOTAVAIL_CODE);
    }
    EXPECT_EQ(icmp.ReplyStatus().FromIpAddress, "0.0.0.0");
}

namespace {
// Installs the address source for the lifetime of this object and removes it in the destructor,
// even when an assertion ends the test early.
struct ScopedAddressSource {
    explicit ScopedAddressSource(std::function<std::string()> source) {
        SetLocalAddressSourceForTesting(std::move(source));
    }
    ~ScopedAddressSource() { SetLocalAddressSourceForTesting(nullptr); }
};
} // namespace

TEST(IdIPWatch, FollowsTheLocalAddressFromItsFirstPollOn) {
    // The mutex keeps the source from reading the address while the test is writing it.
    std::mutex mutex;
    std::string address = "192.0.2.7";
    ScopedAddressSource source([&] {
        std::lock_guard lock(mutex);
        return address;
    });
    TIdIPWatch watch;
    watch.SetWatchInterval(20);
    EXPECT_FALSE(watch.Active());
    watch.SetActive(true);
    EXPECT_FALSE(watch.IsOnline()); // nothing polled yet
    // Polls every 5 ms for up to 2 s and returns whether IsOnline reached the wanted value.
    auto waitFor = [&](bool online) {
        const auto end = std::chrono::steady_clock::now() + 2s;
        while (watch.IsOnline() != online && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(5ms);
        return watch.IsOnline() == online;
    };
    EXPECT_TRUE(waitFor(true));
    EXPECT_EQ(watch.CurrentIP(), "192.0.2.7");
    // Both an empty address and a loopback address must count as offline, and the watch must come
    // back online after each one.
    for (const char *offline : {"", "127.0.0.1"}) {
        {
            std::lock_guard lock(mutex);
            address = offline;
        }
        EXPECT_TRUE(waitFor(false)) << offline;
        {
            std::lock_guard lock(mutex);
            address = "192.0.2.7";
        }
        EXPECT_TRUE(waitFor(true));
    }
    watch.SetActive(false);
    EXPECT_FALSE(watch.Active());
}

TEST(IdIPWatch, LocalAddressIsNeverALoopback) {
    const std::string address = LocalIPv4Address();
    // rfind with position 0 returns 0 only when the address begins with "127.".
    EXPECT_NE(address.rfind("127.", 0), 0u) << address;
}
