#pragma once
// The remote-access facility behind the dial-up component: "libraries" that
// are loaded by name at run time and give their functions by name, so a
// missing library or function shows only when a function is first asked for.
//
// The Linux loader knows one library, "rasapi32.dll", whose functions report
// the point-to-point interfaces of the machine (ppp*, IFF_POINTOPOINT) that are
// up: each is one active connection whose handle is its interface index, whose
// client IP is its local address and whose server IP is its peer. It has no
// "rnaph.dll". Tests install a loader of their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// RAS connection states used here.
enum : std::int32_t { RASCS_Connected = 0x2000, RASCS_Disconnected = 0x2001 };
// The IP projection asked for.
constexpr std::int32_t RASP_PppIp = 0x8021;
// Error numbers of the facility.
enum : std::int32_t {
    ERROR_INVALID_HANDLE_CODE = 6,
    ERROR_INVALID_PARAMETER_CODE = 87,
    ERROR_BUFFER_TOO_SMALL_CODE = 603,
    ERROR_PROTOCOL_NOT_CONFIGURED_CODE = 731,
};

// RASCONNA: one active connection.
struct TRasConn {
    std::int32_t hrasconn = 0;
    std::string szEntryName;  // at most 256 characters
    std::string szDeviceType; // at most 16
    std::string szDeviceName; // at most 128
};

// RASCONNSTATUSA.
struct TRasConnStatusA {
    std::uint32_t dwSize = 160;
    std::int32_t rasconnstate = 0;
    std::int32_t dwError = 0;
    std::string szDeviceType;
    std::string szDeviceName;
};

// RASPPPIPA.
struct TRasPppIp {
    std::uint32_t dwSize = 40;
    std::int32_t dwError = 0;
    std::string szIpAddress;       // client, at most 15 characters
    std::string szServerIpAddress; // server, likewise
};

// The four functions; each returns 0 or an error number.
using RasEnumConnectionsProc = std::function<std::int32_t(std::vector<TRasConn> &connections, std::size_t capacity)>;
using RasGetConnectStatusProc = std::function<std::int32_t(std::int32_t handle, TRasConnStatusA &status)>;
using RasGetErrorStringProc = std::function<std::int32_t(std::int32_t error, std::string &text, std::size_t size)>;
using RasGetProjectionInfoProc =
    std::function<std::int32_t(std::int32_t handle, std::int32_t projection, TRasPppIp &info)>;
using RasProc = std::variant<std::monostate, RasEnumConnectionsProc, RasGetConnectStatusProc, RasGetErrorStringProc,
                             RasGetProjectionInfoProc>;

class RasLibrary {
public:
    virtual ~RasLibrary() = default;
    // The function of that name; monostate when the library has none.
    virtual RasProc GetProcAddress(const std::string &name) = 0;
};

class RasLoader {
public:
    virtual ~RasLoader() = default;
    // The library of that name, or null when it cannot be loaded.
    virtual std::shared_ptr<RasLibrary> LoadLibrary(const std::string &name) = 0;
};

// The loader in use (the Linux one unless a test installed another).
RasLoader &GetRasLoader();
// Installs a loader; null restores the Linux one.
void SetRasLoaderForTesting(std::shared_ptr<RasLoader> loader);

} // namespace platform
