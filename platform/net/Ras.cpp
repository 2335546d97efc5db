/*
 * Makes the remote-access functions work on Linux by reading the machine's network interfaces with
 * getifaddrs. GetRasLoader hands out one process-wide loader, created on first use under a mutex.
 * That loader gives a LinuxRasLibrary for a single library name, and its GetProcAddress returns a
 * lambda for each known function name. Every call of those lambdas scans the interfaces again
 * through ActiveLinks, so no connection state is kept between calls. A handle is an interface
 * index and is recognised only while that interface is up.
 */
#include "platform/net/Ras.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace platform {

namespace {

// Holds the interface name and its local and peer addresses as dotted IPv4 text; both stay empty
// while no IPv4 address has been seen.
struct PointToPoint {
    std::string name;
    std::string local;
    std::string peer;
};

// Gives an empty string for a null address or any family other than IPv4.
std::string Dotted(const sockaddr *address) {
    if (!address || address->sa_family != AF_INET)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    // The buffer starts zeroed, so if inet_ntop fails the result is an empty string rather than
    // stray bytes.
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, text, sizeof text);
    return text;
}

// The point-to-point interfaces that are up, keyed by interface index, in
// the order the system lists them.
std::vector<std::pair<std::int32_t, PointToPoint>> ActiveLinks() {
    std::vector<std::pair<std::int32_t, PointToPoint>> links;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return links;
    for (ifaddrs *i = list; i; i = i->ifa_next) {
        const std::string name = i->ifa_name ? i->ifa_name : "";
        // A link counts as point-to-point when it carries the flag or its name starts with "ppp";
        // rfind with position 0 is a prefix test.
        const bool p2p = (i->ifa_flags & IFF_POINTOPOINT) || name.rfind("ppp", 0) == 0;
        if (!p2p || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        // if_nametoindex gives 0 when the name no longer resolves, for example when the interface
        // went away during the scan, so such entries are skipped.
        const auto index = static_cast<std::int32_t>(if_nametoindex(name.c_str()));
        if (index == 0)
            continue;
        // getifaddrs lists an interface once per address, so entries are merged by index; the
        // linear search keeps the order of first appearance.
        auto it = std::find_if(links.begin(), links.end(), [&](const auto &l) { return l.first == index; });
        if (it == links.end()) {
            links.push_back({index, PointToPoint{name, {}, {}}});
            it = links.end() - 1;
        }
        // Only the first IPv4 address of a link is kept. The peer is read only under
        // IFF_POINTOPOINT, so a "ppp" link without that flag reports an empty peer.
        if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET && it->second.local.empty()) {
            it->second.local = Dotted(i->ifa_addr);
            if (i->ifa_flags & IFF_POINTOPOINT)
                it->second.peer = Dotted(i->ifa_dstaddr);
        }
    }
    // Reached only after getifaddrs succeeded; the early return above leaves nothing to free.
    freeifaddrs(list);
    return links;
}

// Scans the interfaces afresh, so a handle whose link has gone down gives nullopt.
std::optional<PointToPoint> LinkOf(std::int32_t handle) {
    for (const auto &[index, link] : ActiveLinks())
        if (index == handle)
            return link;
    return std::nullopt;
}

// Truncates to at most size bytes; a shorter text comes back whole, and size 0 gives an empty
// string.
std::string Cut(const std::string &text, std::size_t size) { return text.substr(0, size); }

class LinuxRasLibrary : public RasLibrary {
public:
    // Names must match exactly, including letter case; any other name gives monostate.
    RasProc GetProcAddress(const std::string &name) override {
        if (name == "RasEnumConnectionsA")
            return RasEnumConnectionsProc([](std::vector<TRasConn> &out, std::size_t capacity) -> std::int32_t {
                const auto links = ActiveLinks();
                // All or nothing: with more links than capacity, the call fails and leaves out
                // untouched, and it does not report how many entries it would need.
                if (links.size() > capacity)
                    return ERROR_BUFFER_TOO_SMALL_CODE;
                out.clear();
                for (const auto &[index, link] : links)
                    out.push_back({index, Cut(link.name, 256), "modem", Cut(link.name, 128)});
                return 0;
            });
        if (name == "RasGetConnectStatusA")
            return RasGetConnectStatusProc([](std::int32_t handle, TRasConnStatusA &status) -> std::int32_t {
                const auto link = LinkOf(handle);
                if (!link)
                    return ERROR_INVALID_HANDLE_CODE;
                // Any link that is up reports as connected; an unknown handle produces an error
                // code rather than a disconnected state.
                status.rasconnstate = RASCS_Connected;
                status.dwError = 0;
                status.szDeviceType = "modem";
                status.szDeviceName = Cut(link->name, 128);
                return 0;
            });
        if (name == "RasGetErrorStringA")
            return RasGetErrorStringProc([](std::int32_t error, std::string &text, std::size_t size) -> std::int32_t {
                // Built once on first use; only these four codes have text, and any other code is
                // answered with the invalid-parameter error.
                static const std::map<std::int32_t, std::string> texts = {
                    {ERROR_INVALID_HANDLE_CODE, "The handle is invalid."},
                    {ERROR_INVALID_PARAMETER_CODE, "The parameter is incorrect."},
                    {ERROR_BUFFER_TOO_SMALL_CODE, "The buffer is too small."},
                    {ERROR_PROTOCOL_NOT_CONFIGURED_CODE, "The protocol is not configured."},
                };
                const auto it = texts.find(error);
                if (it == texts.end())
                    return ERROR_INVALID_PARAMETER_CODE;
                // The text is cut to size characters and still counts as success, so size 0 yields
                // an empty text and 0.
                text = Cut(it->second, size);
                return 0;
            });
        if (name == "RasGetProjectionInfoA")
            return RasGetProjectionInfoProc(
                [](std::int32_t handle, std::int32_t projection, TRasPppIp &info) -> std::int32_t {
                    // Only the PPP IP projection is served, and it is checked before the handle,
                    // so a wrong projection with a bad handle reports the parameter error.
                    if (projection != RASP_PppIp)
                        return ERROR_INVALID_PARAMETER_CODE;
                    const auto link = LinkOf(handle);
                    if (!link)
                        return ERROR_INVALID_HANDLE_CODE;
                    // A link that is up but has no IPv4 address has no IP projection.
                    if (link->local.empty())
                        return ERROR_PROTOCOL_NOT_CONFIGURED_CODE;
                    info.szIpAddress = Cut(link->local, 15);
                    info.szServerIpAddress = Cut(link->peer, 15);
                    return 0;
                });
        return std::monostate{};
    }
};

class LinuxRasLoader : public RasLoader {
public:
    std::shared_ptr<RasLibrary> LoadLibrary(const std::string &name) override {
        // Only this exact name loads; every other name, including "rnaph.dll", gives null.
        if (name == "rasapi32.dll")
            return std::make_shared<LinuxRasLibrary>();
        return nullptr;
    }
};

// Guards g_loader in both GetRasLoader and SetRasLoaderForTesting.
std::mutex g_mutex;
std::shared_ptr<RasLoader> g_loader;

} // namespace

// Creates the Linux loader on first use, or after a null was installed, and returns a reference to
// the object g_loader holds.
RasLoader &GetRasLoader() {
    std::lock_guard lock(g_mutex);
    if (!g_loader)
        g_loader = std::make_shared<LinuxRasLoader>();
    return *g_loader;
}

// Installing null makes the next GetRasLoader create a fresh Linux loader.
void SetRasLoaderForTesting(std::shared_ptr<RasLoader> loader) {
    std::lock_guard lock(g_mutex);
    g_loader = std::move(loader);
}

} // namespace platform
