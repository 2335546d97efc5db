#pragma once
// The calling thread's last system error, in Windows/Winsock numbering, which the
// error texts show and the recovery rules compare.

namespace platform {

enum LastErrorCode : int {
    ERROR_SUCCESS_CODE = 0,
    ERROR_FILE_NOT_FOUND_CODE = 2,
    ERROR_PATH_NOT_FOUND_CODE = 3,
    ERROR_ACCESS_DENIED_CODE = 5,
    ERROR_NOT_ENOUGH_MEMORY_CODE = 8,
    ERROR_INVALID_DATA_CODE = 13, // damaged data: a picture, an image set, a document
    ERROR_READ_FAULT_CODE = 30,
    ERROR_BAD_NET_RESP_CODE = 58,
    ERROR_REGISTRY_CORRUPT_CODE = 1015,
    ERROR_REGISTRY_IO_FAILED_CODE = 1016,
    ERROR_INTERNAL_ERROR_CODE = 1359,
    WSAEINPROGRESS_CODE = 10036,
    WSAEPROTONOSUPPORT_CODE = 10043,
    WSAEADDRNOTAVAIL_CODE = 10049,
    WSAECONNABORTED_CODE = 10053,
    WSAECONNRESET_CODE = 10054,
    WSAETIMEDOUT_CODE = 10060,
    WSAENOTCONN_CODE = 10057,
    WSAECONNREFUSED_CODE = 10061,
    WSAEHOSTUNREACH_CODE = 10065,
    WSAHOST_NOT_FOUND_CODE = 11001,
};

int GetLastError() noexcept;
void SetLastError(int code) noexcept;

// Maps a POSIX errno value to the Windows number the programs show.
int LastErrorFromErrno(int err) noexcept;

} // namespace platform
