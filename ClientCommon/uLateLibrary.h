#pragma once

#include "vcl/Exceptions.h"

#include <QString>

// A shared library the client opens when a feature first needs it rather than with the
// program, so that it and the libraries it brings cost nothing at start.
class TLateLibrary
{
public:
    // Opens AName (an soname such as "libcurl.so.4") for the rest of the process: handles and
    // callbacks of it may live until exit. Raises Exception naming AWhat and the loader's reason.
    TLateLibrary(const char* AName, const QString& AWhat);

    // Binds AFunction to the library's call ASymbol; raises Exception when it has none.
    template <typename F>
    void Bind(F& AFunction, const char* ASymbol) const
    {
        AFunction = reinterpret_cast<F>(Symbol(ASymbol));
    }

private:
    void* Symbol(const char* ASymbol) const;

    const char* m_name;
    void* m_handle;
};
