#include "BookingModuleFixture.h"
#include "BookingPaymentsStub.h"
#include "BookingScreensStub.h"
#include "LookupCache.h"
#include "TestDatabases.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServerDatabase.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Source/booking-screens/IServerReports.h"
#include "Source/booking/IBookingClientTags.h"
#include "Source/booking/IBookingClients.h"
#include "Source/booking/IBookingInsuranceQuestions.h"
#include "Source/booking/IBookingPayments.h"
#include "Source/booking/IBookingValidationDialog.h"
#include "Source/booking/IdmReportRA.h"
#include "Source/booking/uBooking.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicleops-screens/UfrmPreRentalCheckNew.h"
#include "Source/vehicleops-screens/uPreRentalCheck.h"
#include "Source/vehicleops/fraDisplayDBData.h"
#include "Source/vehicles/IVehicleWindowFactory.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Bars.h"
#include "ui/PropertyGrid.h"
#include "vcl/DateTimeFormat.h"

#include <QAction>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>

// GoogleTest finds this overload by argument-dependent lookup. QString lives in the global
// namespace, so the function must stand outside the anonymous one below; a failed comparison then
// prints readable text.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// The odd 52 seconds are deliberate input: a stamp that kept them would not equal the "14:37"
// expected of the time column.
const TDateTime Moment = EncodeDateTime(2025, 6, 1, 14, 37, 52, 0);
const QString Incomplete = QStringLiteral("Please make sure you have filled in the following: \r\n\r\n");

// The sheet on the seeded vehicles, on both backends: "DM24 ABC" (stock code DEMO1, 12000
// miles, tyre tread "6", warning triangle "True") and "DM24 XYZ" (DEMO2, tread "4").
class PreRentalCheckTest : public BookingModuleTest, public testing::WithParamInterface<TSqlBackend>
{
protected:
    // The base fixture always starts first. For PostgreSQL its application is then replaced by one
    // on a fresh test database, which has to be seeded again because the first seeding went to the
    // other one.
    void SetUp() override
    {
        BookingModuleTest::SetUp();
        if (GetParam() == TSqlBackend::PostgreSQL) {
            m_pg = std::make_unique<TTestDatabase>(TSqlBackend::PostgreSQL);
            QV_REQUIRE_DATABASE(*m_pg);
            // Released before the next line, since make_unique would otherwise build the second
            // application while the first still exists.
            m_app.reset();
            m_app = std::make_unique<TInProcessAppClient>(m_pg->UrlText());
            SeedBooking();
        }
        m_presenter.OnMessage = [](const TMessageRequest&) { return mrOk; };
    }
    // m_pg goes last because m_app was opened on that database's URL and belongs to the base
    // fixture's teardown.
    void TearDown() override
    {
        BookingModuleTest::TearDown();
        m_pg.reset();
    }

    // Writes to the database settings repository. Callers do this before they open the form, so
    // that the form starts under the new setting.
    static void SetInt(const char* AKey, int AValue)
    {
        QuorvelConfigManager()
            ->FindRepository(QuorvelDBSettings())
            ->WriteInteger(QString::fromLatin1(AKey), nullptr, AValue);
    }

    // Loads one vehicle with its clock stopped at Moment, so the date and time stamped by a save
    // can be compared exactly. The caller owns the module and must keep it alive as long as any
    // form opened on it.
    std::unique_ptr<TdmVehicle> Vehicle(const QString& ARegistrationNo = QStringLiteral("DM24 ABC"))
    {
        auto dm = std::make_unique<TdmVehicle>(nullptr, false, &m_app->Client());
        dm->Clock = [] { return Moment; };
        dm->GetVehicleRecs(ARegistrationNo);
        return dm;
    }

    // A statement on the server's own connection (triggers and constraints).
    void Ddl(const QString& ASql)
    {
        const QString name = QStringLiteral("prerental-ddl");
        {
            // The inner block ends the query and the database handle before Close is called, as Qt
            // wants neither alive when a named connection is taken away.
            QSqlDatabase db = m_app->Server().Database().Open(name);
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(ASql)) << q.lastError().text().toStdString();
        }
        TServerDatabase::Close(name);
    }

    // Puts the column name in quotes itself, so callers pass it bare, spaces included. A null
    // comes back as the text "<null>", which the tests compare like any other value.
    QString Column(const char* AColumn, const QString& ARegistrationNo = QStringLiteral("DM24 ABC"))
    {
        return Value(QStringLiteral("select \"%1\" from \"Vehicle\" where \"Registration No\" = '%2'")
                         .arg(QString::fromLatin1(AColumn), ARegistrationNo));
    }
    // Unlike Column, this inserts the name as given. A name with spaces or capitals must bring its
    // own quotes, as in "\"Miles to Date\"", while current_fuel_level needs none.
    QString Stats(const char* AColumn, const QString& ARegistrationNo = QStringLiteral("DM24 ABC"))
    {
        return Value(QStringLiteral("select %1 from \"Vehicle Stats\" where \"Registration No\" = '%2'")
                         .arg(QString::fromLatin1(AColumn), ARegistrationNo));
    }
    // "definition=value;…" of the vehicle's check values, by definition.
    QString CheckValues(const QString& AStockCode)
    {
        TMWClientQuery q;
        q.SetClient(&m_app->Client());
        // The order by makes the joined text the same on both backends; without it the rows could
        // come in any order and the comparisons would be unreliable.
        q.SetSQL(QStringLiteral(
                     "select ATTRIBUTE_DEFINITION_ID, ATTRIBUTE_VALUE from ATTRIBUTE_VALUES where ENTITY_ID = '%1' "
                     "and ENTITY_TYPE = 'VEHICLE_CHECK' order by ATTRIBUTE_DEFINITION_ID")
                     .arg(AStockCode));
        q.Open();
        QStringList rows;
        for (q.First(); !q.Eof(); q.Next())
            rows << q.Fields()[0]->AsString() + u'=' + q.Fields()[1]->AsString();
        return rows.join(u';');
    }

    // Returns the raw value of the cell. A field without a row gives "<no row>", so the comparison
    // fails with a telling text instead of following a null pointer.
    static QVariant Cell(TfrmPreRentalCheckNew& AForm, const char* AFieldName)
    {
        TPropertyRow* row = AForm.framePreRentalCheck->RecordGrid(0)->Row(QString::fromLatin1(AFieldName));
        return row ? row->Value() : QVariant(QStringLiteral("<no row>"));
    }
    // What the cell shows.
    static QString Shown(TfrmPreRentalCheckNew& AForm, const char* AFieldName)
    {
        TPropertyRow* row = AForm.framePreRentalCheck->RecordGrid(0)->Row(QString::fromLatin1(AFieldName));
        return row ? row->DisplayText() : QStringLiteral("<no row>");
    }
    // Sets the value through the grid's frame, as record 0 of the sheet, so that whatever the form
    // hangs on an edit, such as filling the other distance, takes place too.
    static void Type(TfrmPreRentalCheckNew& AForm, const char* AFieldName, const QVariant& AValue)
    {
        AForm.framePreRentalCheck->SetCellValue(0, QString::fromLatin1(AFieldName), AValue);
    }
    // What a clerk must give before the sheet is complete.
    static void Complete(TfrmPreRentalCheckNew& AForm)
    {
        // The seeded vehicles already bring a mileage and a tyre tread, so these two fields are
        // the only gaps left to fill.
        Type(AForm, "CONDITION", QStringLiteral("Clean"));
        Type(AForm, "FUEL_LEVEL", QStringLiteral("3/4"));
    }
    // Empty when nothing was reported. Many assertions append it, so that an unexpected refusal
    // shows the reason the sheet gave.
    QString LastMessage() const
    {
        return m_presenter.Messages.isEmpty() ? QString() : m_presenter.Messages.last().Text;
    }

    std::unique_ptr<TTestDatabase> m_pg;
};

TEST_P(PreRentalCheckTest, TypingOneDistanceFillsTheOtherRoundedToTheNearestWholeNumber)
{
    struct TCase
    {
        const char* Typed;
        int Value;
        const char* Miles;
        const char* Kms;
    };
    // A mile is about 1.609 km: 100 miles make 160.9, shown as 161, and 100 km make 62.1, shown as
    // 62. Zero must give zero in the other box, not an empty one.
    const TCase cases[] = {
        {"Miles", 100, "100", "161"},
        {"KMs", 100, "62", "100"},
        {"KMs", 1609, "1000", "1609"},
        {"Miles", 0, "0", "0"},
    };
    auto dm = Vehicle();
    TfrmPreRentalCheckNew form(true, QStringLiteral("V1"), dm.get());
    // All cases share one form, so each starts from the figures of the one before. The last must
    // replace 1000 and 1609 by zeros.
    for (const TCase& c : cases) {
        Type(form, c.Typed, c.Value);
        EXPECT_EQ(Shown(form, "Miles"), QString::fromLatin1(c.Miles)) << c.Typed << " " << c.Value;
        EXPECT_EQ(Shown(form, "KMs"), QString::fromLatin1(c.Kms)) << c.Typed << " " << c.Value;
    }
}

TEST_P(PreRentalCheckTest, TheMileageUnitChoosesTheBoxOfTheStoredReadingAndTheReadingIsSavedInThatUnit)
{
    struct TCase
    {
        int Unit;
        int Miles, Kms;
    };
    // A stored 1000 in kilometres is saved as 1000, not as 621 miles turned back (999).
    const TCase cases[] = {{0, 1000, 1609}, {1, 621, 1000}};
    // Unit 0 puts the stored 1000 into Miles and derives 1609 KMs; unit 1 puts it into KMs and
    // derives 621 Miles. The save must write the box of the chosen unit, not the derived one.
    for (const TCase& c : cases) {
        SetInt("MEASUREMENT_MILEAGE_UNIT", c.Unit);
        Exec(QStringLiteral(
            "update \"Vehicle\" set \"PR Current Mileage\" = 1000 where \"Registration No\" = 'DM24 ABC'"));
        // 900 differs from the 1000 in the vehicle row, so the box shows which table the reading
        // came from, and the 1000 found later shows that the save wrote it. It is set in each
        // round because the round before has raised it.
        Exec(QStringLiteral(
            "update \"Vehicle Stats\" set \"Miles to Date\" = 900 where \"Registration No\" = 'DM24 ABC'"));
        auto dm = Vehicle();
        TfrmPreRentalCheckNew form(false, QStringLiteral("V1"), dm.get());
        EXPECT_EQ(Cell(form, "Miles"), QVariant(c.Miles)) << c.Unit;
        EXPECT_EQ(Cell(form, "KMs"), QVariant(c.Kms)) << c.Unit;
        Complete(form);
        form.acOK->trigger();
        EXPECT_EQ(form.ModalResult(), mrOk) << c.Unit << LastMessage().toStdString();
        EXPECT_EQ(Column("PR Current Mileage"), QStringLiteral("1000")) << c.Unit;
        EXPECT_EQ(Stats("\"Miles to Date\""), QStringLiteral("1000")) << c.Unit;
    }
}

TEST_P(PreRentalCheckTest, ThePRColumnsOfTheVehicleFillTheFieldsOfTheirNameAndTheRestAreIgnored)
{
    // The rule is to drop the "PR " prefix, turn spaces into underscores and use capitals.
    const std::pair<const char*, const char*> names[] = {{"PR Fuel Level", "FUEL_LEVEL"},
                                                         {"PR Spare Wheel", "SPARE_WHEEL"},
                                                         {"PR Damage and Condition", "DAMAGE_AND_CONDITION"},
                                                         {"PR Condition", "CONDITION"}};
    for (const auto& [column, field] : names)
        EXPECT_EQ(TPreRentalCheck::ColumnFieldName(QString::fromLatin1(column)), QString::fromLatin1(field)) << column;

    // Yes/no columns hold -1 and 0. "PR Cleaned" and "PR Checked By" match no field of the sheet
    // and are filled here to see that loading passes over them and saving leaves them alone.
    Exec(
        QStringLiteral("update \"Vehicle\" set \"PR Spare Wheel\" = -1, \"PR Radio\" = 0, \"PR Tools\" = -1, \"PR "
                       "Condition\" = 'Untidy', "
                       "\"PR Fuel Level\" = '1/2', \"PR Damage and Condition\" = 'Dent rear', \"PR Cleaned\" = -1, "
                       "\"PR Checked By\" = 'JB' "
                       "where \"Registration No\" = 'DM24 ABC'"));
    auto dm = Vehicle();
    TfrmPreRentalCheckNew form(true, QStringLiteral("V1"), dm.get());
    EXPECT_EQ(Cell(form, "SPARE_WHEEL"), QVariant(true));
    EXPECT_EQ(Cell(form, "RADIO"), QVariant(false));
    EXPECT_EQ(Cell(form, "TOOLS"), QVariant(true));
    EXPECT_EQ(Cell(form, "CONDITION"), QVariant(QStringLiteral("Untidy")));
    EXPECT_EQ(Cell(form, "FUEL_LEVEL"), QVariant(QStringLiteral("1/2")));
    EXPECT_EQ(Cell(form, "DAMAGE_AND_CONDITION"), QVariant(QStringLiteral("Dent rear")));
    // This and the warning triangle come from the vehicle's seeded check values, not from the PR
    // columns set above.
    EXPECT_EQ(Cell(form, "TYRE_TREAD"), QVariant(QStringLiteral("6")));
    EXPECT_EQ(Cell(form, "WARNING_TRIANGLE"), QVariant(true));
    QStringList fields;
    TDisplayDataVehicleCheckList* list = form.Check()->GetFieldList();
    for (int i = 0; i < list->Count(); ++i)
        fields << list->At(i)->FieldName;
    // The order matters as well as the names: the fixed fields come first and the configured check
    // items follow at the end.
    EXPECT_EQ(fields.join(u','),
              QStringLiteral("CHECK_TYPE,CHECK_TYPE_STR,CONDITION,FUEL_LEVEL,DAMAGE_AND_CONDITION,RADIO,TOOLS,OTHERS,"
                             "SPARE_WHEEL,Miles,KMs,TYRE_TREAD,WARNING_TRIANGLE"));

    // Saved back as the vehicle's yes/no values.
    Type(form, "RADIO", true);
    // Both flags are turned round, so the save has to write each direction: the radio goes from 0
    // to -1 and the spare wheel from -1 to 0.
    Type(form, "SPARE_WHEEL", false);
    // Complete is not needed here, since the condition and the fuel level were loaded from the row
    // updated above.
    form.acOK->trigger();
    ASSERT_EQ(form.ModalResult(), mrOk) << LastMessage().toStdString();
    EXPECT_EQ(Column("PR Radio") + u'/' + Column("PR Spare Wheel") + u'/' + Column("PR Cleaned") + u'/'
                  + Column("PR Checked By"),
              QStringLiteral("-1/0/-1/JB"));
}

TEST_P(PreRentalCheckTest, ACheckItemNamedLikeACategoryOrOfAKindTheSheetCannotShowGetsNoField)
{
    // Each row holds id, name, data type and group flag. The first four carry the name of a
    // category, two of them with the id in capitals; the fifth is a group without a type, and the
    // last has a type the sheet has no cell for.
    const char* const items[][4] = {
        {"PR_General", "General", "1", "0"},     {"PR_DISTANCE", "Distance", "1", "0"},
        {"PR_Equipment", "Equipment", "5", "0"}, {"PR_MISC", "Misc", "1", "0"},
        {"PR_GROUP", "Checks", "", "-1"},        {"PR_PRESSURE", "Tyre pressure", "6", "0"},
    };
    // An empty type in the table becomes SQL null; the other types and the group flags go in as
    // bare numbers.
    for (const auto& item : items)
        Exec(QStringLiteral("insert into ATTRIBUTE_DEFINITION (ATTRIBUTE_DEFINITION_ID, ATTRIBUTE_NAME, "
                            "ATTRIBUTE_DATA_TYPE, ATTRIBUTE_GROUP, "
                            "MANDATORY, ENTITY_TYPE) values ('%1', '%2', %3, %4, 0, 'VEHICLE_CHECK')")
                 .arg(QString::fromLatin1(item[0]), QString::fromLatin1(item[1]),
                      *item[2] ? QString::fromLatin1(item[2]) : QStringLiteral("null"), QString::fromLatin1(item[3])));
    auto dm = Vehicle();
    TfrmPreRentalCheckNew form(true, QStringLiteral("V1"), dm.get());
    QStringList misc;
    TDisplayDataVehicleCheckList* list = form.Check()->GetFieldList();
    for (int i = 0; i < list->Count(); ++i)
        if (list->At(i)->CategoryID == u"Misc")
            misc << list->At(i)->FieldName + u'/' + list->At(i)->SecondCheckFieldName;
    // Only the two seeded items remain. Each pair shows the field name without the "PR_" prefix
    // and then the full definition id, which is also the key its value is stored under.
    EXPECT_EQ(misc.join(u','), QStringLiteral("TYRE_TREAD/PR_TYRE_TREAD,WARNING_TRIANGLE/PR_WARNING_TRIANGLE"));
    // Under the header the categories by their order, highest first.
    QStringList shown;
    TPropertyGrid* grid = form.framePreRentalCheck->RecordGrid(0);
    for (int i = 0; i < grid->topLevelItemCount(); ++i)
        shown << grid->topLevelItem(i)->text(0);
    // The text starts with a comma because the header item has an empty caption. Each category
    // appears once, so none of the inserted items has added a second one of the same name.
    EXPECT_EQ(shown.join(u','), QStringLiteral(",Misc,Equipment,Distance,General"));
}

TEST_P(PreRentalCheckTest, AnEmptyCheckItemIsNotStoredAndAChangedOneIsUpdated)
{
    struct TCase
    {
        const char* Registration;
        const char* StockCode;
        QVariant Tread, Triangle; // typed; invalid: left as loaded
        const char* Stored;
    };
    // The rounds build on each other. The first stores tread 5 for DEMO2 and no row for the empty
    // triangle; the third finds that 5 and adds the triangle. The middle one shows that an
    // unticked box is a value, stored as "False", and not an empty one.
    const TCase cases[] = {
        {"DM24 XYZ", "DEMO2", QStringLiteral("5"), QVariant(), "PR_TYRE_TREAD=5"},
        {"DM24 ABC", "DEMO1", QVariant(), false, "PR_TYRE_TREAD=6;PR_WARNING_TRIANGLE=False"},
        {"DM24 XYZ", "DEMO2", QVariant(), true, "PR_TYRE_TREAD=5;PR_WARNING_TRIANGLE=True"},
    };
    for (const TCase& c : cases) {
        auto dm = Vehicle(QString::fromLatin1(c.Registration));
        TfrmPreRentalCheckNew form(true, QStringLiteral("V1"), dm.get());
        Complete(form);
        // An invalid QVariant means the cell is not touched. A typed false is still valid, so it
        // gets through the triangle's test below.
        if (c.Tread.isValid())
            Type(form, "TYRE_TREAD", c.Tread);
        if (c.Triangle.isValid())
            Type(form, "WARNING_TRIANGLE", c.Triangle);
        form.acOK->trigger();
        EXPECT_EQ(form.ModalResult(), mrOk) << c.Registration << LastMessage().toStdString();
        EXPECT_EQ(CheckValues(QString::fromLatin1(c.StockCode)), QString::fromLatin1(c.Stored)) << c.Registration;
    }
}

TEST_P(PreRentalCheckTest, SavingStampsTheDateAloneAndTheTimeAsTextThatFitsItsColumn)
{
    auto dm = Vehicle();
    TfrmPreRentalCheckNew form(true, QStringLiteral("V1"), dm.get());
    Complete(form);
    form.acOK->trigger();
    ASSERT_EQ(form.ModalResult(), mrOk) << LastMessage().toStdString();
    // Compared with midnight of the day: the 14:37 of the clock must not end up in the date
    // column, as it has one of its own.
    EXPECT_EQ(Column("PR Date"), DateTimeToStr(EncodeDate(2025, 6, 1)));
    EXPECT_EQ(Column("PR Time"), QStringLiteral("14:37"));
    EXPECT_EQ(Column("PR Condition") + u'/' + Column("PR Fuel Level"), QStringLiteral("Clean/3/4"));
    // A complete save also moves the statistics on, with the new fuel level and the status going
    // from AVAILABLE to READY.
    EXPECT_EQ(Stats("current_fuel_level") + u'/' + Stats("\"Status\""), QStringLiteral("3/4/READY"));
}

TEST_P(PreRentalCheckTest, ProceedNamesEveryEmptyMandatoryFieldAndSavesNothing)
{
    struct TCase
    {
        const char* Name;
        std::function<void(TfrmPreRentalCheckNew&)> Edit;
        QString Message;
    };
    // The missing fields are named in the order of the field list. In the second case the fuel
    // level is typed and so not named, while one missing reading leaves both distance boxes empty
    // and names both.
    const TCase cases[] = {
        {"as loaded", [](TfrmPreRentalCheckNew&) {}, Incomplete + QStringLiteral("Condition\r\nFuel Level\r\n")},
        {"no reading stored, tread cleared",
         [](TfrmPreRentalCheckNew& AForm) {
             Type(AForm, "FUEL_LEVEL", QStringLiteral("Full"));
             Type(AForm, "TYRE_TREAD", QString());
         },
         Incomplete + QStringLiteral("Condition\r\nMILES\r\nKMS\r\nTyre Tread (mm)\r\n")},
    };
    for (const TCase& c : cases) {
        // Cleared in each round, so that a message left by the case before cannot pass for this
        // one.
        m_presenter.Messages.clear();
        // The expected text decides whether the stored reading is removed. This has to happen
        // before the vehicle is loaded, as the sheet takes its mileage from those rows.
        if (c.Message.contains(u"MILES"))
            Exec(QStringLiteral(
                "update \"Vehicle\" set \"PR Current Mileage\" = null where \"Registration No\" = 'DM24 ABC'"));
        auto dm = Vehicle();
        TfrmPreRentalCheckNew form(true, QStringLiteral("V1"), dm.get());
        c.Edit(form);
        form.acOK->trigger();
        EXPECT_EQ(LastMessage(), c.Message) << c.Name;
        EXPECT_EQ(form.ModalResult(), mrNone) << c.Name;
        EXPECT_EQ(Column("PR Date") + u'/' + Stats("\"Status\""), QStringLiteral("<null>/AVAILABLE")) << c.Name;
    }
}

TEST_P(PreRentalCheckTest, ARefusedSaveWritesNothingAndKeepsTheWindowOpenUntilTheClerkCorrectsIt)
{
    // The server refuses one check value; the vehicle rows travel in the same transaction.
    if (GetParam() == TSqlBackend::SQLite) {
        // SQLite cannot add a constraint to an existing table, and one of its triggers covers a
        // single kind of statement. Two are needed to refuse the value whether the save inserts or
        // updates the row.
        Ddl(
            QStringLiteral("CREATE TRIGGER refuse_check_insert BEFORE INSERT ON ATTRIBUTE_VALUES WHEN "
                           "NEW.ATTRIBUTE_VALUE = 'refuse me' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        Ddl(
            QStringLiteral("CREATE TRIGGER refuse_check_update BEFORE UPDATE ON ATTRIBUTE_VALUES WHEN "
                           "NEW.ATTRIBUTE_VALUE = 'refuse me' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    } else {
        // One constraint covers inserts and updates alike. NOT VALID spares the rows already there
        // from the check but still applies it to whatever is written afterwards.
        Ddl(
            QStringLiteral("ALTER TABLE ATTRIBUTE_VALUES ADD CONSTRAINT refuse_check CHECK (ATTRIBUTE_VALUE <> 'refuse "
                           "me') NOT VALID"));
    }
    // The module is kept outside the block so that it outlives the first window. Edits which that
    // window failed to take back would be seen here and in the second window.
    auto dm = Vehicle();
    {
        TfrmPreRentalCheckNew form(true, QStringLiteral("V1"), dm.get());
        Complete(form);
        Type(form, "Miles", 12500);
        Type(form, "TYRE_TREAD", QStringLiteral("refuse me"));
        form.acOK->trigger();
        EXPECT_EQ(form.ModalResult(), mrNone);
        EXPECT_FALSE(LastMessage().isEmpty());
        // All three places are checked, because the refused value sits in only one of them: the
        // vehicle row, its statistics and the other check values must stay as seeded.
        EXPECT_EQ(Column("PR Condition") + u'/' + Column("PR Date") + u'/' + Column("PR Current Mileage"),
                  QStringLiteral("<null>/<null>/12000"));
        EXPECT_EQ(Stats("\"Miles to Date\"") + u'/' + Stats("current_fuel_level") + u'/' + Stats("\"Status\""),
                  QStringLiteral("12000/Full/AVAILABLE"));
        EXPECT_EQ(CheckValues(QStringLiteral("DEMO1")), QStringLiteral("PR_TYRE_TREAD=6;PR_WARNING_TRIANGLE=True"));
        // Cancelled now: the module's rows are as the window found them.
    }
    // The typed "Clean" and 12500 were in the module's rows when the save was refused. Closing the
    // window without a successful save has to undo them in memory too, not just keep them out of
    // the database.
    EXPECT_TRUE(dm->qVehicleDets()->FieldByName(QStringLiteral("PR Condition"))->IsNull());
    EXPECT_EQ(dm->qVehicleStats()->FieldByName(QStringLiteral("Miles to Date"))->AsInteger(), 12000);

    TfrmPreRentalCheckNew form(true, QStringLiteral("V1"), dm.get());
    Complete(form);
    Type(form, "Miles", 12500);
    Type(form, "TYRE_TREAD", QStringLiteral("refuse me"));
    form.acOK->trigger();
    ASSERT_EQ(form.ModalResult(), mrNone);
    // Only the refused value is typed again. The 12500 and the condition must still be in the open
    // window after the failure and go out with the second attempt.
    Type(form, "TYRE_TREAD", QStringLiteral("5"));
    form.acOK->trigger();
    EXPECT_EQ(form.ModalResult(), mrOk) << LastMessage().toStdString();
    EXPECT_EQ(Column("PR Condition") + u'/' + Column("PR Current Mileage"), QStringLiteral("Clean/12500"));
    EXPECT_EQ(Stats("\"Miles to Date\"") + u'/' + Stats("\"Status\""), QStringLiteral("12500/READY"));
    EXPECT_EQ(CheckValues(QStringLiteral("DEMO1")), QStringLiteral("PR_TYRE_TREAD=5;PR_WARNING_TRIANGLE=True"));
}

TEST_P(PreRentalCheckTest, ARefusedVehicleSaveWritesNoCheckValueEither)
{
    // The server refuses the vehicle row; the check values travel in the same transaction.
    if (GetParam() == TSqlBackend::SQLite)
        Ddl(QStringLiteral("CREATE TRIGGER refuse_vehicle BEFORE UPDATE ON \"Vehicle\" WHEN "
                           "NEW.\"PR Condition\" = 'Dirty' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    else
        Ddl(QStringLiteral("ALTER TABLE \"Vehicle\" ADD CONSTRAINT refuse_vehicle CHECK (\"PR Condition\" <> 'Dirty') "
                           "NOT VALID"));
    auto dm = Vehicle();
    TfrmPreRentalCheckNew form(true, QStringLiteral("V1"), dm.get());
    Complete(form);
    // Replaces the "Clean" that Complete has just typed; this is the value the server refuses.
    Type(form, "CONDITION", QStringLiteral("Dirty"));
    // A valid change that would be stored as 3 if the check values were committed apart from the
    // vehicle row. The 6 expected below shows that they are not.
    Type(form, "TYRE_TREAD", QStringLiteral("3"));
    form.acOK->trigger();
    EXPECT_EQ(form.ModalResult(), mrNone);
    EXPECT_FALSE(LastMessage().isEmpty());
    EXPECT_EQ(CheckValues(QStringLiteral("DEMO1")), QStringLiteral("PR_TYRE_TREAD=6;PR_WARNING_TRIANGLE=True"));
    EXPECT_EQ(Column("PR Condition") + u'/' + Stats("\"Status\""), QStringLiteral("<null>/AVAILABLE"));
}

TEST_P(PreRentalCheckTest, ChangingThePageOffersTheManualCheckAndGivesProceedBackToItsButton)
{
    auto dm = Vehicle();
    TfrmPreRentalCheckNew form(true, QStringLiteral("V1"), dm.get());
    // Whether the bar offers the button (its place in the bar is shown).
    const auto shown = [&form](const char* AButton) {
        auto* button = form.findChild<QToolButton*>(QString::fromLatin1(AButton));
        for (QAction* item : form.ToolBar1->actions())
            if (button && form.ToolBar1->widgetForAction(item) == button)
                return item->isVisible();
        return false;
    };
    // On the manual check, the only page, neither is offered.
    EXPECT_FALSE(shown("btnDisplayManualCheck"));
    EXPECT_FALSE(shown("btnDisplayMobileJob"));
    EXPECT_TRUE(shown("btnOK"));
    // A second page whose own action took over the proceed button.
    auto* other = new QWidget(form.pcChecks);
    form.pcChecks->addTab(other, QStringLiteral("Other"));
    QAction elsewhere(QStringLiteral("Elsewhere"));
    // Puts the bar into a state the page change must undo: the proceed button is bound to a
    // foreign action, and on the next line the mobile job button is made visible.
    form.btnOK->setDefaultAction(&elsewhere);
    form.acDisplayMobileJob->setVisible(true);
    // Adding the tab does not leave the manual check; this call does and so sets off the
    // page-change handling. The three checks below are all made on its result.
    form.pcChecks->setCurrentWidget(other);
    EXPECT_TRUE(shown("btnDisplayManualCheck"));
    EXPECT_FALSE(shown("btnDisplayMobileJob"));
    EXPECT_EQ(form.btnOK->defaultAction(), form.acOK);
    // Proceed does nothing away from the manual check.
    Complete(form);
    form.acOK->trigger();
    EXPECT_EQ(form.ModalResult(), mrNone);
    EXPECT_EQ(Column("PR Condition"), QStringLiteral("<null>"));
    // The action brings the manual page back, after which the same proceed action saves. The
    // values typed while the other page was in front are still there.
    form.acDisplayManualCheck->trigger();
    EXPECT_EQ(form.pcChecks->currentWidget(), form.tsManualPreRentalCheck);
    form.acOK->trigger();
    EXPECT_EQ(form.ModalResult(), mrOk) << LastMessage().toStdString();
}

TEST_P(PreRentalCheckTest, PrintCheckSheetSavesLikeProceedThenRunsTheSheetOfTheVehicleAndBooking)
{
    // Notes each run as "report|parameter names|parameter values", so one string comparison covers
    // the name, the order and the contents.
    struct TReports : IServerReports
    {
        void RunServerReport(const QString& AName, const QStringList& ANames, const QStringList& AValues) override
        {
            Runs << AName + u'|' + ANames.join(u',') + u'|' + AValues.join(u',');
        }
        QStringList Runs;
    } reports;
    // Written as an upsert, since the configuration row may already be there; both backends know
    // this form of on conflict.
    Exec(QStringLiteral(
        "insert into configuration (configuration_name, configuration_value) values ('REPORT_INTERNAL_CHECK_SHEET', "
        "'checksheet.fr3') on conflict (configuration_name) do update set configuration_value = "
        "excluded.configuration_value"));
    {
        auto dm = Vehicle();
        TfrmPreRentalCheckNew form(true, QStringLiteral("V1"), dm.get());
        EXPECT_FALSE(form.acPrintCheckSheet->isEnabled()) << "no report client: nothing to print with";
    }
    // The registration lasts until the end of the test and hands out a pointer to reports. It is
    // declared after reports and therefore ends before it.
    const TRegistration registered = TUIManagerRegistry::Register<IServerReports>([&reports] { return &reports; });
    auto dm = Vehicle();
    TfrmPreRentalCheckNew form(true, QStringLiteral("V1"), dm.get());
    ASSERT_TRUE(form.acPrintCheckSheet->isEnabled());
    // Incomplete: nothing is saved or printed.
    form.acPrintCheckSheet->trigger();
    EXPECT_EQ(form.ModalResult(), mrNone);
    EXPECT_TRUE(reports.Runs.isEmpty());
    EXPECT_EQ(Column("PR Date"), QStringLiteral("<null>"));
    // The same window is used again after the refused attempt, so the single run expected below
    // also shows that the first trigger printed nothing.
    Complete(form);
    form.acPrintCheckSheet->trigger();
    EXPECT_EQ(form.ModalResult(), mrOk) << LastMessage().toStdString();
    EXPECT_EQ(Column("PR Condition"), QStringLiteral("Clean"));
    EXPECT_EQ(reports.Runs,
              QStringList{QStringLiteral("checksheet.fr3|RELATED_ITEM_ID,BOOK_VEHICLE_ID|DM24 ABC,V1")});
}

// --- the check-out road

class TScreens : public TBookingScreensStub
{
public:
    // Answers like a clerk who picks printing and putting on hire in one step. The print flag goes
    // back through the reference, apart from the returned choice.
    int ShowCheckOut(TCSBOOKING*, bool& APrintAgreement) override
    {
        APrintAgreement = true;
        return CheckOutPrintAndOnHire;
    }
    int ShowCheckOutValidation(TCSBOOKING*) override { return 0; }
};

// Answers the client questions without opening a window: the hirer is reported as unchanged and an
// additional driver as valid, while the selecting and editing calls return nothing chosen.
class TClients : public IBookingClients
{
public:
    QString SelectClient(const QString&) override { return {}; }
    bool EditClient(const QString&, const QString&, int, bool) override { return false; }
    QString NewPersonalClient(bool) override { return {}; }
    QString NewCompanyClient(bool) override { return {}; }
    QVariant GetClientSourceID(const QString&) override { return QStringLiteral("WEB"); }
    QVariant GetClientReferrerID(const QString&) override { return {}; }
    void ValidateHirerForCheckOut(const QString&, const QString&, bool& AChanged, bool, const QString&, int, int, bool,
                                  bool) override
    {
        AChanged = false;
    }
    bool ValidateAdditionalDriver(const QString&, const QString&, bool, int, bool, int) override { return true; }
    bool ShowAdditionalDriver(const QString&, const QString&, int) override { return false; }
    bool AssignAdditionalDrivers(const QString&, int, const QString&, bool) override { return false; }
    void RemoveAdditionalDriver(const QString&) override {}
};

// Like the two classes after it, this agrees to whatever it is asked, so tags, insurance questions
// and validation cannot hold up the check-out.
class TTags : public IBookingClientTags
{
public:
    bool CheckClientTagsForStage(const QString&, const QString&, int) override { return true; }
};

class TQuestions : public IBookingInsuranceQuestions
{
public:
    bool AllQuestionsAnswered(TDataSet*, bool, const QString&, const QString&) override { return true; }
    bool ShowQuestions(TDataSet*, bool, const QString&, const QString&, const QString&) override { return true; }
};

class TValidation : public IBookingValidationDialog
{
public:
    bool ShowBookingValidation(bool, TDataSet*, TDataSet*, const QString&, const QString&, const QString&) override
    {
        return true;
    }
};

// Records each print with the booking's status at that moment.
class TPrinter : public IdmReportRA
{
public:
    // Must be set before the first print, because calling an empty std::function throws.
    std::function<QString()> ReadState;
    QStringList Printed;
    bool PrintBookingDocuments(TCSBOOKING*, const TPrintRequest& ARequest) override
    {
        // The state is read during the call and not at the end of the test, so the entry tells
        // whether the status had already been stored when printing began.
        Printed << ARequest.BookingNo + u' ' + ReadState();
        return true;
    }
};

// The composition root's factory: the sheet here, nothing else.
class TSheetWindows : public IVehicleWindowFactory
{
public:
    // Other class names get nullptr. The arguments are looked up by key, and a missing key would
    // give false or an empty text. The factory keeps no hold on the window it creates.
    TForm* CreateVehicleWindow(const QString& AClassName, TdmVehicle* ADataModule, const QVariantMap& AArgs) override
    {
        if (AClassName != QLatin1String("TfrmPreRentalCheckNew"))
            return nullptr;
        return new TfrmPreRentalCheckNew(AArgs.value(QStringLiteral("PreRentalCheckOption")).toBool(),
                                         AArgs.value(QStringLiteral("BookVehicleID")).toString(), ADataModule);
    }
};

// Adds the services a check-out asks for. The registrations hand out pointers to members of this
// fixture, so they may not be used beyond its life.
class PreRentalCheckOutTest : public PreRentalCheckTest
{
protected:
    TRegistrationList m_registrations;

    void SetUp() override
    {
        PreRentalCheckTest::SetUp();
        // A skip in the base SetUp returns only from that function. Without this test the
        // statements below would go on without the database they need.
        if (IsSkipped())
            return;
        RegisterBookingManagerUnit(m_registrations);
        m_registrations.Add(TUIManagerRegistry::Register<IBookingScreens>([this] { return &m_screens; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingClients>([this] { return &m_clients; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingClientTags>([this] { return &m_tags; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingInsuranceQuestions>([this] { return &m_questions; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingValidationDialog>([this] { return &m_validation; }));
        m_registrations.Add(TUIManagerRegistry::Register<IdmReportRA>([this] { return &m_printer; }));
        m_registrations.Add(TUIManagerRegistry::Register<IBookingPayments>([this] { return &m_payments; }));
        m_registrations.Add(TUIManagerRegistry::Register<IVehicleWindowFactory>([this] { return &m_windows; }));
        // Puts every booked vehicle at the site the test's lookup cache is made for.
        Exec(QStringLiteral("update \"BookVehicle\" set \"ReturnSite\" = 'HQ', \"Current Site\" = 'HQ'"));
        // Declines the question about a changed VAT rate, agrees to any other that offers Yes and
        // confirms the rest with OK, so no message can stop the check-out halfway.
        m_presenter.OnMessage = [](const TMessageRequest& ARequest) {
            if (ARequest.Text.contains(QStringLiteral("The VAT rate has changed")))
                return mrNo;
            return ARequest.Buttons.Contains(mbYes) ? mrYes : mrOk;
        };
    }
    void TearDown() override
    {
        // The cache holds a pointer to the application's client, so it goes before the base
        // fixture takes the application down.
        m_cache.reset();
        // Cleared by hand because m_registrations is declared before the service members and would
        // be destroyed after the objects it points to.
        m_registrations.Clear();
        PreRentalCheckTest::TearDown();
    }

    TScreens m_screens;
    TClients m_clients;
    TTags m_tags;
    TQuestions m_questions;
    TValidation m_validation;
    TPrinter m_printer;
    TBookingPaymentsStub m_payments;
    TSheetWindows m_windows;
    std::unique_ptr<TLookupCache> m_cache;
};

TEST_P(PreRentalCheckOutTest, ACheckOutAtTheCounterGoesThroughTheSheetAndPutsTheBookingOnHireWithItsReadings)
{
    m_cache = std::make_unique<TLookupCache>(&m_app->Client(), QStringLiteral("HQ"));
    auto dm = Loaded();
    // The whole part counts days and the fraction is the time of day, so 10.0 / 24 is ten o'clock.
    const TDateTime now(60000 + 10.0 / 24);
    dm->Clock = [now] { return now; };
    // The vehicle module has a clock of its own and must be set as well, or the sheet's stamps
    // would not agree with those of the booking.
    dm->Vehicle()->Clock = [now] { return now; };
    dm->FetchNextRANumber = [](const QString&) { return QStringLiteral("RA-100"); };
    m_printer.ReadState = [this] {
        return Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'"));
    };
    QStringList sheets;
    // Plays the clerk for each form shown during the check-out. Forms other than the sheet are
    // cancelled; the sheet has its opening values noted before they are overtyped, then goes
    // through proceed, and its own result is handed back.
    m_presenter.OnForm = [&](TForm& AForm) {
        auto* sheet = dynamic_cast<TfrmPreRentalCheckNew*>(&AForm);
        if (!sheet)
            return mrCancel;
        sheets << Cell(*sheet, "Miles").toString() + u'/' + Cell(*sheet, "FUEL_LEVEL").toString();
        Type(*sheet, "Miles", 12345);
        Type(*sheet, "CONDITION", QStringLiteral("Clean"));
        Type(*sheet, "FUEL_LEVEL", QStringLiteral("3/4"));
        sheet->acOK->trigger();
        return sheet->ModalResult();
    };
    try {
        // An exception is turned into a failure with its message, which also ends the test before
        // the checks below run on half-finished data.
        dm->CheckOutBooking();
    } catch (const Exception& e) {
        FAIL() << e.Message().toStdString();
    }
    // The sheet opened on the vehicle's last readings (odometer and fuel of its statistics).
    EXPECT_EQ(sheets, QStringList{QStringLiteral("12000/Full")});
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("ON HIRE"));
    // One print only, and by then the database already said ON HIRE: the booking is stored before
    // its documents are printed.
    EXPECT_EQ(m_printer.Printed, QStringList{QStringLiteral("B1 ON HIRE")});
    // The slash inside "3/4" belongs to the fuel level. The status ends as ON HIRE and not as the
    // READY which saving the sheet by itself leaves behind.
    EXPECT_EQ(Stats("\"Miles to Date\"") + u'/' + Stats("current_fuel_level") + u'/' + Stats("\"Status\""),
              QStringLiteral("12345/3/4/ON HIRE"));
    // The readings typed on the sheet must also reach the booking's own vehicle row, V1, where
    // they stay with this hire.
    EXPECT_EQ(Value(QStringLiteral("select \"PR Current Mileage\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")) + u'/'
                  + Value(QStringLiteral("select \"PR Fuel Level\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")) + u'/'
                  + Value(QStringLiteral("select \"PR Condition\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
              QStringLiteral("12345/3/4/Clean"));
}

INSTANTIATE_TEST_SUITE_P(Backends, PreRentalCheckTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);
// The derived fixture is a suite of its own and inherits no instantiation from the first. Without
// this line its test would not run on either backend.
INSTANTIATE_TEST_SUITE_P(Backends, PreRentalCheckOutTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
