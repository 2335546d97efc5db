/*
 * Keeps the last error in a thread-local number and maps errno values and exceptions into the
 * programs' Windows numbering.
 */
#include "platform/LastError.h"
#include "platform/Exceptions.h"
#include "platform/RegularFile.h"

#include <cerrno>
#include <new>

namespace platform {

namespace {
// Each thread has its own copy, starting at 0.
thread_local int t_lastError = 0;
}

int GetLastError() noexcept { return t_lastError; }

void SetLastError(int code) noexcept { t_lastError = code; }

int LastErrorFromErrno(int err) noexcept {
    switch (err) {
    case 0: return ERROR_SUCCESS_CODE;
    case ENOENT:
    // A path that exists but is no regular file is reported as a missing file.
    case ENOTREGULAR: return ERROR_FILE_NOT_FOUND_CODE; // no file by that name
    case ENOTDIR: return ERROR_PATH_NOT_FOUND_CODE;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED_CODE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY_CODE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL_CODE;
    case ECONNABORTED: return WSAECONNABORTED_CODE;
    case ECONNRESET: return WSAECONNRESET_CODE;
    case ETIMEDOUT: return WSAETIMEDOUT_CODE;
    case ECONNREFUSED: return WSAECONNREFUSED_CODE;
    case EHOSTUNREACH:
    case ENETUNREACH: return WSAEHOSTUNREACH_CODE;
    // An unnamed errno of 99 thus becomes 10099.
    default: return 10000 + err; // the Winsock range, for anything unnamed
    }
}

// Only the exception's own number is used, never the thread's current last error.
int ErrorCodeOf(const std::exception &e) noexcept {
    if (auto *own = dynamic_cast<const Exception *>(&e))
        return own->ErrorCode();
    if (dynamic_cast<const std::bad_alloc *>(&e))
        return ERROR_NOT_ENOUGH_MEMORY_CODE;
    return ERROR_INTERNAL_ERROR_CODE;
}

} // namespace platform
