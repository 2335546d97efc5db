#pragma once
// The IP watcher of the high-speed connection type. Once active it polls, on a
// thread of its own, the machine's local address about every `WatchInterval()`
// ms (500 by default), the first one about one interval after it was switched
// on. The local address is the first IPv4 address of an interface that is up
// and not a loopback; the machine counts as online when that address is
// neither empty nor "127.0.0.1". No address history is kept.
//
// Tests replace the address source (a test machine's interfaces vary) and the
// default interval, process-wide.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace platform {

class TThread;

// The first IPv4 address of an up, non-loopback interface; empty when none.
std::string LocalIPv4Address();

// Tests: the source the watchers read (empty restores the interfaces) and the
// interval new watchers start with (0 restores 500 ms).
void SetLocalAddressSourceForTesting(std::function<std::string()> source);
void SetDefaultWatchIntervalForTesting(int ms);

class TIdIPWatch {
public:
    TIdIPWatch();
    ~TIdIPWatch();
    TIdIPWatch(const TIdIPWatch &) = delete;
    TIdIPWatch &operator=(const TIdIPWatch &) = delete;

    bool Active() const { return m_poller != nullptr; }
    // Starts or stops the polling thread; stopping waits for it.
    void SetActive(bool active);

    int WatchInterval() const { return m_interval; }
    void SetWatchInterval(int ms) { m_interval = ms; }

    // Online as of the last poll; false before the first.
    bool IsOnline() const { return m_online.load(); }
    std::string CurrentIP() const;

private:
    class Poller;
    void Update(const std::string &address);

    std::atomic<int> m_interval;
    std::atomic<bool> m_online{false};
    mutable std::mutex m_mutex;
    std::string m_currentIP;
    std::unique_ptr<Poller> m_poller;
};

} // namespace platform
