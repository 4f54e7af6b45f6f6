#pragma once

#include <curl/curl.h>

// The libcurl calls of the client's HTTP and FTP clients, reached through the library
// loaded on first use rather than with the program: libcurl and the sixteen libraries only it
// brings (GnuTLS, LDAP, SSH, IDN...) would otherwise be mapped and relocated before the first
// window of every start, which makes no such request. The calls are libcurl's own.
struct TCurlLibrary
{
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
    CURLcode (*easy_perform)(CURL* handle);
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
    void (*easy_reset)(CURL* handle);
    void (*easy_cleanup)(CURL* handle);
    const char* (*easy_strerror)(CURLcode code);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);
};

// Loads libcurl and runs its global set-up once, from any thread. Raises Exception with the
// loader's reason when the library or one of its calls is missing.
const TCurlLibrary& CurlLibrary();
