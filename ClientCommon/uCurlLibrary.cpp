/*
 * Binds the libcurl calls by name into a table of function pointers. This happens while a
 * function-local static is initialised, so threads that come first together wait for one load and
 * later callers get the finished table.
 */
#include "ClientCommon/uCurlLibrary.h"

#include "ClientCommon/uLateLibrary.h"

namespace {

TCurlLibrary Load()
{
    const TLateLibrary library("libcurl.so.4", QStringLiteral("The HTTP and FTP library"));
    TCurlLibrary api{};
    library.Bind(api.easy_init, "curl_easy_init");
    library.Bind(api.easy_setopt, "curl_easy_setopt");
    library.Bind(api.easy_perform, "curl_easy_perform");
    library.Bind(api.easy_getinfo, "curl_easy_getinfo");
    library.Bind(api.easy_reset, "curl_easy_reset");
    library.Bind(api.easy_cleanup, "curl_easy_cleanup");
    library.Bind(api.easy_strerror, "curl_easy_strerror");
    library.Bind(api.slist_append, "curl_slist_append");
    library.Bind(api.slist_free_all, "curl_slist_free_all");
    // The global set-up has to run before the first easy handle is made; no caller needs it
    // afterwards, so its pointer stays out of the table.
    CURLcode (*globalInit)(long) = nullptr;
    library.Bind(globalInit, "curl_global_init");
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
