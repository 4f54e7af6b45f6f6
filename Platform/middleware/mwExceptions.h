#pragma once

#include "vcl/Exceptions.h"

// Failures of the middleware itself (transport, protocol, session). Each carries an error
// code; the connection module reconnects on MWErrConnectionLost.
class EMWException : public Exception
{
public:
    explicit EMWException(const QString& message, int errorCode = 0);
    int ErrorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

// The codes of EMWException. MWErrConnectionLost is what the client's connection module
// answers with a reconnect: the peer went away, or the server no longer knows the session.
constexpr int MWErrConnectionLost = 0x04300012;
constexpr int MWErrConnectFailed = 0x04300013;
constexpr int MWErrTimeout = 0x04300014;
constexpr int MWErrProtocol = 0x04300015;
constexpr int MWErrNoConnection = 0x04300016;

class EMWProtocolError : public EMWException
{
public:
    explicit EMWProtocolError(const QString& message) : EMWException(message, MWErrProtocol) {}
};

// An error raised by a service on the server: the message is the server's own. It is an
// ordinary Exception (not a middleware fault) so that the program shows it to the user.
VCL_DECLARE_EXCEPTION(EMWServerError, Exception)
