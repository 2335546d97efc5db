/*
 * Polls the machine's local IPv4 address on a background thread and records it together with an
 * online flag. SetActive creates a Poller thread; each pass waits one interval, reads the address
 * through ReadAddress and hands it to Update. ReadAddress uses a test-installed source if there is
 * one, and otherwise scans the interfaces. Stopping terminates the thread and joins it before
 * releasing it. A mutex guards the address string, while the interval and online flag are atomics.
 */
#include "platform/net/IdIPWatch.h"

#include "platform/Thread.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace platform {

namespace {

std::mutex g_sourceMutex;
std::function<std::string()> g_source;
std::atomic<int> g_defaultInterval{500};

// The source mutex is held while the test source runs, so a concurrent replacement cannot swap it
// mid-call; the interface scan runs outside the lock.
std::string ReadAddress() {
    {
        std::lock_guard lock(g_sourceMutex);
        if (g_source)
            return g_source();
    }
    return LocalIPv4Address();
}

} // namespace

std::string LocalIPv4Address() {
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return {};
    std::string address;
    for (ifaddrs *i = list; i && address.empty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in *>(i->ifa_addr)->sin_addr, text, sizeof text);
        address = text;
    }
    freeifaddrs(list);
    return address;
}

void SetLocalAddressSourceForTesting(std::function<std::string()> source) {
    std::lock_guard lock(g_sourceMutex);
    g_source = std::move(source);
}

void SetDefaultWatchIntervalForTesting(int ms) { g_defaultInterval = ms > 0 ? ms : 500; }

class TIdIPWatch::Poller : public TThread {
public:
    explicit Poller(TIdIPWatch &owner) : TThread(true), m_owner(owner) {}

protected:
    void Execute() override {
        // The interval is reread before every wait, so SetWatchInterval takes effect from the next
        // poll onwards.
        while (Pause(m_owner.m_interval.load()))
            m_owner.Update(ReadAddress());
    }

private:
    TIdIPWatch &m_owner;
};

TIdIPWatch::TIdIPWatch() : m_interval(g_defaultInterval.load()) {}

// The poller holds a reference to this object, so it is stopped and joined here before any member
// is destroyed.
TIdIPWatch::~TIdIPWatch() { SetActive(false); }

void TIdIPWatch::SetActive(bool active) {
    if (active && !m_poller) {
        m_poller = std::make_unique<Poller>(*this);
        m_poller->Start();
    } else if (!active && m_poller) {
        m_poller->Terminate();
        m_poller->WaitFor();
        m_poller.reset();
    }
}

std::string TIdIPWatch::CurrentIP() const {
    std::lock_guard lock(m_mutex);
    return m_currentIP;
}

void TIdIPWatch::Update(const std::string &address) {
    {
        std::lock_guard lock(m_mutex);
        m_currentIP = address;
    }
    m_online = !address.empty() && address != "127.0.0.1";
}

} // namespace platform
