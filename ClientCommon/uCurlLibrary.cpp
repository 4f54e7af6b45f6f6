#include "ClientCommon/uCurlLibrary.h"

#include "vcl/Exceptions.h"

#include <QString>

#include <dlfcn.h>

namespace {

constexpr char LibraryName[] = "libcurl.so.4";

template <typename F>
void Bind(void* ALibrary, F& AFunction, const char* AName)
{
    AFunction = reinterpret_cast<F>(dlsym(ALibrary, AName));
    if (!AFunction)
        throw Exception(QStringLiteral("%1 has no %2").arg(QString::fromLatin1(LibraryName), QString::fromLatin1(AName)));
}

TCurlLibrary Load()
{
    // Kept for the rest of the process: handles and callbacks of it may live until exit.
    void* library = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw Exception(QStringLiteral("The HTTP and FTP library cannot be loaded: %1").arg(QString::fromLocal8Bit(dlerror())));
    TCurlLibrary api{};
    Bind(library, api.easy_init, "curl_easy_init");
    Bind(library, api.easy_setopt, "curl_easy_setopt");
    Bind(library, api.easy_perform, "curl_easy_perform");
    Bind(library, api.easy_getinfo, "curl_easy_getinfo");
    Bind(library, api.easy_reset, "curl_easy_reset");
    Bind(library, api.easy_cleanup, "curl_easy_cleanup");
    Bind(library, api.easy_strerror, "curl_easy_strerror");
    Bind(library, api.slist_append, "curl_slist_append");
    Bind(library, api.slist_free_all, "curl_slist_free_all");
    CURLcode (*globalInit)(long) = nullptr;
    Bind(library, globalInit, "curl_global_init");
    globalInit(CURL_GLOBAL_DEFAULT);
    return api;
}

} // namespace

const TCurlLibrary& CurlLibrary()
{
    // A failed load raises here and is tried again by the next caller.
    static const TCurlLibrary api = Load();
    return api;
}
