/*
 * Keeps a UTF-8 copy beside the message so what() needs no conversion.
 */
#include "vcl/Exceptions.h"

Exception::Exception(const QString& message) : m_message(message), m_utf8(message.toUtf8()) {}

Exception::~Exception() = default;

void Exception::SetMessage(const QString& message)
{
    m_message = message;
    m_utf8 = message.toUtf8();
}
