/*
 * Installs triggers that stop a vehicle group from being archived while live vehicles belong to
 * it, and stop vehicles from entering an archived group. One SQL text defines a live vehicle for
 * both backends. SQLite gets three triggers that hold their conditions themselves, PostgreSQL two
 * functions with a trigger each. The statements run one by one, and the first to fail raises
 * EDatabaseError, leaving the rest unrun.
 */
#include "AppServer/GroupArchiveGuard.h"

#include "AppServer/ServerDatabase.h"
#include "vcl/Exceptions.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

void run(QSqlDatabase& ADb, const QString& ASql)
{
    QSqlQuery q(ADb);
    if (!q.exec(ASql))
        throw EDatabaseError(QStringLiteral("Preparing the group archive guard: %1").arg(q.lastError().text()));
}

// The left join keeps vehicles without a stats row: their status reads as '' and counts as live,
// as a null one does. NEW ties the text to a trigger on "Group".
const char* const LiveVehicleOfNewGroup =
    "SELECT 1 FROM \"Vehicle\" v LEFT JOIN \"Vehicle Stats\" s ON s.\"Registration No\" = v.\"Registration No\" "
    "WHERE v.\"Group\" = NEW.\"Group\" AND coalesce(s.\"Status\", '') <> 'OFF_FLEET'";

} // namespace

void CreateGroupArchiveGuard(QSqlDatabase& ADb, TSqlBackend ABackend)
{
    const QString live = QString::fromLatin1(LiveVehicleOfNewGroup);
    if (ABackend == TSqlBackend::SQLite) {
        // SQLite runs one writer at a time: the trigger sees every vehicle stored before it.
        run(ADb, QStringLiteral("CREATE TRIGGER IF NOT EXISTS group_archive_guard BEFORE UPDATE ON \"Group\" "
                                "WHEN coalesce(NEW.GROUP_STATUS, 0) <> 0 AND coalesce(OLD.GROUP_STATUS, 0) = 0 BEGIN "
                                "SELECT RAISE(ABORT, 'Cannot Archive, Live Vehicles') WHERE EXISTS (%1); END")
                     .arg(live));
        // Shared by the insert and update triggers, as a SQLite trigger handles one kind of event.
        // A null group equals no row and passes.
        const QString joins = QStringLiteral(
            "BEGIN SELECT RAISE(ABORT, 'A vehicle cannot join an archived group') WHERE EXISTS "
            "(SELECT 1 FROM \"Group\" g WHERE g.\"Group\" = NEW.\"Group\" AND coalesce(g.GROUP_STATUS, 0) <> 0); END");
        run(ADb, QStringLiteral("CREATE TRIGGER IF NOT EXISTS vehicle_group_insert_guard BEFORE INSERT ON \"Vehicle\" ")
                     + joins);
        // IS NOT also compares nulls. A vehicle already in an archived group can still be edited
        // while its group stays the same.
        run(ADb,
            QStringLiteral(
                "CREATE TRIGGER IF NOT EXISTS vehicle_group_update_guard BEFORE UPDATE OF \"Group\" ON \"Vehicle\" "
                "WHEN NEW.\"Group\" IS NOT OLD.\"Group\" ")
                + joins);
        return;
    }
    // Each statement of a PL/pgSQL function reads what was committed before it started; the
    // group's row lock orders an archive and a vehicle joining the group.
    run(ADb, QStringLiteral(
                 "CREATE OR REPLACE FUNCTION group_archive_guard() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                 "IF coalesce(NEW.group_status, 0) <> 0 AND coalesce(OLD.group_status, 0) = 0 AND EXISTS (%1) THEN "
                 "RAISE EXCEPTION 'Cannot Archive, Live Vehicles'; END IF; RETURN NEW; END $$")
                 .arg(live));
    // Dropped first because CREATE TRIGGER fails on a name already in use; this lets the function
    // run again on a prepared database.
    run(ADb, QStringLiteral("DROP TRIGGER IF EXISTS group_archive_guard ON \"Group\""));
    run(ADb, QStringLiteral("CREATE TRIGGER group_archive_guard BEFORE UPDATE ON \"Group\" FOR EACH ROW "
                            "EXECUTE FUNCTION group_archive_guard()"));
    // The lock has to come before the EXISTS: that is a statement of its own, so it sees a status
    // committed during the wait.
    run(ADb,
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION vehicle_group_guard() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.\"Group\" IS NOT NULL AND (TG_OP = 'INSERT' OR NEW.\"Group\" IS DISTINCT FROM OLD.\"Group\") THEN "
            "PERFORM 1 FROM \"Group\" g WHERE g.\"Group\" = NEW.\"Group\" FOR SHARE; "
            "IF EXISTS (SELECT 1 FROM \"Group\" g WHERE g.\"Group\" = NEW.\"Group\" AND coalesce(g.group_status, 0) <> "
            "0) THEN "
            "RAISE EXCEPTION 'A vehicle cannot join an archived group'; END IF; END IF; RETURN NEW; END $$"));
    run(ADb, QStringLiteral("DROP TRIGGER IF EXISTS vehicle_group_guard ON \"Vehicle\""));
    run(ADb, QStringLiteral("CREATE TRIGGER vehicle_group_guard BEFORE INSERT OR UPDATE ON \"Vehicle\" FOR EACH ROW "
                            "EXECUTE FUNCTION vehicle_group_guard()"));
}
