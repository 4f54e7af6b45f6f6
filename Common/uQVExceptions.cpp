/*
 * Logs in the base constructor, so kinds derived from it are logged without code of their own.
 */
#include "Common/uQVExceptions.h"

#include "Common/quorvel.common.logging.h"

EQVException::EQVException(const QString& message) : Exception(message)
{
    TQuorvelLogger::GetLogger()->Error(message);
}
