#pragma once
// Exception classes of the platform layer. Each carries the class name the
// original class library gave it, because callers (the agent's recovery, the
// error texts) compare and show those names.

#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : m_message(std::move(message)) {}
    const char *what() const noexcept override { return m_message.c_str(); }
    const std::string &Message() const noexcept { return m_message; }
    virtual const char *ClassName() const noexcept { return "Exception"; }

private:
    std::string m_message;
};

#define MURALTO_EXCEPTION(Name, Base)                                                   \
    class Name : public Base {                                                          \
    public:                                                                             \
        using Base::Base;                                                               \
        const char *ClassName() const noexcept override { return #Name; }               \
    };

// The silent exception: the application's handler never reports it.
MURALTO_EXCEPTION(EAbort, Exception)
MURALTO_EXCEPTION(EConvertError, Exception)
MURALTO_EXCEPTION(EInOutError, Exception)
MURALTO_EXCEPTION(EStreamError, Exception)
MURALTO_EXCEPTION(EFOpenError, EStreamError)
MURALTO_EXCEPTION(EFCreateError, EStreamError)
MURALTO_EXCEPTION(EListError, Exception)
MURALTO_EXCEPTION(EOutOfResources, Exception)
MURALTO_EXCEPTION(EInvalidGraphic, Exception)
MURALTO_EXCEPTION(EJPEG, EInvalidGraphic)
MURALTO_EXCEPTION(ERegistryException, Exception)
MURALTO_EXCEPTION(EXMLDocError, Exception)
// A document that cannot be read or is not well-formed XML.
MURALTO_EXCEPTION(EDOMParseError, Exception)
// A node or document that does not have the interface asked for.
MURALTO_EXCEPTION(EIntfCastError, Exception)
MURALTO_EXCEPTION(EThread, Exception)

// Errors of the network layer.
MURALTO_EXCEPTION(EIdException, Exception)
MURALTO_EXCEPTION(EIdConnClosedGracefully, EIdException)
MURALTO_EXCEPTION(EIdClosedSocket, EIdException)
MURALTO_EXCEPTION(EIdNotConnected, EIdException)
MURALTO_EXCEPTION(EIdReadTimeout, EIdException)
// A URL whose scheme is not http or https (also as the target of a redirect).
MURALTO_EXCEPTION(EIdUnknownProtocol, EIdException)
// A URL or a header value with a line break or another control character.
MURALTO_EXCEPTION(EIdInvalidRequest, EIdException)
// A client used again while a transfer of it waits further down the stack.
MURALTO_EXCEPTION(EIdClientBusy, EIdException)
// A reply larger than the client's download limit.
MURALTO_EXCEPTION(EIdDownloadLimit, EIdException)

class EIdSocketError : public EIdException {
public:
    EIdSocketError(int lastError, std::string message)
        : EIdException(std::move(message)), m_lastError(lastError) {}
    const char *ClassName() const noexcept override { return "EIdSocketError"; }
    int LastError() const noexcept { return m_lastError; }

private:
    int m_lastError;
};

class EIdProtocolReplyError : public EIdException {
public:
    EIdProtocolReplyError(int replyErrorCode, std::string message)
        : EIdException(std::move(message)), m_replyErrorCode(replyErrorCode) {}
    const char *ClassName() const noexcept override { return "EIdProtocolReplyError"; }
    int ReplyErrorCode() const noexcept { return m_replyErrorCode; }

private:
    int m_replyErrorCode;
};

MURALTO_EXCEPTION(EIdHTTPProtocolException, EIdProtocolReplyError)

// The class name of any exception: ours report their own, others a generic one.
inline const char *ExceptionClassName(const std::exception &e) {
    if (auto *own = dynamic_cast<const Exception *>(&e))
        return own->ClassName();
    return "Exception";
}

} // namespace platform
