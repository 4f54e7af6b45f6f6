/*
 * Reads and writes the secret settings in secret_setting, with the table configuration_secret
 * deciding which names count as secret. Settle moves such rows out of configuration and makes sure
 * a bank details key exists, all in one transaction. CreateGuards adds the triggers that keep
 * secret names from being written to configuration again; they act on inserts and updates, so
 * Settle's delete still works with them in place.
 */
#include "AppServer/ServerSecrets.h"

#include "AppServer/ServerDatabase.h"
#include "vcl/Exceptions.h"

#include <QSqlError>
#include <QSqlQuery>

#include <openssl/rand.h>

namespace {

QString firstText(const TResultSet& ARows)
{
    // A missing row and a NULL value both read as empty text, so Has is the way to tell whether a
    // row exists.
    return ARows.Rows.isEmpty() ? QString() : ARows.Rows[0][0].toString();
}

void run(QSqlDatabase& ADb, const QString& ASql)
{
    QSqlQuery q(ADb);
    if (!q.exec(ASql))
        throw EDatabaseError(QStringLiteral("Guarding the secret settings: %1").arg(q.lastError().text()));
}

// 32 random bytes as Base64 text: the bank details key as the client used to make it.
QString newBankDetailsKey()
{
    QByteArray key(32, '\0');
    // RAND_bytes returns 1 on success; with any other result no key is handed out. The 32 bytes
    // become 44 Base64 characters.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), int(key.size())) != 1)
        throw Exception(QStringLiteral("No random bank details key"));
    return QString::fromLatin1(key.toBase64());
}

} // namespace

bool TServerSecrets::IsSecret(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AName)
{
    return !ADatabase
                .RunNative(ADb, QStringLiteral("SELECT 1 FROM configuration_secret WHERE configuration_name = ?"),
                           {AName})
                .Rows.isEmpty();
}

bool TServerSecrets::Has(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AName)
{
    return !ADatabase
                .RunNative(ADb, QStringLiteral("SELECT 1 FROM secret_setting WHERE configuration_name = ?"), {AName})
                .Rows.isEmpty();
}

QString TServerSecrets::Read(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AName)
{
    return firstText(ADatabase.RunNative(
        ADb, QStringLiteral("SELECT configuration_value FROM secret_setting WHERE configuration_name = ?"), {AName}));
}

// Replaces whatever is stored, an existing key included. The name is not checked against
// configuration_secret here.
void TServerSecrets::Write(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AName,
                           const QString& AValue)
{
    ADatabase.RunNative(
        ADb,
        QStringLiteral(
            "INSERT INTO secret_setting (configuration_name, configuration_value) VALUES (?, ?) "
            "ON CONFLICT (configuration_name) DO UPDATE SET configuration_value = excluded.configuration_value"),
        {AName, AValue});
}

// The condition sits in the upsert itself, so no separate test is needed before writing. With "a"
// stored and "b" given, "a" stays and is returned; with an empty value stored, "b" is. Callers
// must go on with the returned value, which may not be the one they passed.
QString TServerSecrets::WriteIfUnset(const TServerDatabase& ADatabase, QSqlDatabase& ADb, const QString& AName,
                                     const QString& AValue)
{
    ADatabase.RunNative(
        ADb,
        QStringLiteral(
            "INSERT INTO secret_setting (configuration_name, configuration_value) VALUES (?, ?) "
            "ON CONFLICT (configuration_name) DO UPDATE SET configuration_value = excluded.configuration_value "
            "WHERE secret_setting.configuration_value IS NULL OR secret_setting.configuration_value = ''"),
        {AName, AValue});
    return Read(ADatabase, ADb, AName);
}

void TServerSecrets::Settle(const TServerDatabase& ADatabase, QSqlDatabase& ADb)
{
    ADatabase.Begin(ADb);
    try {
        // Copied before the delete below, in the same transaction, so a failure leaves the rows
        // where they were. The WHERE on the SELECT also lets SQLite read ON CONFLICT as the upsert
        // clause and not as a join's ON.
        ADatabase.RunNative(
            ADb,
            QStringLiteral(
                "INSERT INTO secret_setting (configuration_name, configuration_value) "
                "SELECT configuration_name, configuration_value FROM configuration "
                "WHERE configuration_name IN (SELECT configuration_name FROM configuration_secret) "
                "ON CONFLICT (configuration_name) DO UPDATE SET configuration_value = excluded.configuration_value "
                "WHERE secret_setting.configuration_value IS NULL OR secret_setting.configuration_value = ''"),
            {});
        // This also drops rows whose value lost to one already in secret_setting.
        ADatabase.RunNative(ADb,
                            QStringLiteral("DELETE FROM configuration WHERE configuration_name IN "
                                           "(SELECT configuration_name FROM configuration_secret)"),
                            {});
        // Bank fields stored under an existing key must stay readable: a key is only ever added.
        if (Read(ADatabase, ADb, BankDetailsKeyName()).isEmpty())
            WriteIfUnset(ADatabase, ADb, BankDetailsKeyName(), newBankDetailsKey());
        ADatabase.Commit(ADb);
    } catch (...) {
        ADatabase.Rollback(ADb);
        throw;
    }
}

void TServerSecrets::CreateGuards(QSqlDatabase& ADb, bool APostgreSQL)
{
    if (!APostgreSQL) {
        // An SQLite trigger names a single event, so there are two, ending in _insert and _update.
        // IF NOT EXISTS keeps an existing trigger as it is, so a changed body takes effect only
        // once the old one is dropped.
        for (const char* event : {"INSERT", "UPDATE"})
            run(ADb, QStringLiteral(
                         "CREATE TRIGGER IF NOT EXISTS configuration_refuse_secret_%1 BEFORE %2 ON configuration "
                         "WHEN NEW.configuration_name IN (SELECT configuration_name FROM configuration_secret) BEGIN "
                         "SELECT RAISE(ABORT, 'A secret setting is kept by the server'); END")
                         .arg(QString::fromLatin1(event).toLower(), QString::fromLatin1(event)));
        return;
    }
    // RETURN NEW lets the row through; a BEFORE row trigger that returns null would skip the write
    // without an error.
    run(ADb,
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION configuration_refuse_secret() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF EXISTS (SELECT 1 FROM configuration_secret s WHERE s.configuration_name = NEW.configuration_name) THEN "
            "RAISE EXCEPTION 'A secret setting is kept by the server'; END IF; RETURN NEW; END $$"));
    // Dropped first because CREATE TRIGGER fails when the name is taken; this lets the guards be
    // created again.
    run(ADb, QStringLiteral("DROP TRIGGER IF EXISTS configuration_refuse_secret ON configuration"));
    run(ADb, QStringLiteral(
                 "CREATE TRIGGER configuration_refuse_secret BEFORE INSERT OR UPDATE ON configuration FOR EACH ROW "
                 "EXECUTE FUNCTION configuration_refuse_secret()"));
}
