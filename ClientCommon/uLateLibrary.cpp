/*
 * Opens a shared library, looks up its calls by name and turns a failure of either step into an
 * Exception.
 */
#include "ClientCommon/uLateLibrary.h"

#include <dlfcn.h>

// RTLD_NOW resolves the library's undefined functions at once, so a missing one fails here and not
// in a later call. m_name keeps the pointer and not a copy, so AName must outlive the object, as a
// string literal does.
TLateLibrary::TLateLibrary(const char* AName, const QString& AWhat)
    : m_name(AName), m_handle(dlopen(AName, RTLD_NOW | RTLD_LOCAL))
{
    if (!m_handle)
        throw Exception(QStringLiteral("%1 cannot be loaded: %2").arg(AWhat, QString::fromLocal8Bit(dlerror())));
}

void* TLateLibrary::Symbol(const char* ASymbol) const
{
    void* symbol = dlsym(m_handle, ASymbol);
    if (!symbol)
        throw Exception(QStringLiteral("%1 has no %2").arg(QString::fromLatin1(m_name), QString::fromLatin1(ASymbol)));
    return symbol;
}
