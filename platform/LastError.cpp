#include "LastError.h"

#include <cerrno>

namespace platform {

namespace {
thread_local int t_lastError = 0;
}

int GetLastError() noexcept { return t_lastError; }

void SetLastError(int code) noexcept { t_lastError = code; }

int LastErrorFromErrno(int err) noexcept {
    switch (err) {
    case 0: return ERROR_SUCCESS_CODE;
    case ENOENT: return ERROR_FILE_NOT_FOUND_CODE;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND_CODE;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED_CODE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL_CODE;
    case ECONNABORTED: return WSAECONNABORTED_CODE;
    case ECONNRESET: return WSAECONNRESET_CODE;
    case ETIMEDOUT: return WSAETIMEDOUT_CODE;
    case ECONNREFUSED: return WSAECONNREFUSED_CODE;
    case EHOSTUNREACH:
    case ENETUNREACH: return WSAEHOSTUNREACH_CODE;
    default: return 10000 + err; // the Winsock range, for anything unnamed
    }
}

} // namespace platform
