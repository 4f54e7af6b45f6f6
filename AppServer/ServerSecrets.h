#pragma once

#include <QString>

class QSqlDatabase;
class TServerDatabase;

// The values of the secret settings (the names listed in configuration_secret), kept in the
// server's own table secret_setting, which no client statement reads or writes. The table
// configuration never holds a secret: a row whose name is on the list is refused there, by
// client statements and services alike.
class TServerSecrets
{
public:
    static bool IsSecret(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AName);
    // Whether the secret has a stored value (an empty one counts).
    static bool Has(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AName);
    // The stored value; empty without one.
    static QString Read(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AName);
    static void Write(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AName, const QString& AValue);
    // Stores the value only when the secret has none (or an empty one); the stored value after.
    static QString WriteIfUnset(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AName,
                                const QString& AValue);

    // Moves every secret an older database kept in configuration into the server's table (a
    // value already there wins), and makes the bank details key when there is none.
    static void Settle(const TServerDatabase& ADatabase, QSqlDatabase& ADb);
    // The guards of configuration against secret names, made with the schema.
    static void CreateGuards(QSqlDatabase& ADb, bool APostgreSQL);

    static QString BankDetailsKeyName() { return QStringLiteral("COMPANY_BANK_DETAILS_KEY"); }
};
