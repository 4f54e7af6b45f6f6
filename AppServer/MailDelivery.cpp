/*
 * Hands a message either to an SMTP relay through libcurl or to a folder as an .eml file. Deliver
 * validates first, then takes the relay when its URL is set, else the outbox, and raises an
 * Exception when neither is configured. On the relay path the composed text stays in memory and a
 * read callback feeds it to curl. The caller gets back the relay's host or the path of the file.
 */
#include "AppServer/MailDelivery.h"

#include "AppServer/MailMessage.h"
#include "vcl/Exceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace {

struct TUpload
{
    // Borrowed, not owned: the byte array must stay alive and unchanged until the transfer is
    // over.
    const QByteArray* Data;
    qsizetype Offset = 0;
};

// curl calls this repeatedly, offering room for ASize * ACount bytes; the smaller of that and what
// remains is copied and Offset moves on. With 100 bytes left and room for 64 the calls return 64,
// 36 and then 0, which curl takes as the end of the data.
size_t ReadUpload(char* ABuffer, size_t ASize, size_t ACount, void* AUser)
{
    auto* upload = static_cast<TUpload*>(AUser);
    const size_t n = qMin<size_t>(ASize * ACount, size_t(upload->Data->size() - upload->Offset));
    std::memcpy(ABuffer, upload->Data->constData() + upload->Offset, n);
    upload->Offset += qsizetype(n);
    return n;
}

QByteArray ReadPassword(const QString& AFile)
{
    QFile file(AFile);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("The mail relay's password file cannot be read"));
    QByteArray password = file.readAll();
    // A line break at the end of the file is not part of the password; blanks are kept.
    while (password.endsWith('\n') || password.endsWith('\r'))
        password.chop(1);
    return password;
}

} // namespace

QString TMailDelivery::Deliver(const TMailMessage& AMessage) const
{
    AMessage.Validate();
    if (!m_options.SmtpUrl.isEmpty())
        return SendToRelay(AMessage);
    if (!m_options.Outbox.isEmpty())
        return WriteToOutbox(AMessage);
    throw Exception(QStringLiteral("No mail relay and no outbox folder is configured"));
}

QString TMailDelivery::SendToRelay(const TMailMessage& AMessage) const
{
    // curl's global set-up must run once per process and before the first handle, even when
    // several threads send at the same time.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl)
        throw Exception(QStringLiteral("The mail relay cannot be reached: no transfer handle"));
    curl_slist* recipients = nullptr;
    // Captured by reference, so the list is freed as it stands on leaving, whether by return or by
    // an Exception, for instance from ReadPassword.
    auto cleanup = qScopeGuard([&] {
        curl_slist_free_all(recipients);
        curl_easy_cleanup(curl);
    });

    const QUrl url(m_options.SmtpUrl);
    const QByteArray urlText = m_options.SmtpUrl.toUtf8();
    const QByteArray from = '<' + AMessage.From.Address.toLatin1() + '>';
    for (const QString& r : AMessage.Recipients())
        recipients = curl_slist_append(recipients, ('<' + r.toLatin1() + '>').constData());
    // Composed without the Bcc header: blind recipients appear in the envelope list above and not
    // in the text the others receive.
    const QByteArray data = AMessage.Compose(false);
    TUpload upload{&data};
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(data.size()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_options.TimeoutMs));
    // This limit covers the whole transfer, connecting included, so the two time-outs do not add
    // up.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(m_options.TimeoutMs));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    QByteArray user, password;
    if (!m_options.SmtpUser.isEmpty()) {
        // A password never crosses the network in the clear: log-on needs TLS.
        user = m_options.SmtpUser.toUtf8();
        password = ReadPassword(m_options.SmtpPasswordFile);
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    } else {
        // Without a log-on TLS is used when the relay offers it, and the message goes in plain
        // text otherwise.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    }
    const CURLcode rc = curl_easy_perform(curl);
    // Wiped before the result is looked at, so that the failure branch cannot leave with the
    // password still in this buffer.
    password.fill('\0');
    if (rc != CURLE_OK) {
        // The buffer started zeroed, so an empty first character means curl gave no detail and its
        // general text for the code is used.
        const QString reason =
            error[0] ? QString::fromUtf8(error).trimmed() : QString::fromUtf8(curl_easy_strerror(rc));
        throw Exception(QStringLiteral("The mail relay %1 did not take the e-mail: %2").arg(url.host(), reason));
    }
    return url.host();
}

QString TMailDelivery::WriteToOutbox(const TMailMessage& AMessage) const
{
    QDir dir(m_options.Outbox);
    if (!dir.exists() && !QDir().mkpath(m_options.Outbox))
        throw Exception(QStringLiteral("The outbox folder %1 cannot be made").arg(m_options.Outbox));
    // The server names the file: nothing of the client's reaches the path.
    const QString name = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) + u'-'
                         + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".eml");
    const QString path = dir.absoluteFilePath(name);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it on commit, so a reader of the folder
    // meets no half-written .eml. The Bcc header is kept here because the file carries no separate
    // envelope.
    if (!file.open(QIODevice::WriteOnly) || file.write(AMessage.Compose(true)) < 0 || !file.commit())
        throw Exception(QStringLiteral("The e-mail cannot be written to the outbox: %1").arg(file.errorString()));
    return path;
}
