/*
 * Writes the demonstration rows for group availability, contract types and their rental
 * agreements. The rules come from a constant table and the contract types are spelled out in the
 * seeding function, and each row goes through one helper that prepares, binds and executes. Fixed
 * keys with "ON CONFLICT DO NOTHING" let the seeding be repeated without duplicates or overwritten
 * edits.
 */
#include "DemoAvailability.h"

#include "vcl/Exceptions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Binds by position, so the values must stand in the order of the question marks. A failed prepare
// or execute throws with the driver's text and ends the seeding there; rows already written are
// not undone here.
void Run(QSqlDatabase& ADb, const QString& ASql, const QVariantList& AValues)
{
    QSqlQuery q(ADb);
    if (!q.prepare(ASql))
        throw Exception(QStringLiteral("Demonstration availability: %1").arg(q.lastError().text()));
    for (int i = 0; i < AValues.size(); ++i)
        q.bindValue(i, AValues[i]);
    if (!q.exec())
        throw Exception(QStringLiteral("Demonstration availability: %1").arg(q.lastError().text()));
}

struct TDemoRule
{
    const char* Key;
    const char* Group;
    const char* Start;
    const char* End;
    const char* Period;
    const char* Rule; // empty: no rule (status NO)
    double Value;
    const char* Status;
};

const char* const MinDuration = "5d1f0a52-6b1e-4c31-9f4e-000000000001";
const char* const MinNotice = "5d1f0a52-6b1e-4c31-9f4e-000000000002";

// LWB has two rows for the same rule, 240 with status YES and 60 with LIMITED, so group and rule
// together do not identify a row; only the key does.
const TDemoRule Rules[] = {
    {"6a0c3e11-2f4d-4b8e-8d21-000000000001", "DEFAULT", "DEFAULT", "DEFAULT", "DEFAULT", MinDuration, 1, "YES"},
    {"6a0c3e11-2f4d-4b8e-8d21-000000000002", "DEFAULT", "24/12/??|00:00:00", "2/1/??|23:59:00",
     "24/December/?? => 2/January/??", MinDuration, 3, "YES"},
    {"6a0c3e11-2f4d-4b8e-8d21-000000000003", "LWB", "DEFAULT", "DEFAULT", "DEFAULT", MinNotice, 240, "YES"},
    {"6a0c3e11-2f4d-4b8e-8d21-000000000004", "LWB", "DEFAULT", "DEFAULT", "DEFAULT", MinNotice, 60, "LIMITED"},
    {"6a0c3e11-2f4d-4b8e-8d21-000000000005", "X", "DEFAULT", "DEFAULT", "DEFAULT", "", 0, "NO"},
};

} // namespace

void SeedDemoAvailability(QSqlDatabase& ADb)
{
    for (const TDemoRule& r : Rules) {
        // An empty rule, as for group X, is written as a null RULE_ID, so that the row stands on
        // its status alone.
        const QString rule = QString::fromLatin1(r.Rule);
        Run(ADb,
            QStringLiteral(
                "INSERT INTO GROUP_AVAILABILITY (GROUP_AVAILABILITY_ID, GROUP_ID, START_DATE, END_DATE, PERIOD_NAME, "
                "RULE_ID, RULE_VALUE, RULE_STATUS_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?) "
                "ON CONFLICT (GROUP_AVAILABILITY_ID) DO NOTHING"),
            {QString::fromLatin1(r.Key), QString::fromLatin1(r.Group), QString::fromLatin1(r.Start),
             QString::fromLatin1(r.End), QString::fromLatin1(r.Period), rule.isEmpty() ? QVariant() : QVariant(rule),
             r.Value, QString::fromLatin1(r.Status)});
    }
    // These keys are shared by the contract types and their agreement rows below, so the types are
    // inserted first.
    const QString retail = QStringLiteral("8e4b2c70-1a3d-4f6e-b5c9-000000000001");
    const QString account = QStringLiteral("8e4b2c70-1a3d-4f6e-b5c9-000000000002");
    // Eight values are bound for nine columns; SYSTEM_TYPE is the literal 0.
    const QString insert = QStringLiteral(
        "INSERT INTO CONTRACT_TYPE (CONTRACT_TYPE_PKEY, CONTRACT_TYPE_NAME, TARIFF_TYPE, RIVAL_STATUS, VOR_STATUS, "
        "GENERATE_INVOICE, "
        "USE_RA_NO, ACTIVE, SYSTEM_TYPE) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0) ON CONFLICT (CONTRACT_TYPE_PKEY) DO "
        "NOTHING");
    Run(ADb, insert, {retail, QStringLiteral("Retail hire"), 1, 3, 3, -1, -1, -1});
    Run(ADb, insert, {account, QStringLiteral("Account replacement"), 2, 2, 1, 0, -1, -1});
    const QString ra = QStringLiteral(
        "INSERT INTO CONTRACT_TYPE_RAS (CONTRACT_TYPE_RAS_PKEY, CONTRACT_TYPE_PKEY, RA_PKEY, RA_STATUS_TYPE) VALUES "
        "(?, ?, ?, ?) "
        "ON CONFLICT (CONTRACT_TYPE_RAS_PKEY) DO NOTHING");
    Run(ADb, ra, {QStringLiteral("9f5c3d81-2b4e-4a7f-86da-000000000001"), retail, QStringLiteral("ra-1"), 1});
    Run(ADb, ra, {QStringLiteral("9f5c3d81-2b4e-4a7f-86da-000000000002"), account, QStringLiteral("ra-1"), 1});
    Run(ADb, ra, {QStringLiteral("9f5c3d81-2b4e-4a7f-86da-000000000003"), account, QStringLiteral("ra-2"), 3});
}
