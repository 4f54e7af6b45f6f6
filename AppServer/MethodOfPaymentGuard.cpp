/*
 * Installs database triggers that refuse to rename or delete a MethodOfPayment row while a payment
 * or deferred payment still carries its name. Both backends share one query and one message,
 * spliced into the trigger text, and each statement goes through run, which throws on failure and
 * so ends the set-up. SQLite gets two triggers on the method table and returns early; PostgreSQL
 * also gets a function on the two payment tables that locks the method's row. The statements can
 * be repeated on a database that already has the triggers.
 */
#include "AppServer/MethodOfPaymentGuard.h"

#include "AppServer/ServerDatabase.h"
#include "vcl/Exceptions.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

void run(QSqlDatabase& ADb, const QString& ASql)
{
    QSqlQuery q(ADb);
    if (!q.exec(ASql))
        throw EDatabaseError(QStringLiteral("Preparing the method of payment guard: %1").arg(q.lastError().text()));
}

// OLD is the row being changed, so this text has a meaning only inside a trigger. With upper() on
// both sides "Cash" is found in a payment stored as "CASH"; UNION ALL is enough because only the
// existence of a row counts.
const char* const PaymentOfOldMethod =
    "SELECT 1 FROM \"Payment\" p WHERE upper(p.\"Method of Payment\") = upper(OLD.\"Method of Payment\") "
    "UNION ALL SELECT 1 FROM \"DeferredPayment\" d WHERE upper(d.\"Method of Payment\") = upper(OLD.\"Method of "
    "Payment\")";

// Goes between single quotes in both dialects and is the format text of RAISE in PL/pgSQL, so it
// must hold neither a quote nor a percent sign.
const char* const UsedMessage =
    "This method of payment has been previously used, and therefore cannot be changed or deleted";

} // namespace

void CreateMethodOfPaymentGuard(QSqlDatabase& ADb, TSqlBackend ABackend)
{
    const QString used = QString::fromLatin1(PaymentOfOldMethod);
    const QString message = QString::fromLatin1(UsedMessage);
    if (ABackend == TSqlBackend::SQLite) {
        // SQLite runs one writer at a time: the trigger sees every payment stored before it.
        const QString refuse =
            QStringLiteral("BEGIN SELECT RAISE(ABORT, '%1') WHERE EXISTS (%2); END").arg(message, used);
        // IS NOT also compares nulls, so writing the same name again passes while a change from or
        // to null counts as a rename.
        run(ADb,
            QStringLiteral(
                "CREATE TRIGGER IF NOT EXISTS method_of_payment_rename_guard BEFORE UPDATE OF \"Method of Payment\" "
                "ON MethodOfPayment WHEN NEW.\"Method of Payment\" IS NOT OLD.\"Method of Payment\" ")
                + refuse);
        run(ADb, QStringLiteral(
                     "CREATE TRIGGER IF NOT EXISTS method_of_payment_delete_guard BEFORE DELETE ON MethodOfPayment ")
                     + refuse);
        return;
    }
    // Each statement of a PL/pgSQL function reads what was committed before it started; the
    // method's row lock orders a rename or delete and a payment naming the method.
    run(ADb, QStringLiteral(
                 "CREATE OR REPLACE FUNCTION method_of_payment_guard() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "IF (TG_OP = 'DELETE' OR NEW.\"Method of Payment\" IS DISTINCT FROM OLD.\"Method of Payment\") "
                 "AND EXISTS (%1) THEN RAISE EXCEPTION '%2'; END IF; "
                 "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $$")
                 .arg(used, message));
    // CREATE TRIGGER without OR REPLACE fails on an existing name, so the earlier trigger is
    // dropped first.
    run(ADb, QStringLiteral("DROP TRIGGER IF EXISTS method_of_payment_guard ON MethodOfPayment"));
    run(ADb,
        QStringLiteral("CREATE TRIGGER method_of_payment_guard BEFORE UPDATE OR DELETE ON MethodOfPayment FOR EACH ROW "
                       "EXECUTE FUNCTION method_of_payment_guard()"));
    // PERFORM throws the row away; the lock is what is wanted. FOR SHARE lets several payments of
    // one method go on together but holds back a rename or delete until they commit. A null or
    // unchanged method takes no lock.
    run(ADb,
        QStringLiteral("CREATE OR REPLACE FUNCTION payment_method_guard() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "IF NEW.\"Method of Payment\" IS NOT NULL AND (TG_OP = 'INSERT' OR NEW.\"Method of Payment\" IS "
                       "DISTINCT FROM OLD.\"Method of Payment\") THEN "
                       "PERFORM 1 FROM MethodOfPayment m WHERE upper(m.\"Method of Payment\") = upper(NEW.\"Method of "
                       "Payment\") FOR SHARE; "
                       "END IF; RETURN NEW; END $$"));
    for (const char* table : {"\"Payment\"", "\"DeferredPayment\""}) {
        const QString name = QString::fromLatin1(table);
        run(ADb, QStringLiteral("DROP TRIGGER IF EXISTS payment_method_guard ON %1").arg(name));
        run(ADb, QStringLiteral("CREATE TRIGGER payment_method_guard BEFORE INSERT OR UPDATE ON %1 FOR EACH ROW "
                                "EXECUTE FUNCTION payment_method_guard()")
                     .arg(name));
    }
}
