#pragma once
// Exception classes of the platform layer. Each carries a fixed class name
// ("EConvertError", "EIdSocketError", ...), because callers (the agent's
// recovery, the error texts) compare and show those names.

#include "platform/LastError.h"

#include <stdexcept>
#include <string>

namespace platform {

// Each exception carries the system error number that goes with it, in the
// Windows numbering the error texts show. It is given where the error is
// raised (or is the class's own number), and raising the exception makes it
// the thread's last error, so a number from an earlier failure is never
// reported with a later error.
class Exception : public std::exception {
public:
    explicit Exception(std::string message, int lastError = ERROR_INTERNAL_ERROR_CODE)
        : m_message(std::move(message)), m_lastError(lastError) {
        SetLastError(lastError);
    }
    const char *what() const noexcept override { return m_message.c_str(); }
    const std::string &Message() const noexcept { return m_message; }
    virtual const char *ClassName() const noexcept { return "Exception"; }
    // The system error number of this error.
    int ErrorCode() const noexcept { return m_lastError; }

private:
    std::string m_message;
    int m_lastError;
};

#define MURALTO_EXCEPTION(Name, Base, Code)                                                                            \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        explicit Name(std::string message, int lastError = Code) : Base(std::move(message), lastError) {}              \
        const char *ClassName() const noexcept override { return #Name; }                                              \
    };

// The silent exception: the application's handler never reports it.
MURALTO_EXCEPTION(EAbort, Exception, ERROR_SUCCESS_CODE)
// Text that is not a number, date or value of the type asked for.
MURALTO_EXCEPTION(EConvertError, Exception, ERROR_INVALID_DATA_CODE)
MURALTO_EXCEPTION(EInOutError, Exception, ERROR_READ_FAULT_CODE)
MURALTO_EXCEPTION(EStreamError, Exception, ERROR_READ_FAULT_CODE)
MURALTO_EXCEPTION(EFOpenError, EStreamError, ERROR_FILE_NOT_FOUND_CODE)
MURALTO_EXCEPTION(EFCreateError, EStreamError, ERROR_ACCESS_DENIED_CODE)
// An index outside a list: in practice a damaged line of a file.
MURALTO_EXCEPTION(EListError, Exception, ERROR_INVALID_DATA_CODE)
MURALTO_EXCEPTION(EOutOfResources, Exception, ERROR_NOT_ENOUGH_MEMORY_CODE)
MURALTO_EXCEPTION(EInvalidGraphic, Exception, ERROR_INVALID_DATA_CODE)
MURALTO_EXCEPTION(EJPEG, EInvalidGraphic, ERROR_INVALID_DATA_CODE)
MURALTO_EXCEPTION(ERegistryException, Exception, ERROR_REGISTRY_IO_FAILED_CODE)
// The registry store is locked by another program beyond the wait allowed:
// nothing was read or written, and the store itself may be fine.
MURALTO_EXCEPTION(ERegistryBusy, ERegistryException, ERROR_REGISTRY_IO_FAILED_CODE)
// The store file is damaged: what it holds cannot be read, and nothing is
// written over it.
MURALTO_EXCEPTION(ERegistryDamaged, ERegistryException, ERROR_REGISTRY_CORRUPT_CODE)
MURALTO_EXCEPTION(EXMLDocError, Exception, ERROR_INVALID_DATA_CODE)
// A document that cannot be read or is not well-formed XML.
MURALTO_EXCEPTION(EDOMParseError, Exception, ERROR_INVALID_DATA_CODE)
// A node or document that does not have the interface asked for.
MURALTO_EXCEPTION(EIntfCastError, Exception, ERROR_INVALID_DATA_CODE)
MURALTO_EXCEPTION(EThread, Exception, ERROR_INTERNAL_ERROR_CODE)

// Errors of the network layer.
MURALTO_EXCEPTION(EIdException, Exception, ERROR_INTERNAL_ERROR_CODE)
// The peer closed the connection: the network layer's quiet end.
MURALTO_EXCEPTION(EIdConnClosedGracefully, EIdException, ERROR_SUCCESS_CODE)
MURALTO_EXCEPTION(EIdClosedSocket, EIdException, WSAECONNABORTED_CODE)
MURALTO_EXCEPTION(EIdNotConnected, EIdException, WSAENOTCONN_CODE)
MURALTO_EXCEPTION(EIdReadTimeout, EIdException, WSAETIMEDOUT_CODE)
// A URL whose scheme is not http or https (also as the target of a redirect).
MURALTO_EXCEPTION(EIdUnknownProtocol, EIdException, WSAEPROTONOSUPPORT_CODE)
// A URL or a header value with a line break or another control character.
MURALTO_EXCEPTION(EIdInvalidRequest, EIdException, ERROR_INVALID_DATA_CODE)
// A client used again while a transfer of it waits further down the stack.
MURALTO_EXCEPTION(EIdClientBusy, EIdException, WSAEINPROGRESS_CODE)
// A reply larger than the client's download limit.
MURALTO_EXCEPTION(EIdDownloadLimit, EIdException, ERROR_NOT_ENOUGH_MEMORY_CODE)

class EIdSocketError : public EIdException {
public:
    EIdSocketError(int lastError, std::string message) : EIdException(std::move(message), lastError) {}
    const char *ClassName() const noexcept override { return "EIdSocketError"; }
    int LastError() const noexcept { return ErrorCode(); }
};

// An HTTP reply with an error status. Its number is the status code itself
// ("Erro Nº 404"), which no silent number can be.
class EIdProtocolReplyError : public EIdException {
public:
    EIdProtocolReplyError(int replyErrorCode, std::string message)
        : EIdException(std::move(message), replyErrorCode > 0 ? replyErrorCode : ERROR_BAD_NET_RESP_CODE),
          m_replyErrorCode(replyErrorCode) {}
    const char *ClassName() const noexcept override { return "EIdProtocolReplyError"; }
    int ReplyErrorCode() const noexcept { return m_replyErrorCode; }

private:
    int m_replyErrorCode;
};

class EIdHTTPProtocolException : public EIdProtocolReplyError {
public:
    using EIdProtocolReplyError::EIdProtocolReplyError;
    const char *ClassName() const noexcept override { return "EIdHTTPProtocolException"; }
};

// The class name of any exception: ours report their own, others a generic one.
inline const char *ExceptionClassName(const std::exception &e) {
    if (auto *own = dynamic_cast<const Exception *>(&e))
        return own->ClassName();
    return "Exception";
}

// The system error number that goes with an error the handlers receive: the
// one an exception of ours carries; for any other exception, out of memory or
// an internal error (never the thread's number, which may be left over from
// an earlier failure).
int ErrorCodeOf(const std::exception &e) noexcept;

} // namespace platform
