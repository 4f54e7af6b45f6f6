/*
 * Keeps portal log-ons in the table portal_users, with salts and hashes written as hex text. A
 * log-on is checked by hashing the typed password again with the salt and iteration count stored
 * for that user, so rows with different counts can stand side by side. Creating a user and setting
 * a password both draw a fresh salt and use the same hash step. The methods share no state and
 * work on the connection passed in.
 */
#include "AppServer/PortalUsers.h"

#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QUuid>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

QByteArray TPortalUsers::Hash(const QString& password, const QByteArray& salt, int iterations)
{
    // The password is hashed as UTF-8, and 64 bytes is the full length of a SHA-512 result.
    // Another encoding or length would no longer match hashes already stored.
    const QByteArray utf8 = password.toUtf8();
    QByteArray out(64, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), int(utf8.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha512(), int(out.size()),
                          reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        throw Exception(QStringLiteral("Password hashing failed"));
    return out;
}

void TPortalUsers::CreateUser(const TServerDatabase& server, QSqlDatabase& db, const QString& user,
                              const QString& password, int iterations)
{
    // Trimming serves the test only; the name is stored with its spaces, and CheckPassword looks
    // it up exactly as typed.
    if (user.trimmed().isEmpty() || password.isEmpty())
        throw EDatabaseError(QStringLiteral("A user needs a name and a password"));
    QByteArray salt(16, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        throw Exception(QStringLiteral("No random bytes for a salt"));
    // The same lower bound goes into the hash and into the row: a count of 0 hashes with 1 and
    // stores 1, so a later check repeats the same work.
    const QByteArray hash = Hash(password, salt, qMax(1, iterations));
    server.RunNative(db,
                     QStringLiteral("INSERT INTO portal_users (user_name, password_salt, password_hash, iterations, "
                                    "created_at, is_active) VALUES (?, ?, ?, ?, ?, -1)"),
                     {user, QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()), qMax(1, iterations),
                      QVariant::fromValue(Now())});
}

bool TPortalUsers::Verify(const TServerDatabase& server, QSqlDatabase& db, const QString& user, const QString& password)
{
    bool active = false;
    // The call must stand left of the operator, because it fills the flag that the right side
    // reads.
    return CheckPassword(server, db, user, password, active) && active;
}

bool TPortalUsers::CheckPassword(const TServerDatabase& server, QSqlDatabase& db, const QString& user,
                                 const QString& password, bool& AActive)
{
    const TResultSet rs =
        server.RunNative(db,
                         QStringLiteral("SELECT password_salt, password_hash, iterations, is_active FROM portal_users "
                                        "WHERE user_name = ?"),
                         {user});
    // A missing user costs the same hashing as a wrong password.
    const QByteArray salt =
        rs.Rows.isEmpty() ? QByteArray(16, '\0') : QByteArray::fromHex(rs.Rows[0][0].toString().toLatin1());
    // As long as a real hash, so the comparison below also runs for a missing user.
    const QByteArray stored =
        rs.Rows.isEmpty() ? QByteArray(64, '\0') : QByteArray::fromHex(rs.Rows[0][1].toString().toLatin1());
    const int iterations = rs.Rows.isEmpty() ? Iterations : rs.Rows[0][2].toInt();
    const QByteArray hash = Hash(password, salt, qMax(1, iterations));
    // CRYPTO_memcmp takes equal time wherever the bytes differ, but it reads the same length from
    // both sides, so the sizes are compared first.
    const bool same =
        hash.size() == stored.size() && CRYPTO_memcmp(hash.constData(), stored.constData(), size_t(hash.size())) == 0;
    AActive = !rs.Rows.isEmpty() && rs.Rows[0][3].toInt() != 0;
    return !rs.Rows.isEmpty() && same;
}

void TPortalUsers::SetPassword(const TServerDatabase& server, QSqlDatabase& db, const QString& user,
                               const QString& password, int iterations)
{
    if (password.isEmpty())
        throw EDatabaseError(QStringLiteral("A password must not be empty"));
    QByteArray salt(16, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), int(salt.size())) != 1)
        throw Exception(QStringLiteral("No random bytes for a salt"));
    const QByteArray hash = Hash(password, salt, qMax(1, iterations));
    const TResultSet rs = server.RunNative(
        db,
        QStringLiteral(
            "UPDATE portal_users SET password_salt = ?, password_hash = ?, iterations = ? WHERE user_name = ?"),
        {QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()), qMax(1, iterations), user});
    // The update itself tells whether the user exists; is_active is left as it was.
    if (rs.RowsAffected != 1)
        throw EDatabaseError(QStringLiteral("There is no user %1").arg(user));
}

int TPortalUsers::Count(const TServerDatabase& server, QSqlDatabase& db)
{
    const TResultSet rs = server.RunNative(db, QStringLiteral("SELECT COUNT(*) FROM portal_users"), {});
    return rs.Rows.isEmpty() ? 0 : rs.Rows[0][0].toInt();
}

QString TPortalUsers::GeneratePassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    const int n = int(sizeof alphabet - 1);
    QString out;
    while (out.size() < 20) {
        unsigned char b = 0;
        if (RAND_bytes(&b, 1) != 1)
            throw Exception(QStringLiteral("No random bytes for a password"));
        // The alphabet has 56 characters and 256 % 56 is 32, so bytes from 224 up are drawn again.
        // Each character then answers to exactly four byte values; without this the first 32 would
        // come up more often. Byte 60 gives index 4, an "E".
        if (b < 256 - 256 % n)
            out += QLatin1Char(alphabet[b % n]);
    }
    return out;
}

void TPortalUsers::AuditLogOn(const TServerDatabase& server, QSqlDatabase& db, const QString& user, const QString& peer,
                              bool success, const QString& message)
{
    server.RunNative(db,
                     QStringLiteral("INSERT INTO AUDIT (AUDIT_PKEY, DATETIME, ITEMNAME, MESSAGESTR, SUCCESS, ERRORMSG, "
                                    "EXTRATEXT, FULLNAME) VALUES (?, ?, 'Logon', 'Log-on', ?, ?, ?, ?)"),
                     {QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(), QVariant::fromValue(Now()), success,
                      message, peer.left(200), user.left(200)});
}
