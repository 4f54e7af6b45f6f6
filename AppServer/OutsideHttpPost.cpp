/*
 * Sends one blocking POST through libcurl and gathers status, body and error text in the result.
 * Each call makes and frees its own handle, so calls in several threads share only the one-time
 * initialisation. A reply of 404 or 500 still counts as answered, so callers must look at Status
 * as well.
 */
#include "AppServer/OutsideHttpPost.h"

#include <curl/curl.h>

#include <mutex>

namespace {

// libcurl may hand over a reply in several pieces, so each is appended. Returning any other count
// would abort the transfer.
size_t collect(char* AData, size_t ASize, size_t ACount, void* AOut)
{
    static_cast<QByteArray*>(AOut)->append(AData, qsizetype(ASize * ACount));
    return ASize * ACount;
}

} // namespace

TOutsidePostResult PostToOutsideService(const QString& AUrl, const QByteArray& ABody, const QList<QByteArray>& AHeaders,
                                        long ATimeoutMs)
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    TOutsidePostResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.Error = QStringLiteral("no HTTP client");
        return result;
    }
    curl_slist* headers = nullptr;
    for (const QByteArray& header : AHeaders)
        headers = curl_slist_append(headers, header.constData());
    char error[CURL_ERROR_SIZE] = {0};
    const QByteArray url = AUrl.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only the pointer, so ABody must live until the transfer ends; the explicit
    // size lets the body contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, ABody.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(ABody.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.Body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // Keeps libcurl from using signals for timeouts, which would disturb a process with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ATimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ATimeoutMs);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.Status);
    // The handle refers to this list during the transfer, so it is freed only afterwards.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    result.Answered = code == CURLE_OK;
    if (!result.Answered)
        result.Error = QString::fromUtf8(error[0] ? error : curl_easy_strerror(code)).trimmed();
    return result;
}
