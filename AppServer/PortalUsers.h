#pragma once

#include "AppServer/ServerDatabase.h"

#include <QSqlDatabase>
#include <QString>

// The stand-in of the online portal's user service: users with salted password hashes
// (PBKDF2-HMAC-SHA512). Passwords are never stored, logged or returned.
class TPortalUsers
{
public:
    static constexpr int Iterations = 100000;

    // Raises EDatabaseError when the user exists.
    static void CreateUser(const TServerDatabase& server, QSqlDatabase& db, const QString& user,
                           const QString& password, int iterations = Iterations);
    static bool Verify(const TServerDatabase& server, QSqlDatabase& db, const QString& user, const QString& password);
    // Whether the password is the user's, active or not; AActive tells which.
    static bool CheckPassword(const TServerDatabase& server, QSqlDatabase& db, const QString& user,
                              const QString& password, bool& AActive);
    // A new salt and hash for the user's password. Raises EDatabaseError without such a user.
    static void SetPassword(const TServerDatabase& server, QSqlDatabase& db, const QString& user,
                            const QString& password, int iterations = Iterations);
    static int Count(const TServerDatabase& server, QSqlDatabase& db);
    // 20 random characters from an alphabet without look-alikes.
    static QString GeneratePassword();

    static QByteArray Hash(const QString& password, const QByteArray& salt, int iterations);

    // One AUDIT row of a log-on attempt ("Logon"): the user name as typed, the peer, whether it
    // was accepted and why not. Never the password.
    static void AuditLogOn(const TServerDatabase& server, QSqlDatabase& db, const QString& user, const QString& peer,
                           bool success, const QString& message);
};
