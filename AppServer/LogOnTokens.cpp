/*
 * Hands out random tokens that stand for a user on one workstation and turns them back into that
 * user by looking up their SHA-256 digest. Issue, Use and Revoke share one hash under one mutex,
 * and each successful Use restarts the idle period. Stale entries leave in the sweep that Issue
 * runs, or when Use meets one.
 */
#include "AppServer/LogOnTokens.h"

#include "vcl/Exceptions.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <openssl/rand.h>

TLogOnTokens::TLogOnTokens() : m_clock([] { return QDeadlineTimer::current().deadline(); }) {}

QByteArray TLogOnTokens::Digest(const QString& AToken)
{
    return QCryptographicHash::hash(AToken.toUtf8(), QCryptographicHash::Sha256);
}

// The caller must hold m_mutex, as this erases from the shared hash. An entry idle for exactly the
// time-out stays.
void TLogOnTokens::Expire(qint64 ANow)
{
    for (auto it = m_tokens.begin(); it != m_tokens.end();)
        it = ANow - it->LastUsed > m_idleTimeoutMs ? m_tokens.erase(it) : std::next(it);
}

QString TLogOnTokens::Issue(const QString& AUser, const QString& AWorkstation)
{
    if (AUser.isEmpty())
        throw Exception(QStringLiteral("A log-on token needs a user"));
    QByteArray raw(32, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), int(raw.size())) != 1)
        throw Exception(QStringLiteral("No random bytes for a token"));
    const QString token = QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock();
    Expire(now);
    m_tokens.insert(Digest(token), {AUser, AWorkstation, now});
    return token;
}

std::optional<QString> TLogOnTokens::Use(const QString& AToken, const QString& AWorkstation)
{
    if (AToken.isEmpty())
        return std::nullopt;
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock();
    auto it = m_tokens.find(Digest(AToken));
    if (it == m_tokens.end())
        return std::nullopt;
    if (now - it->LastUsed > m_idleTimeoutMs) {
        m_tokens.erase(it);
        return std::nullopt;
    }
    // A mismatch leaves the entry and its LastUsed alone, so the right workstation can still use
    // the token.
    if (it->Workstation != AWorkstation)
        return std::nullopt;
    it->LastUsed = now;
    return it->User;
}

void TLogOnTokens::Revoke(const QString& AToken)
{
    QMutexLocker lock(&m_mutex);
    m_tokens.remove(Digest(AToken));
}
