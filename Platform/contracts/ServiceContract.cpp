/*
 * Turns an empty name into a null QString; AName itself must not be nullptr.
 */
#include "contracts/ServiceContract.h"

QString TServiceFunction::NameOrNull(const char* AName)
{
    return *AName ? QString::fromLatin1(AName) : QString();
}
