/*
 * Hands the message to Exception and keeps the error code.
 */
#include "middleware/mwExceptions.h"

EMWException::EMWException(const QString& message, int errorCode) : Exception(message), m_errorCode(errorCode) {}
