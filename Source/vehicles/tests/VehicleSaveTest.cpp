#include "ClientServerTest.h"
#include "RecordedDialogs.h"
#include "TestDatabases.h"
#include "VehicleTestDoubles.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQVExceptions.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/UdmVehicle.h"
#include "Source/vehicles/fraVehicleSales.h"
#include "Source/vehicles/uVehicleFleetHistory.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"

#include <QDateTimeEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The details window as the data module sees it: a form that hands over its own rows.
class TRowsForm : public TForm, public IVehicleRowsWithVehicle
{
public:
    QList<TDataSet*> RowsToSaveWithVehicle() override { return Rows; }
    // Plain pointers that the form does not own. The test that fills the list keeps the data sets
    // alive until the save has finished.
    QList<TDataSet*> Rows;
};

// Stands in for the real window factory, so that a window can be opened without its user
// interface. Each call builds a new TRowsForm and keeps no pointer to it, so the form is left to
// the caller.
class TRowsWindows : public IVehicleWindowFactory
{
public:
    TForm* CreateVehicleWindow(const QString& AClassName, TdmVehicle*, const QVariantMap&) override
    {
        auto* form = new TRowsForm();
        // The requested class name survives only as the object name, since the form's real type is
        // TRowsForm whatever was asked for.
        form->setObjectName(AClassName);
        return form;
    }
};

// One save of a vehicle window, with the database refusing one of its rows: all is stored or
// nothing, on both backends.
class VehicleSaveTest : public ClientServerBackendTest<ClientServerTest>, public TRecordedDialogs
{
protected:
    bool Hosted() const override { return true; }
    bool UsesSettingGroups() const override { return true; }
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class(VehicleTestApplication);
    }
    // Cleared by hand in TearDown. Members are destroyed in reverse order, so m_windows, which the
    // registered lambda points to, would otherwise go before this list.
    TRegistrationList m_registrations;

    void SetUp() override
    {
        ClientServerBackendTest<ClientServerTest>::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before anything is registered.
        if (IsSkipped())
            return;
        m_registrations.Add(TUIManagerRegistry::Register<IVehicleWindowFactory>([this] { return &m_windows; }));
        // Looks up the fixture's OnForm at the moment a form is shown, so a test can set or change
        // it after SetUp. A test that sets none gets mrCancel.
        m_presenter.OnForm = [this](TForm& AForm) { return OnForm ? OnForm(AForm) : mrCancel; };
    }
    void TearDown() override
    {
        // Lifts a refusal that the last pass left in force, while the server is still up to run
        // the DDL. After a skipped SetUp no table is remembered and this does nothing.
        Refuse(QString(), QString());
        m_registrations.Clear();
        ClientServerBackendTest<ClientServerTest>::TearDown();
    }

    // Gives a module whose clock reads m_now, so dates that the module takes from its clock do not
    // depend on the day the test runs. The lambda holds the fixture, which must outlive the
    // module.
    std::unique_ptr<TdmVehicle> NewModule()
    {
        auto dm = std::make_unique<TdmVehicle>();
        dm->Clock = [this] { return m_now; };
        return dm;
    }

    void Ddl(const QString& ASql)
    {
        // A named connection of its own keeps the schema change apart from the connections that
        // the save uses.
        const QString name = QStringLiteral("vehicle-save-ddl");
        {
            // The inner block ends the lives of the query and the database handle before the
            // connection is closed by name, because Qt expects no handle to be in use at that
            // point.
            QSqlDatabase db = m_app->Server().Database().Open(name);
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(ASql)) << q.lastError().text().toStdString() << " " << ASql.toStdString();
        }
        TServerDatabase::Close(name);
    }

    // From now on the database refuses a row of ATable, added or changed, for which ACondition
    // holds ("%1" stands before each column); an empty table lifts the last refusal.
    void Refuse(const QString& ATable, const QString& ACondition)
    {
        // The trigger and constraint names are fixed, so one refusal can exist at a time and the
        // old one has to go first. PostgreSQL also needs the table name to drop it, which is why
        // m_refused remembers it.
        if (!m_refused.isEmpty()) {
            if (GetParam() == TSqlBackend::SQLite) {
                Ddl(QStringLiteral("DROP TRIGGER IF EXISTS refuse_insert"));
                Ddl(QStringLiteral("DROP TRIGGER IF EXISTS refuse_update"));
            } else {
                Ddl(QStringLiteral("ALTER TABLE %1 DROP CONSTRAINT IF EXISTS refuse_row").arg(m_refused));
            }
            m_refused.clear();
        }
        if (ATable.isEmpty())
            return;
        // Remembered before the DDL runs. If only the first of the two triggers were created, the
        // next call would still drop it, and IF EXISTS covers the missing one.
        m_refused = ATable;
        if (GetParam() == TSqlBackend::SQLite) {
            // Puts NEW. at every %1, so that %1"Entry Date" < 45768 becomes NEW."Entry Date" <
            // 45768 and looks at the row being written.
            const QString when = ACondition.arg(QStringLiteral("NEW."));
            // A SQLite trigger covers one kind of statement, so there are two. RAISE(ABORT) undoes
            // the failing statement but leaves the transaction open, so rows written earlier in
            // the same save vanish only if the save itself rolls back.
            for (const char* kind : {"insert", "update"})
                Ddl(QStringLiteral(
                        "CREATE TRIGGER refuse_%1 BEFORE %2 ON %3 WHEN %4 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                        .arg(QLatin1String(kind), QString::fromLatin1(kind).toUpper(), ATable, when));
        } else {
            // NOT VALID makes PostgreSQL skip the rows already stored, so the constraint can be
            // added even if some match, while later inserts and updates are checked. A condition
            // that comes out as null refuses nothing, as with the SQLite trigger.
            Ddl(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT refuse_row CHECK (NOT (%2)) NOT VALID")
                    .arg(ATable, ACondition.arg(QString())));
        }
    }

    // Counts of the rows each save writes, "a|b|c".
    QString Counts(const QStringList& AStatements)
    {
        QStringList counts;
        for (const QString& sql : AStatements)
            counts.append(QString::number(Count(sql)));
        return counts.join(u'|');
    }

    TRowsWindows m_windows;
    std::function<TModalResult(TForm&)> OnForm;
    TDateTime m_now = EncodeDateTime(2025, 6, 1, 10, 0, 0, 0);
    // Table that carries the current refusal, empty when there is none.
    QString m_refused;
};

struct TRefusal
{
    // Used in failure messages, to tell which pass of the loop went wrong.
    const char* Step;
    QString Table; // empty: nothing refused
    QString Condition;
};

QString StepName(const TRefusal& ARefusal)
{
    return QString::fromLatin1(ARefusal.Step);
}

// Refuses the vehicle, its statistics and each of the three periods in turn. A refusal of the last
// row shows most, as the rows before it must be taken back too.
TEST_P(VehicleSaveTest, ANewVehicleIsStoredWithItsStatisticsAndFirstPeriodsOrNotAtAll)
{
    const QList<TRefusal> refusals = {
        {"the vehicle row", QStringLiteral("\"Vehicle\""), QStringLiteral("%1\"Registration No\" = 'AB12CDE'")},
        {"the statistics row", QStringLiteral("\"Vehicle Stats\""),
         QStringLiteral("%1\"Registration No\" = 'AB12CDE'")},
        {"the FLEET period", QStringLiteral("RESOURCE_AVAILABILITY"),
         QStringLiteral("%1RESOURCE_AVAILABILITY_TYPE_PKEY = 'FLEET'")},
        {"the SITE period", QStringLiteral("RESOURCE_AVAILABILITY"),
         QStringLiteral("%1RESOURCE_AVAILABILITY_TYPE_PKEY = 'SITE'")},
        {"the plate period", QStringLiteral("RESOURCE_AVAILABILITY"),
         QStringLiteral("%1RESOURCE_AVAILABILITY_TYPE_PKEY = 'CHANGE_CURRENT_REG_NO'")},
        {"nothing", QString(), QString()},
    };
    for (const TRefusal& refusal : refusals) {
        Sql(QStringLiteral("delete from \"Vehicle\" where \"Registration No\" = 'AB12CDE'"));
        Sql(QStringLiteral("delete from \"Vehicle Stats\" where \"Registration No\" = 'AB12CDE'"));
        Refuse(refusal.Table, refusal.Condition);
        auto dm = NewModule();
        // An empty registration number starts a new vehicle, whose fields are then filled without
        // a call to Append.
        dm->LoadVehicle(QString());
        TDataSet* vehicle = dm->qVehicleDets();
        vehicle->FieldByName(QStringLiteral("Registration No"))->SetAsString(QStringLiteral("AB12CDE"));
        vehicle->FieldByName(QStringLiteral("Make"))->SetAsString(QStringLiteral("Corvan"));
        vehicle->FieldByName(QStringLiteral("Entry Date"))->SetAsDateTime(EncodeDate(2025, 3, 14));
        // Read before the save, because it is the key for counting the periods. Earlier passes
        // leave their periods stored, so the expected count of none relies on this code not having
        // been used by them.
        const QString stockCode = dm->GetVehicleStockCode();
        const bool refused = !refusal.Table.isEmpty();
        if (refused)
            EXPECT_THROW(dm->SaveVehicle(true), EQVException) << StepName(refusal).toStdString();
        else
            EXPECT_TRUE(dm->SaveVehicle(true));
        const QString stored = Counts(
            {QStringLiteral("select count(*) from \"Vehicle\" where \"Registration No\" = 'AB12CDE'"),
             QStringLiteral("select count(*) from \"Vehicle Stats\" where \"Registration No\" = 'AB12CDE'"),
             QStringLiteral("select count(*) from RESOURCE_AVAILABILITY where RESOURCE_PKEY = '%1'").arg(stockCode)});
        // The three periods are those of type FLEET, SITE and CHANGE_CURRENT_REG_NO.
        EXPECT_EQ(stored, refused ? QStringLiteral("0|0|0") : QStringLiteral("1|1|3"))
            << StepName(refusal).toStdString();
        if (refused) {
            // The rows wait for the next save, which opens the periods once.
            Refuse(QString(), QString());
            // The same module saves again with no field entered anew, so the failed save must have
            // kept its rows as unsaved. Periods opened twice would push the count above three.
            EXPECT_TRUE(dm->SaveVehicle(true)) << StepName(refusal).toStdString();
            EXPECT_EQ(Count(QStringLiteral("select count(*) from RESOURCE_AVAILABILITY where RESOURCE_PKEY = '%1'")
                                .arg(stockCode)),
                      3)
                << StepName(refusal).toStdString();
        }
        EXPECT_FALSE(dm->SaveVehicle(true)) << "a second save of the same vehicle sends nothing";
        EXPECT_EQ(
            Count(
                QStringLiteral("select count(*) from RESOURCE_AVAILABILITY where RESOURCE_PKEY = '%1'").arg(stockCode)),
            3);
    }
}

// The four rows reach the save by different ways: vehicle and statistics through the module's own
// data sets, the attribute through the form's row list, and the sales state through the object
// from GetVehicleForSale.
TEST_P(VehicleSaveTest, TheDetailsWindowStoresTheVehicleItsAttributesAndItsSalesStateTogether)
{
    const QList<TRefusal> refusals = {
        {"the vehicle row", QStringLiteral("\"Vehicle\""), QStringLiteral("coalesce(%1\"Model\", '') = 'Hatch 9'")},
        {"the statistics row", QStringLiteral("\"Vehicle Stats\""), QStringLiteral("coalesce(%1VOR, 0) = -1")},
        {"an attribute value", QStringLiteral("ATTRIBUTE_VALUES"), QStringLiteral("%1ENTITY_ID = 'DEMO1'")},
        {"the sales state", QStringLiteral("VEHICLES_FOR_SALE"), QStringLiteral("%1VEHICLE_ID = 'DEMO1'")},
        {"nothing", QString(), QString()},
    };
    for (const TRefusal& refusal : refusals) {
        // The refusal of the pass before is still in force during these resets. They get through
        // because they write values outside its condition, such as 'Hatch 1' where 'Hatch 9' is
        // refused. Keep to that when adding a refusal.
        Sql(QStringLiteral("update \"Vehicle\" set \"Model\" = 'Hatch 1' where \"Vehicle Stock Code\" = 'DEMO1'"));
        Sql(QStringLiteral("update \"Vehicle Stats\" set VOR = 0 where \"Registration No\" = 'DM24 ABC'"));
        Sql(QStringLiteral("delete from ATTRIBUTE_VALUES where ENTITY_ID = 'DEMO1'"));
        Sql(QStringLiteral("delete from VEHICLES_FOR_SALE where VEHICLE_ID = 'DEMO1'"));
        Refuse(refusal.Table, refusal.Condition);
        auto dm = NewModule();
        // Created without an owner and held here, as the form only borrows it. It must live until
        // EditVehicle returns.
        std::unique_ptr<TMWClientQuery> values(
            QuorvelDataLayer()->CreateQuery(nullptr, QStringLiteral("TAttributeValue.LoadByEntity")));
        QuorvelDataLayer()->OpenQuery(values.get(), {QStringLiteral("DEMO1"), QStringLiteral("VEHICLE")}, true, 0);
        TframeVehicleSales sales;
        // What the window does before it closes with OK: the edits and the rows of its frames.
        OnForm = [&](TForm& AForm) {
            TDataSet* vehicle = dm->qVehicleDets();
            vehicle->Edit();
            vehicle->FieldByName(QStringLiteral("Model"))->SetAsString(QStringLiteral("Hatch 9"));
            vehicle->Post();
            TDataSet* stats = dm->qVehicleStats();
            stats->Edit();
            stats->FieldByName(QStringLiteral("VOR"))->SetAsInteger(-1);
            stats->Post();
            values->Append();
            values->FieldByName(QStringLiteral("ATTRIBUTE_VALUE_ID"))->SetAsString(QStringLiteral("av-save-1"));
            values->FieldByName(QStringLiteral("ATTRIBUTE_DEFINITION_ID"))->SetAsString(QStringLiteral("def-1"));
            values->FieldByName(QStringLiteral("ENTITY_ID"))->SetAsString(QStringLiteral("DEMO1"));
            values->FieldByName(QStringLiteral("ENTITY_TYPE"))->SetAsString(QStringLiteral("VEHICLE"));
            values->FieldByName(QStringLiteral("ATTRIBUTE_VALUE"))->SetAsString(QStringLiteral("Blue"));
            values->Post();
            sales.SetVehicleID(QStringLiteral("DEMO1"));
            sales.Bind(dm->GetVehicleForSale());
            sales.dtAvailableFrom->setDateTime(EncodeDate(2025, 7, 1).ToQDateTime());
            EXPECT_TRUE(sales.Stage());
            // The cast relies on TRowsWindows building each form as a TRowsForm.
            static_cast<TRowsForm&>(AForm).Rows = {values.get()};
            return mrOk;
        };
        const bool refused = !refusal.Table.isEmpty();
        if (refused)
            EXPECT_THROW(dm->EditVehicle(QStringLiteral("DM24 ABC"), 0, 0), EQVException)
                << StepName(refusal).toStdString();
        else
            EXPECT_TRUE(dm->EditVehicle(QStringLiteral("DM24 ABC"), 0, 0));
        const QString stored = Counts(
            {QStringLiteral(
                 "select count(*) from \"Vehicle\" where \"Vehicle Stock Code\" = 'DEMO1' and \"Model\" = 'Hatch 9'"),
             QStringLiteral(
                 "select count(*) from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC' and VOR = -1"),
             QStringLiteral("select count(*) from ATTRIBUTE_VALUES where ENTITY_ID = 'DEMO1'"),
             QStringLiteral("select count(*) from VEHICLES_FOR_SALE where VEHICLE_ID = 'DEMO1'")});
        EXPECT_EQ(stored, refused ? QStringLiteral("0|0|0|0") : QStringLiteral("1|1|1|1"))
            << StepName(refusal).toStdString();
        // The lambda refers to dm, values and sales, which end with this pass, so it must not stay
        // behind in the fixture.
        OnForm = nullptr;
    }
}

// Closes two open periods along with the exit date and the status, so a full save counts 1|1|2.
TEST_P(VehicleSaveTest, ADefleetStoresTheExitTheStatusAndTheEndOfItsPeriodsTogether)
{
    const QList<TRefusal> refusals = {
        {"the exit date", QStringLiteral("\"Vehicle\""), QStringLiteral("%1\"Actual Exit Date\" is not null")},
        {"the status", QStringLiteral("\"Vehicle Stats\""), QStringLiteral("coalesce(%1\"Status\", '') = 'OFF_FLEET'")},
        {"the end of the periods", QStringLiteral("RESOURCE_AVAILABILITY"), QStringLiteral("%1END_DT < 2958465")},
        {"nothing", QString(), QString()},
    };
    for (const TRefusal& refusal : refusals) {
        // Without this reset, an exit date stored by an earlier pass would be counted as if the
        // refused save had written it.
        Sql(QStringLiteral(
            "update \"Vehicle\" set \"Actual Exit Date\" = null, \"Actual Exit Mileage\" = null, TRACKER_FITTED = 0 "
            "where \"Vehicle Stock Code\" = 'DEMO1'"));
        Sql(QStringLiteral(
            "update \"Vehicle Stats\" set \"Status\" = 'AVAILABLE' where \"Registration No\" = 'DM24 ABC'"));
        Sql(QStringLiteral("delete from \"BookVehicle\" where \"RegistrationNo\" = 'DM24 ABC'"));
        Sql(QStringLiteral("delete from RESOURCE_AVAILABILITY where RESOURCE_PKEY = 'DEMO1'"));
        auto dm = NewModule();
        dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
        // Both periods start 30 days before the fixed clock, at 10:00 on 2 May 2025, so the
        // defleet has something to end.
        dm->GetVehicleAvailability()->StartFleetPeriod(QStringLiteral("DEMO1"), QStringLiteral("DM24 ABC"),
                                                       m_now - 30.0);
        dm->GetVehicleAvailability()->StartSitePeriod(QStringLiteral("DEMO1"), QStringLiteral("DM24 ABC"), m_now - 30.0,
                                                      QStringLiteral("HQ"));
        // Installed after the periods are started, so that the new refusal can strike only the
        // defleet and not its preparation.
        Refuse(refusal.Table, refusal.Condition);
        const bool refused = !refusal.Table.isEmpty();
        if (refused)
            EXPECT_THROW(dm->DefleetRefleetVehicle(), EQVException) << StepName(refusal).toStdString();
        else
            dm->DefleetRefleetVehicle();
        const QString stored = Counts(
            {QStringLiteral("select count(*) from \"Vehicle\" where \"Vehicle Stock Code\" = 'DEMO1' and \"Actual Exit "
                            "Date\" is not null"),
             QStringLiteral("select count(*) from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC' and "
                            "\"Status\" = 'OFF_FLEET'"),
             QStringLiteral(
                 "select count(*) from RESOURCE_AVAILABILITY where RESOURCE_PKEY = 'DEMO1' and END_DT < 2958465")});
        EXPECT_EQ(stored, refused ? QStringLiteral("0|0|0") : QStringLiteral("1|1|2"))
            << StepName(refusal).toStdString();
        // The module's loaded row has to agree with the database too: after a refusal it must show
        // AVAILABLE again, not the status that failed to be stored.
        EXPECT_EQ(dm->qVehicleStats()->FieldByName(QStringLiteral("Status"))->AsString().trimmed(),
                  QString::fromLatin1(refused ? "AVAILABLE" : "OFF_FLEET"))
            << StepName(refusal).toStdString();
    }
}

TEST_P(VehicleSaveTest, ANewOnFleetDateMovesThePeriodAndTheEntryDateTogether)
{
    const TDateTime start = EncodeDateTime(2025, 5, 1, 8, 0, 0, 0);
    // As day numbers, start is about 45778.33 and moved about 45767.40. The limit 45768 used below
    // lies between them, so it refuses and counts the new date but lets the old one through.
    const TDateTime moved = EncodeDateTime(2025, 4, 20, 9, 30, 0, 0);
    const QList<TRefusal> refusals = {
        {"the entry date", QStringLiteral("\"Vehicle\""), QStringLiteral("%1\"Entry Date\" < 45768")},
        {"the fleet period", QStringLiteral("RESOURCE_AVAILABILITY"), QStringLiteral("%1START_DT < 45768")},
        {"nothing", QString(), QString()},
    };
    for (const TRefusal& refusal : refusals) {
        // Only the date part is bound, 45778 without the time, which is above the limit and so
        // passes a refusal left from the pass before.
        Sql(QStringLiteral("update \"Vehicle\" set \"Entry Date\" = ? where \"Vehicle Stock Code\" = 'DEMO1'"),
            {QVariant::fromValue(start.DatePart())});
        Sql(QStringLiteral(
            "update \"Vehicle Stats\" set \"Status\" = 'AVAILABLE' where \"Registration No\" = 'DM24 ABC'"));
        Sql(QStringLiteral("delete from \"BookVehicle\" where \"RegistrationNo\" = 'DM24 ABC'"));
        Sql(QStringLiteral("delete from RESOURCE_AVAILABILITY where RESOURCE_PKEY = 'DEMO1'"));
        auto dm = NewModule();
        dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
        dm->GetVehicleAvailability()->StartFleetPeriod(QStringLiteral("DEMO1"), QStringLiteral("DM24 ABC"), start);
        Refuse(refusal.Table, refusal.Condition);
        const bool refused = !refusal.Table.isEmpty();
        // Accepts an exception of whatever type, unlike the other tests, which insist on
        // EQVException.
        if (refused)
            EXPECT_ANY_THROW(dm->ChangeOnfleetDate(moved)) << StepName(refusal).toStdString();
        else
            dm->ChangeOnfleetDate(moved);
        // 45768 is 21/04/2025, the day after the new date.
        const QString stored = Counts(
            {QStringLiteral(
                 "select count(*) from \"Vehicle\" where \"Vehicle Stock Code\" = 'DEMO1' and \"Entry Date\" < 45768"),
             QStringLiteral(
                 "select count(*) from RESOURCE_AVAILABILITY where RESOURCE_PKEY = 'DEMO1' and START_DT < 45768")});
        EXPECT_EQ(stored, refused ? QStringLiteral("0|0") : QStringLiteral("1|1")) << StepName(refusal).toStdString();
    }
}

} // namespace

// Runs each test once per backend. GetParam hands the value to Refuse, which picks triggers for
// SQLite and a check constraint otherwise, so a further backend would need DDL that fits one of
// the two.
INSTANTIATE_TEST_SUITE_P(Backends, VehicleSaveTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);
