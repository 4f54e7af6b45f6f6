#include "AppServer/ChartStamps.h"

#include "vcl/Exceptions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

struct TStampedTable
{
    const char* Name; // as the schema spells it
    const char* Key;  // its primary key
    const char* Tag;  // in the names of its triggers
};

const TStampedTable StampedTables[] = {
    {"Booking", "Booking No", "booking"},
    {"BookVehicle", "BKVeh", "bookvehicle"},
    {"Vehicle", "Vehicle Stock Code", "vehicle"},
    {"Vehicle Stats", "Registration No", "vehicle_stats"},
};

// A step far above a day count's rounding (about 9 microseconds): stamps drawn in one
// millisecond stay apart, and a burst of rows moves the clock ahead of the wall clock by little.
const char* const Step = "1e-10";

void run(QSqlDatabase& ADb, const QString& ASql)
{
    QSqlQuery q(ADb);
    if (!q.exec(ASql))
        throw EDatabaseError(
            QStringLiteral("Preparing the allocation chart's change stamps: %1").arg(q.lastError().text()));
}

QString quoted(const char* AName)
{
    return u'"' + QString::fromLatin1(AName) + u'"';
}

// The highest stamp the rows already hold, so that a clock made for an existing database
// starts above every stamp a client may hold.
QString highestStored(const QString& AMax)
{
    QStringList parts;
    for (const TStampedTable& t : StampedTables)
        parts.append(QStringLiteral("coalesce((SELECT max(UPDATEDAT) FROM %1), 0)").arg(quoted(t.Name)));
    return AMax + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

void createSqlite(QSqlDatabase& ADb)
{
    // Local time as a day count, to the millisecond, as the server's own clock reads it.
    const QString now = QStringLiteral("(julianday('now', 'localtime') - 2415018.5)");
    run(ADb, QStringLiteral("INSERT INTO chart_clock (clock_id, chart_stamp) SELECT 1, max(%1, %2) "
                            "WHERE NOT EXISTS (SELECT 1 FROM chart_clock WHERE clock_id = 1)")
                 .arg(now, highestStored(QStringLiteral("max"))));
    for (const TStampedTable& t : StampedTables) {
        const QString table = quoted(t.Name);
        run(ADb, QStringLiteral("CREATE INDEX IF NOT EXISTS %1_updatedat ON %2 (UPDATEDAT)")
                     .arg(QLatin1String(t.Tag), table));
        // AFTER triggers: the trigger's own update of the row fires no trigger again (SQLite's
        // triggers are not recursive).
        const QString body =
            QStringLiteral(
                "BEGIN UPDATE chart_clock SET chart_stamp = max(chart_stamp + %1, %2) WHERE clock_id = 1; "
                "UPDATE %3 SET UPDATEDAT = (SELECT chart_stamp FROM chart_clock WHERE clock_id = 1) WHERE rowid = "
                "NEW.rowid; END")
                .arg(QLatin1String(Step), now, table);
        for (const char* event : {"insert", "update"}) {
            const QString name = QStringLiteral("%1%2_%3").arg(QLatin1String(ChartStamps::TriggerPrefix),
                                                               QLatin1String(t.Tag), QLatin1String(event));
            run(ADb, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name));
            run(ADb, QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 %4")
                         .arg(name, QString::fromLatin1(event).toUpper(), table, body));
        }
    }
    run(ADb, QStringLiteral("DROP TRIGGER IF EXISTS chart_stamp_vehicle_delete"));
    run(ADb, QStringLiteral("CREATE TRIGGER chart_stamp_vehicle_delete AFTER DELETE ON \"Vehicle\" BEGIN "
                            "UPDATE chart_clock SET chart_stamp = max(chart_stamp + %1, %2) WHERE clock_id = 1; "
                            "INSERT OR REPLACE INTO chart_deleted_vehicle (registration_no, deleted_at) VALUES "
                            "(OLD.\"Registration No\", (SELECT chart_stamp FROM chart_clock WHERE clock_id = 1)); END")
                 .arg(QLatin1String(Step), now));
}

void createPostgreSQL(QSqlDatabase& ADb)
{
    const QString now = QStringLiteral(
        "(CAST(extract(epoch FROM clock_timestamp()::timestamp) AS double precision) / 86400.0 + 25569)");
    run(ADb, QStringLiteral("INSERT INTO chart_clock (clock_id, chart_stamp) SELECT 1, greatest(%1, %2) "
                            "WHERE NOT EXISTS (SELECT 1 FROM chart_clock WHERE clock_id = 1)")
                 .arg(now, highestStored(QStringLiteral("greatest"))));
    // The clock row's lock, taken when the first stamp of a transaction is drawn, is held until
    // it commits: a second transaction draws only after the first is visible. Drawn at commit
    // (deferred), when the transaction holds every row lock it will take, so no deadlock.
    run(ADb, QStringLiteral("CREATE OR REPLACE FUNCTION chart_stamp_draw() RETURNS double precision LANGUAGE plpgsql "
                            "SECURITY DEFINER SET search_path = public AS $$ DECLARE s double precision; BEGIN "
                            "UPDATE chart_clock SET chart_stamp = greatest(chart_stamp + %1, %2) WHERE clock_id = 1 "
                            "RETURNING chart_stamp INTO s; RETURN s; END $$")
                 .arg(QLatin1String(Step), now));
    for (const TStampedTable& t : StampedTables) {
        const QString table = quoted(t.Name);
        const QString name = QLatin1String(ChartStamps::TriggerPrefix) + QLatin1String(t.Tag);
        run(ADb, QStringLiteral("CREATE INDEX IF NOT EXISTS %1_updatedat ON %2 (updatedat)")
                     .arg(QLatin1String(t.Tag), table));
        run(ADb, QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER "
                                "SET search_path = public AS $$ BEGIN UPDATE %2 SET updatedat = chart_stamp_draw() "
                                "WHERE %3 = NEW.%3; RETURN NULL; END $$")
                     .arg(name, table, quoted(t.Key)));
        run(ADb, QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(name, table));
        // The trigger's own update (depth 1) queues no second stamp.
        run(ADb,
            QStringLiteral("CREATE CONSTRAINT TRIGGER %1 AFTER INSERT OR UPDATE ON %2 DEFERRABLE INITIALLY DEFERRED "
                           "FOR EACH ROW WHEN (pg_trigger_depth() = 0) EXECUTE FUNCTION %1()")
                .arg(name, table));
    }
    // A deletion draws its stamp at commit too.
    run(ADb, QStringLiteral("CREATE OR REPLACE FUNCTION chart_stamp_vehicle_delete() RETURNS trigger LANGUAGE plpgsql "
                            "SECURITY DEFINER SET search_path = public AS $$ BEGIN INSERT INTO chart_deleted_vehicle "
                            "(registration_no, deleted_at) VALUES (OLD.\"Registration No\", chart_stamp_draw()) ON "
                            "CONFLICT (registration_no) DO UPDATE SET deleted_at = excluded.deleted_at; RETURN NULL; "
                            "END $$"));
    run(ADb, QStringLiteral("DROP TRIGGER IF EXISTS chart_stamp_vehicle_delete ON \"Vehicle\""));
    run(ADb, QStringLiteral("CREATE CONSTRAINT TRIGGER chart_stamp_vehicle_delete AFTER DELETE ON \"Vehicle\" "
                            "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION chart_stamp_vehicle_delete()"));
}

} // namespace

void ChartStamps::CreateDatabaseObjects(QSqlDatabase& ADb, TSqlBackend ABackend)
{
    if (ABackend == TSqlBackend::SQLite)
        createSqlite(ADb);
    else
        createPostgreSQL(ADb);
}

bool ChartStamps::IsStamped(const QString& ATable)
{
    QString name = ATable.trimmed();
    if (name.size() > 1 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    for (const TStampedTable& t : StampedTables)
        if (name.compare(QLatin1String(t.Name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
