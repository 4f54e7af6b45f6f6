/*
 * Keeps log-on tokens in memory, as a map from each token's SHA-256 digest to its user and the
 * time of its last use. Issue gives out the plain text once and stores the digest; the other calls
 * hash the text they get to find the entry. Calls that touch the map hold one mutex, and idle
 * entries go when Issue sweeps or Use meets them.
 */
#include "AppServer/PortalTokens.h"

#include "vcl/Exceptions.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <openssl/rand.h>

TPortalTokens::TPortalTokens() : m_clock([] { return QDeadlineTimer::current().deadline(); }) {}

QByteArray TPortalTokens::Digest(const QString& AToken)
{
    return QCryptographicHash::hash(AToken.toUtf8(), QCryptographicHash::Sha256);
}

// Takes no lock itself: Issue calls it with m_mutex held.
void TPortalTokens::Expire(qint64 ANow)
{
    for (auto it = m_tokens.begin(); it != m_tokens.end();)
        it = ANow - it->LastUsed > m_idleTimeoutMs ? m_tokens.erase(it) : std::next(it);
}

QString TPortalTokens::Issue(const QString& AUser, bool AMustChangePassword)
{
    QByteArray raw(32, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), int(raw.size())) != 1)
        throw Exception(QStringLiteral("No random bytes for a token"));
    const QString token = QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    QMutexLocker lock(&m_mutex);
    const qint64 now = m_clock();
    Expire(now);
    m_tokens.insert(Digest(token), {{AUser, AMustChangePassword}, now});
    return token;
}

std::optional<TPortalTokens::TToken> TPortalTokens::Use(const QString& AToken)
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
    // The time-out slides: with the default 8 hours, a token used at hour 7 still works at hour
    // 15.
    it->LastUsed = now;
    return it->Token;
}

void TPortalTokens::SetMustChangePassword(const QString& AToken, bool AValue)
{
    QMutexLocker lock(&m_mutex);
    auto it = m_tokens.find(Digest(AToken));
    if (it != m_tokens.end())
        it->Token.MustChangePassword = AValue;
}

void TPortalTokens::Revoke(const QString& AToken)
{
    QMutexLocker lock(&m_mutex);
    m_tokens.remove(Digest(AToken));
}

void TPortalTokens::RevokeUser(const QString& AUser, const QString& AKeep)
{
    // An empty key equals no 32-byte digest, so without AKeep the loop drops all of the user's
    // tokens.
    const QByteArray keep = AKeep.isEmpty() ? QByteArray() : Digest(AKeep);
    QMutexLocker lock(&m_mutex);
    for (auto it = m_tokens.begin(); it != m_tokens.end();)
        it = it->Token.User == AUser && it.key() != keep ? m_tokens.erase(it) : std::next(it);
}
