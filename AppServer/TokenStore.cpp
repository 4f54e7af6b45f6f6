/*
 * Issues, checks and revokes random access tokens kept in the table user_tokens, which holds a
 * digest in place of the token itself. Issue hands out the plain text once; the other methods
 * digest what the caller presents and look that up. Each successful Use renews the row's time, so
 * a token lives while the gaps between its uses stay within the idle time-out. Servers on one
 * database share the tokens; the mutex covers just the clock and the time-out.
 */
#include "AppServer/TokenStore.h"

#include "AppServer/ServerDatabase.h"
#include "vcl/Exceptions.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMutexLocker>
#include <openssl/rand.h>

namespace {

// These texts are stored in the rows; changing one makes the tokens already issued for that
// purpose unusable.
QString PurposeName(TTokenPurpose APurpose)
{
    return APurpose == TTokenPurpose::Portal ? QStringLiteral("portal") : QStringLiteral("log-on");
}

// The workstation a token of the purpose is bound to, never NULL (a null text binds as NULL).
QString WorkstationOf(TTokenPurpose APurpose, const QString& AWorkstation)
{
    // Issue and Use both pass through here, so a portal token matches whatever workstation is
    // given. A NULL would equal nothing in SQL, and Use would find no row.
    return APurpose == TTokenPurpose::LogOn && !AWorkstation.isNull() ? AWorkstation : QStringLiteral("");
}

} // namespace

// Wall-clock time, because the stored times are compared after a restart and by other servers.
TTokenStore::TTokenStore(const TServerDatabase& ADatabase)
    : m_database(ADatabase), m_clock([] { return QDateTime::currentMSecsSinceEpoch(); })
{}

void TTokenStore::SetIdleTimeout(qint64 AMs)
{
    QMutexLocker lock(&m_mutex);
    m_idleTimeoutMs = AMs;
}

void TTokenStore::SetClock(TClock AClock)
{
    QMutexLocker lock(&m_mutex);
    m_clock = std::move(AClock);
}

// Time and time-out are read under one lock, so they belong together. The clock function runs with
// the lock held and must not call back into the store.
qint64 TTokenStore::Now(qint64* AIdleTimeoutMs) const
{
    QMutexLocker lock(&m_mutex);
    if (AIdleTimeoutMs)
        *AIdleTimeoutMs = m_idleTimeoutMs;
    return m_clock();
}

QString TTokenStore::Digest(const QString& AToken)
{
    return QString::fromLatin1(QCryptographicHash::hash(AToken.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString TTokenStore::Issue(QSqlDatabase& ADb, TTokenPurpose APurpose, const QString& AUser, const QString& AWorkstation,
                           bool AMustChangePassword)
{
    if (AUser.isEmpty())
        throw Exception(QStringLiteral("A token needs a user"));
    // 32 random bytes become 43 characters that need no escaping in a URL. On failure the buffer
    // is still uninitialized, hence the exception.
    QByteArray raw(32, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), int(raw.size())) != 1)
        throw Exception(QStringLiteral("No random bytes for a token"));
    const QString token =
        QString::fromLatin1(raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // With an idle time-out of 1000 at time 5000, rows last used before 4000 are deleted; one at
    // exactly 4000 stays, matching the >= in Use.
    qint64 idle = 0;
    const qint64 now = Now(&idle);
    // Tokens nobody used for the time-out are of no use to anyone.
    m_database.RunNative(ADb, QStringLiteral("DELETE FROM user_tokens WHERE last_used_ms < ?"), {now - idle});
    m_database.RunNative(ADb,
                         QStringLiteral("INSERT INTO user_tokens (token_digest, purpose, user_name, workstation, "
                                        "must_change, last_used_ms) VALUES (?, ?, ?, ?, ?, ?)"),
                         {Digest(token), PurposeName(APurpose), AUser, WorkstationOf(APurpose, AWorkstation),
                          AMustChangePassword ? -1 : 0, now});
    return token;
}

std::optional<TTokenStore::TToken> TTokenStore::Use(QSqlDatabase& ADb, TTokenPurpose APurpose, const QString& AToken,
                                                    const QString& AWorkstation)
{
    if (AToken.isEmpty())
        return std::nullopt;
    qint64 idle = 0;
    const qint64 now = Now(&idle);
    const QString digest = Digest(AToken);
    const QString workstation = WorkstationOf(APurpose, AWorkstation);
    // One conditional update decides: a token revoked or timed out meanwhile by another server
    // is not taken.
    const TResultSet touched = m_database.RunNative(
        ADb,
        QStringLiteral(
            "UPDATE user_tokens SET last_used_ms = ? WHERE token_digest = ? AND purpose = ? AND workstation = ? "
            "AND last_used_ms >= ?"),
        {now, digest, PurposeName(APurpose), workstation, now - idle});
    // Unknown, timed out, wrong purpose and wrong workstation all end here alike, without telling
    // the caller which it was.
    if (touched.RowsAffected != 1)
        return std::nullopt;
    const TResultSet rs = m_database.RunNative(
        ADb, QStringLiteral("SELECT user_name, workstation, must_change FROM user_tokens WHERE token_digest = ?"),
        {digest});
    // The token may have been revoked between the update and this read.
    if (rs.Rows.isEmpty())
        return std::nullopt;
    return TToken{rs.Rows[0][0].toString(), rs.Rows[0][1].toString(), rs.Rows[0][2].toInt() != 0};
}

void TTokenStore::SetMustChangePassword(QSqlDatabase& ADb, const QString& AToken, bool AValue)
{
    m_database.RunNative(ADb, QStringLiteral("UPDATE user_tokens SET must_change = ? WHERE token_digest = ?"),
                         {AValue ? -1 : 0, Digest(AToken)});
}

void TTokenStore::Revoke(QSqlDatabase& ADb, const QString& AToken)
{
    if (AToken.isEmpty())
        return;
    m_database.RunNative(ADb, QStringLiteral("DELETE FROM user_tokens WHERE token_digest = ?"), {Digest(AToken)});
}

// The token AKeep survives, so a user can end the other sessions and stay in this one. Without it
// the compared text must still not be NULL, as "<> NULL" holds for no row and nothing would be
// deleted.
void TTokenStore::RevokeUser(QSqlDatabase& ADb, TTokenPurpose APurpose, const QString& AUser, const QString& AKeep)
{
    m_database.RunNative(
        ADb, QStringLiteral("DELETE FROM user_tokens WHERE purpose = ? AND user_name = ? AND token_digest <> ?"),
        {PurposeName(APurpose), AUser, AKeep.isEmpty() ? QStringLiteral("") : Digest(AKeep)});
}
