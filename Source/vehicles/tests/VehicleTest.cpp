/*
 * Runs the vehicle data module against an in-process server and checks what it stores, which
 * messages it shows and which windows it opens. A fixture replaces dialogs, vehicle windows, the
 * vehicle UI manager and the booking service with recording doubles and supplies a clock the tests
 * can move. A typical test prepares rows with SQL, creates a fresh module, loads a vehicle, calls
 * one operation, then compares server rows, loaded fields and recorded messages with literal text.
 * The database and the doubles keep their state within a test, so tables of cases must reset rows,
 * messages and forms before each pass.
 */
#include "ClientServerTest.h"
#include "TestDatabases.h"
#include "VehicleTestDoubles.h"

#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "ClientCommon/uWEXHttp.h"
#include "Common/qmClasses.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/booking/uBooking.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "Source/vehicles/IVehicleLookupCore.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "Source/vehicles/uVehicle.h"
#include "Source/vehicles/uVehicleFleetHistory.h"
#include "Source/vehicles/uVehicleStats.h"
#include "ui/Dialogs.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/IniFiles.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ctime>

// Lets gtest print a QString as readable text in failure messages. It stands outside the unnamed
// namespace because gtest finds PrintTo through the namespace of the argument's type, and a
// function inside the unnamed one would not be found that way.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// Turns a date-time into its day count with four decimals, so stored and expected values can be
// compared as text. One step is 0.0001 day, about 8.6 seconds, fine enough to tell minutes apart.
// For example, 1 June 2025 10:00 becomes 45809.4167.
QString Serial(TDateTime AValue)
{
    return QString::number(AValue.Value(), 'f', 4);
}

// A logged-on in-process server on SQLite, the program's setting groups, the booking manager
// and doubles of the later windows; the clock is driven.
class VehicleTest : public ClientServerTest
{
protected:
    bool Hosted() const override { return true; }
    bool UsesSettingGroups() const override { return true; }
    const QMetaObject* ApplicationClass() const override
    {
        return TTestApplication::Class(VehicleTestApplication);
    }
    // Owns the registrations of the doubles. The factories added in SetUp capture this fixture, so
    // TearDown clears the list while the fixture still exists.
    TRegistrationList m_registrations;

    void SetUp() override
    {
        // The base has to run first, because the registrations and SQL below need its server and
        // application. A skip inside the base only leaves the base function, hence the separate
        // check after it; gtest still calls TearDown then, which copes with an empty list and a
        // null scope.
        ClientServerTest::SetUp();
        if (IsSkipped())
            return;
        RegisterBookingManagerUnit(m_registrations);
        // The factories hand out addresses of fixture members, so no ownership passes to the
        // registry. What a test configures on m_ui or m_booking is therefore seen by the code
        // under test, and what that code records there can be read back.
        m_registrations.Add(TUIManagerRegistry::Register<IVehicleWindowFactory>([this] { return &m_windows; }));
        m_registrations.Add(TUIManagerRegistry::Register<IVehicleUIManager>([this] { return &m_ui; }));
        m_registrations.Add(TUIManagerRegistry::Register<ICSBooking>([this] { return &m_booking; }));
        m_presenterScope = std::make_unique<TDialogPresenterScope>(m_presenter);
        // Forms are answered by object name. A form without an entry in FormAnswers gets mrCancel,
        // so a test that expects a window to be accepted must script it beforehand.
        m_presenter.OnForm = [this](TForm& AForm) {
            const auto found = FormAnswers.find(AForm.objectName());
            return found == FormAnswers.end() ? mrCancel : found->second(AForm);
        };
        // MessageAnswer is read at the moment a message is shown, so a test may change it between
        // two calls and the next question gets the new answer.
        m_presenter.OnMessage = [this](const TMessageRequest&) { return MessageAnswer; };
        // A fixed start, Sunday 1 June 2025 at 10:00. The expected dates and periods in the tests
        // are derived from it, so changing it shifts many of them.
        m_now = EncodeDateTime(2025, 6, 1, 10, 0, 0, 0);
    }

    void TearDown() override
    {
        // The order is the reverse of SetUp: first the dialog scope, then the registered doubles,
        // last the server underneath them.
        m_presenterScope.reset();
        m_registrations.Clear();
        ClientServerTest::TearDown();
    }

    // Builds a module that is not yet loaded. The status permission is off unless asked for, which
    // matters to SaveVehicle: without it a changed status in the loaded row is not stored.
    std::unique_ptr<TdmVehicle> NewModule(bool AAllowStatusUpdate = false)
    {
        auto dm = std::make_unique<TdmVehicle>(nullptr, AAllowStatusUpdate);
        // The clock is a callback and not a copied value, so moving m_now later also moves the
        // time of modules that already exist. The module refers to the fixture and must not
        // outlive it.
        dm->Clock = [this] { return m_now; };
        return dm;
    }

    void Exec(const QString& ASql) { m_app->Exec(ASql); }

    // The rows as "a|b;c|d", date-times as day serials.
    QString Rows(const QString& ASql)
    {
        // Only date-time fields that hold a value go through Serial. A null date takes the text
        // path and comes out empty, which is why expected rows can show a missing date as nothing
        // between two bars.
        return m_app->Rows(ASql, [](TField* AField) {
            return AField->DataType() == ftDateTime && !AField->IsNull() ? Serial(AField->AsDateTime())
                                                                         : AField->AsString();
        });
    }

    // Lists the availability periods of one resource. Periods opened at the same moment share
    // START_DT, so the type key is the second sort column; without it the order of a new vehicle's
    // three periods would be left to the database.
    QString Periods(const QString& AResource)
    {
        return Rows(
            QStringLiteral("select RESOURCE_AVAILABILITY_TYPE_PKEY, START_DT, END_DT, RESOURCE_REF, CONTEXT2, NOTES "
                           "from RESOURCE_AVAILABILITY where RESOURCE_PKEY = '%1' order by START_DT, "
                           "RESOURCE_AVAILABILITY_TYPE_PKEY")
                .arg(AResource));
    }

    // Returns the types of the periods that end after the given moment. The comparison is strict,
    // so a period ended at exactly that moment is not listed, and an empty result means that
    // nothing is open any more.
    QString OpenPeriodTypes(const QString& AResource, TDateTime AMoment)
    {
        return Rows(QStringLiteral(
                        "select RESOURCE_AVAILABILITY_TYPE_PKEY from RESOURCE_AVAILABILITY where RESOURCE_PKEY = '%1' "
                        "and END_DT > %2 order by RESOURCE_AVAILABILITY_TYPE_PKEY")
                        .arg(AResource, Serial(AMoment)));
    }

    // Joins the texts of the messages shown so far, in order, with a bar between them. The list
    // grows for the whole test, so a loop over cases has to clear it before each pass. Comparing
    // the joined text also proves that no further message appeared.
    QString Messages()
    {
        QStringList texts;
        for (const TMessageRequest& m : m_presenter.Messages)
            texts.append(m.Text);
        return texts.join(u'|');
    }

    // A vehicle of the seed, at the signed-in site, with a fresh statistics row.
    void ResetDemo1(const QString& AStatus = QStringLiteral("AVAILABLE"))
    {
        // Resets three columns of the statistics row and nothing else. Mileage, fuel level, the
        // vehicle's own row, its bookings and its periods keep what earlier steps left there, so
        // tests that change those restore them separately.
        Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = '%1', VOR = 0, \"Possible Extension\" = 0 where "
                            "\"Registration No\" = 'DM24 ABC'")
                 .arg(AStatus));
    }

    // Stands in for the user: it answers forms and messages through the two callbacks and records
    // both for the assertions.
    TScriptedDialogPresenter m_presenter;
    // Declared after the presenter it refers to. Should TearDown not have released it, reverse
    // destruction still ends the scope before the presenter goes.
    std::unique_ptr<TDialogPresenterScope> m_presenterScope;
    TTestVehicleWindows m_windows;
    TTestVehicleUIManager m_ui;
    TTestCSBooking m_booking;
    // Scripted answers by form object name. An entry is a function, so it can also act on the
    // module the way a user of the window would before it returns the result.
    std::map<QString, std::function<TModalResult(TForm&)>> FormAnswers;
    // The answer to every message box. With the default mrOk the confirmation before a defleet
    // counts as accepted; tests of Yes and No questions set their own value.
    TModalResult MessageAnswer = mrOk;
    TDateTime m_now;
};

// Follows a new vehicle from its defaults through the first save, a save without changes and a
// save with one change. The revision column serves as the witness of whether an update reached the
// server.
TEST_F(VehicleTest, ANewVehicleIsSavedWithItsThreeFirstPeriodsAndLaterSavesSendOnlyChanges)
{
    auto dm = NewModule();
    // An empty registration starts a new vehicle. The defaults checked next come from the
    // signed-in site and the driven clock; the entry date keeps only the day, without the 10:00.
    dm->LoadVehicle(QString());
    TDataSet* vehicle = dm->qVehicleDets();
    EXPECT_EQ(vehicle->FieldByName(QStringLiteral("Current Site"))->AsString(), QStringLiteral("HQ"));
    EXPECT_EQ(Serial(vehicle->FieldByName(QStringLiteral("Entry Date"))->AsDateTime()), Serial(m_now.DatePart()));
    EXPECT_EQ(dm->qVehicleStats()->FieldByName(QStringLiteral("Status"))->AsString(), QStringLiteral("AVAILABLE"));
    // The fields can be assigned without Edit because the row of a new vehicle is still being
    // edited. After the first save this no longer holds, and the later change to the model goes
    // through Edit and Post.
    vehicle->FieldByName(QStringLiteral("Registration No"))->SetAsString(QStringLiteral("AB12CDE"));
    // Moves the entry date away from the clock's day. The first periods are later expected to
    // start on 14 March, which shows that they follow this field and not the current time.
    vehicle->FieldByName(QStringLiteral("Entry Date"))->SetAsDateTime(EncodeDate(2025, 3, 14));
    vehicle->FieldByName(QStringLiteral("Make"))->SetAsString(QStringLiteral("Corvan"));
    // The stock code exists before the save and is the key for all queries below. The assertion
    // stops the test early if it is missing, since the later comparisons would then look at the
    // wrong rows.
    const QString stockCode = vehicle->FieldByName(QStringLiteral("Vehicle Stock Code"))->AsString();
    ASSERT_TRUE(stockCode.startsWith(u'#'));
    ASSERT_TRUE(dm->SaveVehicle(true));

    // CURRENT_REG_NO was not set by the test; the save fills it from the registration.
    EXPECT_EQ(Rows(QStringLiteral("select \"Registration No\", CURRENT_REG_NO, \"Current Site\" from \"Vehicle\" where "
                                  "\"Vehicle Stock Code\" = '%1'")
                       .arg(stockCode)),
              QStringLiteral("AB12CDE|AB12CDE|HQ"));
    // One save stores both rows: the statistics row appears together with the vehicle, with zero
    // miles and no VOR flag.
    EXPECT_EQ(
        Rows(QStringLiteral(
            "select \"Status\", \"Miles to Date\", VOR from \"Vehicle Stats\" where \"Registration No\" = 'AB12CDE'")),
        QStringLiteral("AVAILABLE|0|0"));
    // The first periods start at 08:00 on the entry date, here 45730.3333. All three share that
    // start and the same far-off end, so they come back sorted by type key.
    const QString start = Serial(EncodeDateTime(2025, 3, 14, 8, 0, 0, 0));
    EXPECT_EQ(Periods(stockCode), QStringLiteral("CHANGE_CURRENT_REG_NO|%1|2958465.0000|||Initial Reg No : AB12CDE. ;"
                                                 "FLEET|%1|2958465.0000|AB12CDE||;SITE|%1|2958465.0000|AB12CDE|HQ|")
                                      .arg(start));

    const QString revisionSql =
        QStringLiteral("select REVISION from \"Vehicle\" where \"Vehicle Stock Code\" = '%1'").arg(stockCode);
    // The length check makes sure there is a real revision to compare. Two empty results would
    // also be equal and would make the next comparison meaningless.
    const QString revision = Rows(revisionSql);
    EXPECT_EQ(revision.size(), 36);
    // With nothing changed the save returns false and the revision stays the same, so no update of
    // the vehicle was sent.
    EXPECT_FALSE(dm->SaveVehicle(false));
    EXPECT_EQ(Rows(revisionSql), revision);
    vehicle->Edit();
    vehicle->FieldByName(QStringLiteral("Model"))->SetAsString(QStringLiteral("Hatch 1.2"));
    vehicle->Post();
    EXPECT_TRUE(dm->SaveVehicle(false));
    EXPECT_NE(Rows(revisionSql), revision);
    // Two separators mean three rows: the later save opened no further periods.
    EXPECT_EQ(Periods(stockCode).count(u';'), 2);
}

// Checks that a failed first save leaves nothing half done: no periods on the server, and the
// entered data still pending in the module.
TEST_F(VehicleTest, ARefusedSaveOpensNoPeriodAndKeepsTheChanges)
{
    auto dm = NewModule();
    dm->LoadVehicle(QString());
    // Another vehicle shows this plate and its statistics row exists already: the transaction
    // is refused at the first of them, the vehicle's own row.
    dm->qVehicleDets()->FieldByName(QStringLiteral("Registration No"))->SetAsString(QStringLiteral("DM24 ABC"));
    // Taken before the save because the period query below needs the key even though the vehicle
    // is not stored.
    const QString stockCode = dm->GetVehicleStockCode();
    // FAIL stands directly after the call, so a save that goes through by mistake is reported
    // instead of the test passing without having entered the handler.
    try {
        dm->SaveVehicle(true);
        FAIL() << "saved";
    } catch (const EQVException& e) {
        // What callers know the failure by, then the rule in words.
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Failed To Resolve Transaction\nThe field \"CURRENT_REG_NO\" of \"Vehicle\" "
                                 "must be unique: another record already has this value."));
    }
    EXPECT_EQ(Periods(stockCode), QString());
    // The pending changes survive the exception, so the user can correct the registration and save
    // again.
    EXPECT_TRUE(dm->qVehicleDets()->HasChanges());
}

// Runs the same edit through a module without and one with the status permission. VOR is changed
// alongside, to show that the rest of the statistics row is stored either way.
TEST_F(VehicleTest, TheStatusIsWrittenOnlyByAModuleThatAllowsIt)
{
    for (const bool allow : {false, true}) {
        ResetDemo1();
        auto dm = NewModule(allow);
        dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
        TDataSet* stats = dm->qVehicleStats();
        EXPECT_EQ(stats->FieldByName(QStringLiteral("Status"))->ReadOnly(), !allow);
        // This helper writes past the read-only flag, so the loaded row shows ON HIRE in both
        // passes. What keeps the status off the server in the first pass is therefore the save,
        // not just the locked field. The row stays in edit afterwards, which the VOR assignment
        // and Post rely on.
        TQuorvelDataLayer::SetReadOnlyFieldValue(stats, QStringLiteral("Status"), QStringLiteral("ON HIRE"), false);
        stats->FieldByName(QStringLiteral("VOR"))->SetAsInteger(-1);
        stats->Post();
        EXPECT_TRUE(dm->SaveVehicle(false));
        // Without permission the expected row is AVAILABLE with VOR -1, with permission ON HIRE
        // with VOR -1. Both passes start from AVAILABLE and VOR 0 through ResetDemo1.
        EXPECT_EQ(Rows(QStringLiteral(
                      "select \"Status\", VOR from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'")),
                  allow ? QStringLiteral("ON HIRE|-1") : QStringLiteral("AVAILABLE|-1"))
            << allow;
    }
}

// Covers the reuse of a loaded vehicle, the forced reload, and the results for an empty and an
// unknown registration.
TEST_F(VehicleTest, ALoadedVehicleIsNotFetchedAgainUnlessForced)
{
    // The registration is stored with blanks around it while the current one has none. This allows
    // a test of whether both spellings count as the vehicle already loaded.
    Exec(
        QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO, "
                       "\"Model\") values ('BL1', ' BL1 ', 'BL1', 'First')"));
    Exec(QStringLiteral(
        "insert into \"Vehicle Stats\" (\"Registration No\", \"Status\") values (' BL1 ', 'AVAILABLE')"));
    auto dm = NewModule();
    dm->GetVehicleRecs(QStringLiteral(" BL1 "));
    // The model is changed behind the module's back. From here on, First means the loaded row was
    // reused and Second means it was fetched again.
    Exec(QStringLiteral("update \"Vehicle\" set \"Model\" = 'Second' where \"Vehicle Stock Code\" = 'BL1'"));
    // The spelling without blanks matches the loaded vehicle, so no fetch happens and the module
    // still shows the old model.
    dm->GetVehicleRecs(QStringLiteral("BL1"));
    EXPECT_EQ(dm->qVehicleDets()->FieldByName(QStringLiteral("Model"))->AsString(), QStringLiteral("First"));
    // The force flag overrides that match, and the new model arrives. Code that needs to see
    // changes made elsewhere has to pass it.
    dm->GetVehicleRecs(QStringLiteral(" BL1 "), true);
    EXPECT_EQ(dm->qVehicleDets()->FieldByName(QStringLiteral("Model"))->AsString(), QStringLiteral("Second"));
    try {
        // An empty registration is a caller's error here and raises an assertion exception, unlike
        // in LoadVehicle, where it starts a new vehicle.
        dm->GetVehicleRecs(QString());
        FAIL() << "loaded";
    } catch (const EAssertionFailed& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("GetVehicleRecs : pRegNo is empty"));
    }
    // An unknown registration leaves both datasets open and empty.
    dm->GetVehicleRecs(QStringLiteral("NO SUCH"));
    EXPECT_TRUE(dm->qVehicleDets()->Active() && dm->qVehicleDets()->IsEmpty());
    EXPECT_TRUE(dm->qVehicleStats()->Active() && dm->qVehicleStats()->IsEmpty());
    EXPECT_TRUE(dm->DoesVehicleExist(QStringLiteral("DM24 ABC")));
    EXPECT_FALSE(dm->DoesVehicleExist(QStringLiteral("NO SUCH")));
}

// Exercises the list-based business objects: how they build their WHERE clause, what they read
// from the seed, and the direct statements for status and check-in.
TEST_F(VehicleTest, BusinessObjectsLoadByStockCodeWithQuotesKeptInsideTheirLiteral)
{
    // In SQL the doubled quote stands for a single one, so the stored key is Q'1. The list below
    // passes that key unescaped, and the object has to double the quote itself.
    Exec(
        QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\") values ('Q''1', 'QQ1')"));
    // NewVehicle hands over ownership, hence the smart pointer; the manager itself is a shared
    // instance and is not deleted.
    std::unique_ptr<TVehicle> vehicles(TVehicleManager::GetInstance()->NewVehicle());
    vehicles->LoadDetailedVehicles({QStringLiteral("Q'1"), QStringLiteral("DEMO1")}, true);
    int rows = 0;
    for (vehicles->First(); !vehicles->Eof(); vehicles->Next())
        ++rows;
    // Both vehicles come back, so the key with the quote was matched as data and did not break the
    // statement.
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(qobject_cast<TMWClientQuery*>(vehicles->GetDataset())
                    ->SQL()
                    .endsWith(QStringLiteral("WHERE (\"Vehicle Stock Code\" IN ('Q''1','DEMO1'))")));
    // An empty list leaves the WHERE clause out altogether and does not produce an empty IN list.
    // A caller passing no keys thus addresses all vehicles, not none.
    vehicles->LoadDetailedVehicles({}, false);
    EXPECT_FALSE(qobject_cast<TMWClientQuery*>(vehicles->GetDataset())->SQL().contains(QStringLiteral("WHERE")));

    vehicles->LoadVehicleByRegistrationID(QStringLiteral("DM24 XYZ"));
    EXPECT_EQ(vehicles->GetCurrentSite(), QStringLiteral("NTH"));
    EXPECT_EQ(vehicles->GetCurrentRegNo(), QStringLiteral("DM24 XYZ"));

    std::unique_ptr<TVehicleStats> stats(TVehicleStatsManager::GetInstance()->NewVehicleStats());
    stats->LoadDetailedVehicles(QStringLiteral("DEMO2"), true);
    EXPECT_EQ(stats->GetFieldAsInteger(QStringLiteral("Miles to Date")), 30500);

    std::unique_ptr<TVehicleForSale> forSale(TVehicleManager::GetInstance()->NewVehicleForSale());
    // The vehicle has no sale record, so the set is empty and a row must be appended before a
    // field can be assigned. The 30-character key is then rejected at the assignment, before any
    // save.
    forSale->LoadByVehicleID(QStringLiteral("DEMO1"));
    EXPECT_TRUE(forSale->IsEmpty());
    forSale->Append();
    EXPECT_THROW(forSale->SetVehicleForSaleID(QString(30, u'a')), Exception);
    // Starts with a text no state produces, so a call that failed to write its result would be
    // noticed. State 7 shows that a value beyond the listed ones is also reported as SOLD.
    QString text = QStringLiteral("unchanged");
    for (const auto& [state, expected] :
         {std::pair{0, "ON FLEET"}, std::pair{1, "FOR SALE"}, std::pair{2, "SOLD"}, std::pair{7, "SOLD"}}) {
        TVehicleManager::GetSaleStateText(state, text);
        EXPECT_EQ(text, QString::fromLatin1(expected)) << state;
    }

    // Status and check-in statements reach the server.
    TVehicleStatsManager::GetInstance()->SetVehicleStatus(QStringLiteral("DM24 ABC"), QStringLiteral("VOR'S"));
    EXPECT_EQ(Rows(QStringLiteral("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'")),
              QStringLiteral("VOR'S"));
    // The check-in stores the new mileage and the fuel level in one call and reports success by
    // its result. The status was written by the statement before it and is not looked at again.
    EXPECT_TRUE(TVehicleStatsManager::GetInstance()->CheckInVehicle(QStringLiteral("DM24 ABC"), QString(),
                                                                    QStringLiteral("3/8"), 13000));
    EXPECT_EQ(Rows(QStringLiteral("select \"Miles to Date\", current_fuel_level from \"Vehicle Stats\" where "
                                  "\"Registration No\" = 'DM24 ABC'")),
              QStringLiteral("13000|3/8"));
}

// Goes through the reasons for refusing a defleet and checks after each that status and periods
// are untouched. The expected messages also fix the order of the checks.
TEST_F(VehicleTest, DefleetIsRefusedWhileTheVehicleIsOutTrackedOrBooked)
{
    const QString future = QStringLiteral("'12/31/2099'");
    // The setup field is an optional statement that creates the obstacle; an empty one means that
    // the status alone is the reason.
    struct Case
    {
        const char* name;
        QString status;
        QString setup;
        QString message;
    };
    const QString outstanding = QStringLiteral(
        "A vehicle can not be defleeted if outstanding Bookings and/or \r\nRentals exist.To defleet this vehicle you "
        "must first \r\n"
        "reallocate existing booking(s) to other vehicles and process any \r\noutstanding rentals! Tip A list of all "
        "relevant "
        "bookings can be \r\nrequested via ''Bookings'' on the front screen.");
    const QString confirm = QStringLiteral("Are you sure you want to defleet this vehicle");
    // The first three cases expect a single message, so hire status and tracker are checked before
    // the user is asked anything. The booking case expects the confirmation first and the refusal
    // second: outstanding bookings are looked at only after the user has agreed.
    const QList<Case> cases = {
        {"checking out", QStringLiteral("CHECKING OUT"), QString(),
         QStringLiteral("Cannot defleet an on hire vehicle")},
        {"on hire", QStringLiteral("ON HIRE"), QString(), QStringLiteral("Cannot defleet an on hire vehicle")},
        {"tracker", QStringLiteral("AVAILABLE"),
         QStringLiteral("update \"Vehicle\" set TRACKER_FITTED = -1 where \"Vehicle Stock Code\" = 'DEMO1'"),
         QStringLiteral(
             "This Vehicle has a tracker fitted.  The tracker must be removed before the vehicle can be defleeted.")},
        {"confirmed booking", QStringLiteral("AVAILABLE"),
         QStringLiteral(
             "insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", \"Status\", \"ReturnDate\") "
             "values ('bv-x', 'B9', 'DM24 ABC', 'BOOKING', %1)")
             .arg(future),
         confirm + u'|' + outstanding},
    };
    for (const Case& c : cases) {
        ResetDemo1(c.status);
        // The tracker flag and the bookings lie outside the row ResetDemo1 restores. Left over
        // from one case they would decide the next, for instance a fitted tracker would hide the
        // booking refusal.
        Exec(QStringLiteral("update \"Vehicle\" set TRACKER_FITTED = 0 where \"Vehicle Stock Code\" = 'DEMO1'"));
        Exec(QStringLiteral("delete from \"BookVehicle\""));
        if (!c.setup.isEmpty())
            Exec(c.setup);
        m_presenter.Messages.clear();
        // A new module for each case reads the vehicle afresh. A kept one would still hold the
        // status of the previous case, because a loaded vehicle is not fetched again.
        auto dm = NewModule();
        dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
        dm->DefleetRefleetVehicle();
        EXPECT_EQ(Messages(), c.message) << c.name;
        EXPECT_EQ(
            Rows(QStringLiteral("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'")),
            c.status)
            << c.name;
        // All three periods of the seed vehicle are still open, so a refusal happens before any
        // period is ended.
        EXPECT_EQ(OpenPeriodTypes(QStringLiteral("DEMO1"), m_now), QStringLiteral("CHANGE_CURRENT_REG_NO;FLEET;SITE"))
            << c.name;
    }
}

// Takes one vehicle off the fleet and back on, checking status, exit fields and periods at both
// points. The same call does both, depending on where the vehicle stands.
TEST_F(VehicleTest, DefleetEndsEveryPeriodAndRefleetOpensFleetAndSiteAgain)
{
    // An enquiry and a checked-in booking have a return date far in the future but do not hold the
    // vehicle, so the defleet must go through in spite of them. The placeholder is replaced
    // wherever it appears, giving keys such as bv-ENQUIRY.
    for (const char* harmless : {"ENQUIRY", "CHECKED IN"})
        Exec(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", \"Status\", "
                            "\"ReturnDate\") "
                            "values ('bv-%1', 'B-%1', 'DM24 ABC', '%1', '12/31/2099')")
                 .arg(QString::fromLatin1(harmless)));
    auto dm = NewModule();
    dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
    dm->DefleetRefleetVehicle();
    EXPECT_EQ(Rows(QStringLiteral("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'")),
              QStringLiteral("OFF_FLEET"));
    EXPECT_TRUE(dm->IsOffFleet());
    // The exit date is stored with its time of day, here 45809.4167, and the exit mileage is
    // filled in without the caller supplying it.
    EXPECT_EQ(Rows(QStringLiteral("select \"Actual Exit Date\", \"Actual Exit Mileage\" from \"Vehicle\" where "
                                  "\"Vehicle Stock Code\" = 'DEMO1'")),
              Serial(m_now) + QStringLiteral("|12000"));
    // The periods were ended, not merely the fleet one, so nothing ends after the current moment.
    EXPECT_EQ(OpenPeriodTypes(QStringLiteral("DEMO1"), m_now), QString());
    // The loaded row agrees with the server: a later save is accepted.
    dm->SetPossibleExtension(QStringLiteral("DM24 ABC"), true);
    EXPECT_TRUE(dm->SaveVehicle(false));

    // Rival membership needs a vehicle on fleet.
    m_presenter.Messages.clear();
    // Only the message about refleeting is expected. The list was cleared just before because it
    // still held the defleet confirmation.
    dm->ToggleRivalFleet();
    EXPECT_EQ(Messages(), QStringLiteral("This vehicle must be refleeted first"));

    // TDateTime counts in days, so this moves the clock to the same time tomorrow. The periods
    // opened by the refleet then have a start of their own and can be told from the ended ones.
    m_now = m_now + 1.0;
    dm->DefleetRefleetVehicle();
    EXPECT_EQ(Rows(QStringLiteral("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'")),
              QStringLiteral("AVAILABLE"));
    // Both exit fields are null again, leaving just the separator. Stale values here would make a
    // vehicle on fleet look as if it had left.
    EXPECT_EQ(Rows(QStringLiteral("select \"Actual Exit Date\", \"Actual Exit Mileage\" from \"Vehicle\" where "
                                  "\"Vehicle Stock Code\" = 'DEMO1'")),
              QStringLiteral("|"));
    // The literal is rounded to four decimals while the stored start has full precision, so an
    // exact match could fail. The tolerance of 0.0001 day covers the rounding error of at most
    // 0.00005. Only two rows match: the registration period is not opened again.
    EXPECT_EQ(Rows(QStringLiteral("select RESOURCE_AVAILABILITY_TYPE_PKEY, CONTEXT2 from RESOURCE_AVAILABILITY where "
                                  "RESOURCE_PKEY = 'DEMO1' "
                                  "and abs(START_DT - %1) < 0.0001 order by 1")
                       .arg(Serial(m_now))),
              QStringLiteral("FLEET|;SITE|HQ"));
}

using VehicleBackendTest = ClientServerBackendTest<VehicleTest>;

// Bookings carry their return day and time apart; late in the day the ones due back later today still block.
TEST_P(VehicleBackendTest, DefleetIsBlockedByEveryBookingDueBackAfterNow)
{
    // At 23:55 four minutes remain for a booking due at 23:59, while one due at 10:00 the same day
    // is already past. A comparison by day alone could not separate the two.
    m_now = EncodeDateTime(2025, 6, 1, 23, 55, 0, 0);
    const TDateTime today = EncodeDate(2025, 6, 1);
    // The return time is a QVariant because a booking may have none; an invalid one is bound as
    // null.
    struct Case
    {
        const char* name;
        const char* status;
        TDateTime returnDate;
        QVariant returnTime;
        bool blocks;
    };
    // Day and time have to be compared together. Yesterday 23:59 has a later clock time than 23:55
    // yet is past; tomorrow 08:00 has an earlier one yet lies ahead. A booking for today without a
    // time still blocks, since it cannot be known to be over. The last two rows show that the
    // booking's status matters as well.
    const QList<Case> cases = {
        {"due back earlier today", "BOOKING", today, QStringLiteral("10:00"), false},
        {"due back yesterday", "BOOKING", today - 1.0, QStringLiteral("23:59"), false},
        {"due back at 23:59 today", "BOOKING", today, QStringLiteral("23:59"), true},
        {"due back tomorrow morning", "ON HIRE", today + 1.0, QStringLiteral("08:00"), true},
        {"due back today, no time", "BOOKING", today, QVariant(), true},
        {"an enquiry later today", "ENQUIRY", today, QStringLiteral("23:59"), false},
        {"checked in, due later today", "CHECKED IN", today, QStringLiteral("23:59"), false},
    };
    const QString confirm = QStringLiteral("Are you sure you want to defleet this vehicle");
    for (const Case& c : cases) {
        ResetDemo1();
        // A case that does not block leaves the vehicle off fleet with both exit fields filled.
        // Unless these and the status are put back, the next call would find a vehicle that has
        // already left.
        Sql(
            QStringLiteral("update \"Vehicle\" set \"Actual Exit Date\" = null, \"Actual Exit Mileage\" = null where "
                           "\"Vehicle Stock Code\" = 'DEMO1'"));
        Sql(QStringLiteral("delete from \"BookVehicle\""));
        // The values are bound as parameters, so the driver of the backend formats the date and
        // the null time, and no date literal in the SQL has to suit both databases.
        Sql(QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", \"Status\", "
                           "\"ReturnDate\", "
                           "\"ReturnTime\") values ('bv-t', 'B-T', 'DM24 ABC', ?, ?, ?)"),
            {QString::fromLatin1(c.status), QVariant::fromValue(c.returnDate), c.returnTime});
        m_presenter.Messages.clear();
        auto dm = NewModule();
        dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
        // Asked before the defleet, because a successful defleet changes the vehicle's state.
        EXPECT_EQ(dm->HasOutstandingBookings(QStringLiteral("DM24 ABC")), c.blocks) << c.name;
        dm->DefleetRefleetVehicle();
        // The confirmation appears in every case; the warning follows only where a booking blocks.
        // Its text is taken from the module, so this test checks when it is shown, not how it is
        // worded.
        EXPECT_EQ(Messages(), c.blocks ? confirm + u'|' + dm->OutstandingBookingsWarning() : confirm) << c.name;
        EXPECT_EQ(
            Rows(QStringLiteral("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'")),
            QString::fromLatin1(c.blocks ? "AVAILABLE" : "OFF_FLEET"))
            << c.name;
    }
}

// The combined comparison of day and time depends on how each database stores and compares dates,
// so the cases run on SQLite and on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Backends, VehicleBackendTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

// Checks that an on-hire vehicle is reset only after a Yes, and that an off-fleet vehicle or one
// at another site is refused whatever the user would answer.
TEST_F(VehicleTest, ResetToAvailableAsksAndRefusesAsTheVehicleStands)
{
    struct Case
    {
        QString status;
        QString site;
        TModalResult answer;
        QString messages;
        QString stored;
    };
    const QString onHire = QStringLiteral(
        "This Vehicle is currently marked as On Hire, are you sure you want to change it's Status to Availalble");
    // The first two rows differ only in the answer. The last two already have Yes as the answer
    // and still keep their status, because these refusals are statements and not questions.
    const QList<Case> cases = {
        {QStringLiteral("ON HIRE"), QStringLiteral("HQ"), mrNo, onHire, QStringLiteral("ON HIRE")},
        {QStringLiteral("ON HIRE"), QStringLiteral("HQ"), mrYes, onHire, QStringLiteral("AVAILABLE")},
        {QStringLiteral("OFF_FLEET"), QStringLiteral("HQ"), mrYes, QStringLiteral("Please refleet the vehicle first"),
         QStringLiteral("OFF_FLEET")},
        {QStringLiteral("RETURNED"), QStringLiteral("NTH"), mrYes,
         QStringLiteral("This function can only be used if the vehicle is at this site"), QStringLiteral("RETURNED")},
    };
    for (const Case& c : cases) {
        ResetDemo1(c.status);
        // The site belongs to the vehicle's own row, which ResetDemo1 leaves alone, so each case
        // writes it. The signed-in site is HQ, which makes NTH the foreign one.
        Exec(QStringLiteral("update \"Vehicle\" set \"Current Site\" = '%1' where \"Vehicle Stock Code\" = 'DEMO1'")
                 .arg(c.site));
        m_presenter.Messages.clear();
        MessageAnswer = c.answer;
        // Created after the rows have been written, so that GetVehicleRecs reads the status and
        // site of this case.
        auto dm = NewModule();
        dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
        dm->ResetToAvailable();
        EXPECT_EQ(Messages(), c.messages) << c.status.toStdString();
        EXPECT_EQ(
            Rows(QStringLiteral("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'")),
            c.stored)
            << c.status.toStdString();
    }
}

// Joins the rival fleet, fails to leave it during a rival hire, and leaves it once the vehicle is
// back. The end of the test pins down what counts as an open period.
TEST_F(VehicleTest, TheRivalFleetIsLeftOnlyWithoutARivalHire)
{
    auto dm = NewModule();
    dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
    TQuorvelVehicleAvailability* availability = dm->GetVehicleAvailability();
    // The vehicle starts outside the rival fleet, so the first toggle joins it, without showing a
    // message. That is why the later comparison expects one message alone.
    dm->ToggleRivalFleet();
    EXPECT_TRUE(availability->IsInRivalFleet(QStringLiteral("DEMO1")));

    // Two rows are needed for a rival hire: the booking carries the insurance flag, and the
    // vehicle line below links the vehicle to it through booking number R1.
    Exec(QStringLiteral(
        "insert into \"Booking\" (\"Booking No\", \"Status\", RIVAL_INSURANCE) values ('R1', 'ON HIRE', -1)"));
    Exec(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", \"Status\") values "
                       "('bv-r', 'R1', 'DM24 ABC', 'ON HIRE')"));
    // One hour later, 11:00. The membership started at 10:00, so the period that is ended further
    // down has a real length.
    m_now = m_now + 1.0 / 24;
    dm->ToggleRivalFleet();
    EXPECT_EQ(
        Messages(),
        QStringLiteral(
            "There is an on hire booking with Rival Insurance.  This vehicle cannot be removed from the rival fleet."));
    EXPECT_TRUE(availability->IsInRivalFleet(QStringLiteral("DEMO1")));

    // Only the vehicle line is returned; booking R1 itself stays ON HIRE. The toggle then
    // succeeds, so the vehicle's own line decides whether it is still out.
    Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'RETURNED'"));
    dm->ToggleRivalFleet();
    EXPECT_FALSE(availability->IsInRivalFleet(QStringLiteral("DEMO1")));
    // A period that ended a minute ago is not open.
    m_now = IncMinute(m_now, 1);
    EXPECT_FALSE(availability->HasOpenPeriod(QStringLiteral("RIVAL"), QStringLiteral("DEMO1"), m_now));
    // The question is whether a period ends after the given moment, not whether it covers it. The
    // membership ran from 10:00 to 11:00. At 11:01 it is over, while 90 minutes before that, at
    // 09:31, it counts as open although it had not begun.
    EXPECT_TRUE(availability->HasOpenPeriod(QStringLiteral("RIVAL"), QStringLiteral("DEMO1"), IncMinute(m_now, -90)));
}

// Works through the mileage forecast for hires of different lengths, using averages of 100 a day,
// 400 a week and 150 a weekend.
TEST_F(VehicleTest, PredictedMilesCountDaysWeeksAndSaturdaySundayWeekends)
{
    Exec(
        QStringLiteral("insert into \"Group\" (GROUP_PKEY, \"Group\", \"Av Mileage per Day\", \"Av Mileage per Week\", "
                       "\"Av Mileage per Weekend\") "
                       "values ('grp-t', 'TST', 100, 400, 150)"));
    // Holds the pickup first, as a hire is read. GetPredictedMiles takes the check-in before the
    // pickup, so the calls below pass the two in the opposite order.
    struct Case
    {
        TDateTime pickup, checkIn;
        int miles;
    };
    // The day of return is not counted, so Thursday to Monday is four days: 2 * 100 + 150 = 350.
    // Half a weekend is charged as a normal day, giving 200 for Friday to Sunday. A hire within
    // one day counts as one day, 100. Fourteen days make 2 * 400 + 2 * 150 = 1100, so the weekly
    // figure covers weekdays only. A check-in before the pickup gives 0.
    const QList<Case> cases = {
        // Thursday to Monday: Thursday and Friday are weekdays, Saturday and Sunday the weekend.
        {EncodeDateTime(2025, 6, 5, 9, 0, 0, 0), EncodeDateTime(2025, 6, 9, 17, 0, 0, 0), 2 * 100 + 150},
        // Saturday to Monday is one weekend; Friday to Sunday a weekday and a weekend day.
        {EncodeDateTime(2025, 6, 7, 9, 0, 0, 0), EncodeDateTime(2025, 6, 9, 9, 0, 0, 0), 150},
        {EncodeDateTime(2025, 6, 6, 9, 0, 0, 0), EncodeDateTime(2025, 6, 8, 9, 0, 0, 0), 100 + 100},
        {EncodeDateTime(2025, 6, 5, 9, 0, 0, 0), EncodeDateTime(2025, 6, 5, 23, 0, 0, 0), 100},
        {EncodeDateTime(2025, 6, 1, 9, 0, 0, 0), EncodeDateTime(2025, 6, 15, 9, 0, 0, 0), 2 * 400 + 2 * 150},
        {EncodeDateTime(2025, 6, 9, 9, 0, 0, 0), EncodeDateTime(2025, 6, 5, 9, 0, 0, 0), 0},
    };
    // One module serves both loops on purpose of the second: by the time the unknown group is
    // asked for, the averages of TST have been read and must not be used again.
    auto dm = NewModule();
    for (const Case& c : cases)
        EXPECT_EQ(dm->GetPredictedMiles(QStringLiteral("TST"), c.checkIn, c.pickup), c.miles)
            << Serial(c.pickup).toStdString() << " " << Serial(c.checkIn).toStdString();
    // A group nobody has takes no other group's averages, whatever was read before.
    for (const Case& c : cases)
        EXPECT_EQ(dm->GetPredictedMiles(QStringLiteral("NOPE"), c.checkIn, c.pickup), 0)
            << Serial(c.pickup).toStdString();
}

// Changes one vehicle step by step and compares four outputs: the warning rows, the warning text,
// the exit text and the windows. They follow different rules, so a condition may show up in one of
// them and not in another.
TEST_F(VehicleTest, WarningsNameTheDatesAndDistancesThatFallInsideTheHire)
{
    // The hire runs from 5 to 10 June, while the clock stands at 1 June. Dates in between are
    // still ahead of today but inside the hire.
    const TDateTime pickup = EncodeDateTime(2025, 6, 5, 9, 0, 0, 0);
    const TDateTime checkIn = EncodeDateTime(2025, 6, 10, 9, 0, 0, 0);
    // Flattens the warning table to caption=message pairs. The caller owns the returned table, so
    // it is held by a smart pointer. Like the other warning calls, this one takes the check-in
    // before the pickup.
    auto warnings = [&](TdmVehicle& dm) {
        std::unique_ptr<TkbmMemTable> table(dm.GetVehicleWarnings(QStringLiteral("DM24 ABC"), checkIn, pickup));
        QStringList rows;
        for (table->First(); !table->Eof(); table->Next())
            rows.append(table->FieldByName(QStringLiteral("BOOKING_VALIDATE_CHECKOUT_SECURITY_CAPTION"))->AsString()
                        + u'=' + table->FieldByName(QStringLiteral("BOOKING_VALIDATE_CHECKOUT_MESSAGE"))->AsString());
        return rows.join(u'|');
    };
    const QString vehicle = QStringLiteral("update \"Vehicle\" set %1 where \"Vehicle Stock Code\" = 'DEMO1'");
    const QString stats = QStringLiteral("update \"Vehicle Stats\" set %1 where \"Registration No\" = 'DM24 ABC'");

    // The M.O.T. due on the day of check-in, today earlier.
    Exec(vehicle.arg(QStringLiteral("\"MOT Due\" = '06/10/2025'")));
    {
        // The SQL literals put the month first and the messages the day first, so '06/10/2025'
        // appears as 10/06/2025. A due date on the very day of check-in already conflicts, and the
        // text reports it as 0 days before.
        auto dm = NewModule();
        EXPECT_EQ(warnings(*dm),
                  QStringLiteral("MOT Due Date=The M.O.T. Due Date (10/06/2025) conflicts with this booking"));
        QString text;
        dm->GetVehicleWarningsText(QStringLiteral("DM24 ABC"), text, checkIn, pickup);
        EXPECT_EQ(text, QStringLiteral(
                            "\"The M.O.T. due date (10/06/2025) is 0 days before the checkin date (10/06/2025)\""));
        // A due M.O.T. gives a row and a text but opens no window.
        dm->CheckVehicleWarnings(QStringLiteral("DM24 ABC"), checkIn, pickup);
        EXPECT_TRUE(m_presenter.Forms.isEmpty());
    }
    // A service distance of 0 is no service: no row, no text and no window.
    Exec(vehicle.arg(QStringLiteral("\"MOT Due\" = null, \"Next Service Miles\" = 0")));
    {
        // Every block creates its own module after the update, because a module that had already
        // loaded the vehicle would go on using the old values.
        auto dm = NewModule();
        EXPECT_EQ(warnings(*dm), QString());
        QString text;
        dm->GetVehicleWarningsText(QStringLiteral("DM24 ABC"), text, checkIn, pickup);
        EXPECT_EQ(text, QString());
        dm->CheckVehicleWarnings(QStringLiteral("DM24 ABC"), checkIn, pickup);
        EXPECT_TRUE(m_presenter.Forms.isEmpty());
    }
    // A service distance the hire passes is named in the window.
    Exec(vehicle.arg(QStringLiteral("\"Next Service Miles\" = 11000")));
    {
        auto dm = NewModule();
        // The window has to be accepted explicitly here, since an unscripted form is cancelled.
        FormAnswers[QStringLiteral("TfrmVehicleWarnings")] = [](TForm&) { return mrOk; };
        dm->CheckVehicleWarnings(QStringLiteral("DM24 ABC"), checkIn, pickup);
        EXPECT_TRUE(m_presenter.Forms.contains(QStringLiteral("TfrmVehicleWarnings")));
        // Cleared so that later steps do not find this window in the record.
        m_presenter.Forms.clear();
    }
    // Without this the service distance would add a warning of its own to the exit cases that
    // follow.
    Exec(vehicle.arg(QStringLiteral("\"Next Service Miles\" = null")));
    // Exit date yesterday, the exit mileage passed.
    Exec(vehicle.arg(QStringLiteral("\"MOT Due\" = null, \"Exit Date\" = '05/31/2025', \"Exit Mileage\" = 50000")));
    // 52000 miles against an exit mileage of 50000 puts the vehicle over its limit. The value
    // stays for the rest of the test, which the cases without an exit mileage depend on.
    Exec(stats.arg(QStringLiteral("\"Miles to Date\" = 52000")));
    {
        // The rows name the exit date first and the mileage second, while the exit text below has
        // them the other way round. The two are produced independently and compared separately.
        auto dm = NewModule();
        EXPECT_EQ(warnings(*dm),
                  QStringLiteral("Passed Exit Date=This Vehicle has passed it's exit date|"
                                 "Passed Exit Distance=This Vehicle has passed it's exit mileage(50000)."));
        QString text;
        dm->GetVehicleExitWarnings(QStringLiteral("DM24 ABC"), text, checkIn);
        EXPECT_EQ(text, QStringLiteral("The vehicle (DM24 ABC) has passed its exit mileage.\r\nThe vehicle (DM24 ABC) "
                                       "has passed its exit date.\r\n"));
        // Cancelling the exit window must stop the caller, which happens through the exception
        // below. The form answer is spelled out although it equals the default.
        FormAnswers[QStringLiteral("TfrmVehicleExit")] = [](TForm&) { return mrCancel; };
        try {
            dm->CheckVehicleExitDetails(QStringLiteral("DM24 ABC"), checkIn);
            FAIL() << "went on";
        } catch (const uWEXHttp::EQVException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Aborting, vehicle has passed it's proposed exit distance!"));
        }
        // The window receives the same text as GetVehicleExitWarnings returns, followed by the
        // question, so both share their wording.
        EXPECT_EQ(m_windows.LastArgs.value(QStringLiteral("Text")).toString(),
                  text + QStringLiteral("Do you wish to continue?\r\n"));
    }
    // Without an exit mileage (null or 0) nothing is passed; an exit date inside the hire is proposed.
    for (const char* none : {"null", "0"}) {
        // The exit date at noon on 8 June lies after today but before check-in, so it is proposed
        // and not passed. With 52000 miles on the vehicle, an exit mileage of 0 taken as a real
        // limit would add a warning, and none is expected.
        Exec(vehicle.arg(QStringLiteral("\"Exit Date\" = '06/08/2025 12:00', \"Exit Mileage\" = %1")
                             .arg(QString::fromLatin1(none))));
        auto dm = NewModule();
        EXPECT_EQ(warnings(*dm),
                  QStringLiteral("Proposed Exit Date=The Proposed Exit Date (08/06/2025) conflicts with this booking"))
            << none;
        QString text;
        dm->GetVehicleExitWarnings(QStringLiteral("DM24 ABC"), text, checkIn);
        EXPECT_EQ(text,
                  QStringLiteral(
                      "This vehicle (DM24 ABC) will have passed its exit date before the booking is checked in.\r\n"))
            << none;
    }
    // Without an exit date or mileage there is nothing to pass.
    Exec(vehicle.arg(QStringLiteral("\"Exit Date\" = null, \"Exit Mileage\" = null")));
    {
        auto dm = NewModule();
        // Starting from a non-empty text shows that the call clears its output when there is
        // nothing to report and does not leave the caller's old content in place.
        QString text = QStringLiteral("x");
        dm->GetVehicleExitWarnings(QStringLiteral("DM24 ABC"), text, checkIn);
        EXPECT_EQ(text, QString());
        EXPECT_EQ(warnings(*dm), QString());
    }
    // Puts back a date that would produce a warning. Otherwise the empty result after switching
    // the checks off would prove nothing.
    Exec(vehicle.arg(QStringLiteral("\"Exit Date\" = '06/08/2025 12:00'")));
    // With the vehicle checks off there are no warnings; the exit text stays.
    Exec(QStringLiteral("update Setup set VEHICLE_CHECKS_ENABLED = 0"));
    // The setup values are held in memory, so a change made directly in the table takes effect
    // only after this refresh.
    QuorvelConfigManager()->SetupTableSettingsGroup()->RefreshSetupTable();
    {
        auto dm = NewModule();
        EXPECT_EQ(warnings(*dm), QString());
        // The old content is cleared even when the checks are off. The exit text that follows does
        // not depend on that setting and is still filled.
        QString text = QStringLiteral("x");
        dm->GetVehicleWarningsText(QStringLiteral("DM24 ABC"), text, checkIn, pickup);
        EXPECT_EQ(text, QString());
        dm->GetVehicleExitWarnings(QStringLiteral("DM24 ABC"), text, checkIn);
        EXPECT_FALSE(text.isEmpty());
    }
}

// Finds the limit up to which an earlier check is reused, 72 hours, and shows the two ways around
// it: the flag that forces a check and a stored time that cannot be read.
TEST_F(VehicleTest, ARecentPreRentalCheckIsReusedForTheConfiguredHours)
{
    struct Case
    {
        const char* prTime;
        TDateTime checkedAt; // what the stored check counts as
        int hoursLater;
        bool alwaysCheck;
        bool window;
    };
    const TDateTime day = EncodeDate(2025, 6, 1);
    // The limit is inclusive: 72 hours after the check it is reused, after 73 the window opens. An
    // unreadable time counts as 09:36 on the check's day. The fourth row proves it: 72 hours after
    // 09:36 is more than 73 hours after 08:00, and the check is still accepted.
    const QList<Case> cases = {
        {"08:00", day + EncodeTime(8, 0, 0, 0), 72, false, false},
        {"08:00", day + EncodeTime(8, 0, 0, 0), 73, false, true},
        {"08:00", day + EncodeTime(8, 0, 0, 0), 1, true, true},
        {"xx:yy", day + EncodeTime(9, 36, 0, 0), 72, false, false},
        {"xx:yy", day + EncodeTime(9, 36, 0, 0), 73, false, true},
    };
    for (const Case& c : cases) {
        ResetDemo1(QStringLiteral("READY"));
        Exec(QStringLiteral("update \"Vehicle\" set \"PR Date\" = '06/01/2025', \"PR Time\" = '%1' where \"Vehicle "
                            "Stock Code\" = 'DEMO1'")
                 .arg(QString::fromLatin1(c.prTime)));
        m_presenter.Forms.clear();
        // The clock is set from the moment the check counts as made, so each case states its
        // distance in hours and the date follows from it.
        m_now = IncHour(c.checkedAt, c.hoursLater);
        // Cancelling makes the two outcomes visible in the result: true when the old check was
        // reused without a window, false when the window opened and was refused.
        FormAnswers[QStringLiteral("TfrmPreRentalCheckNew")] = [](TForm&) { return mrCancel; };
        auto dm = NewModule();
        const bool checked =
            dm->DoPreRentalCheck(QStringLiteral("DM24 ABC"), false, c.alwaysCheck, false, QStringLiteral("HQ"),
                                 QStringLiteral("B1"), QStringLiteral("bv-1"), false, true);
        EXPECT_EQ(m_presenter.Forms.contains(QStringLiteral("TfrmPreRentalCheckNew")), c.window)
            << c.prTime << c.hoursLater;
        EXPECT_EQ(checked, !c.window) << c.prTime << c.hoursLater;
    }
}

// The hours since the last check are real hours: a clock change in between neither adds one nor takes one away.
TEST_F(VehicleTest, ThePreRentalCheckAgeIsCountedAcrossAClockChange)
{
    const QByteArray zone = qgetenv("TZ");
    // The time zone of the process is changed so that the result does not depend on the machine.
    // tzset makes the C library take over the new variable.
    qputenv("TZ", "Europe/London");
    tzset();
    // The guard restores the zone on every way out, including an exception, because the setting is
    // shared by all tests in the process. An empty value is removed and not written back, since an
    // empty TZ has a meaning of its own.
    const auto restore = qScopeGuard([zone] {
        if (zone.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
    });
    struct Case
    {
        const char* name;
        const char* prDate;
        TDateTime now;
        bool window; // the check is too old and runs again
    };
    // The clocks went forward at 01:00 on 30/03/2025 and back at 02:00 on 26/10/2025; the limit is 72 hours.
    const QList<Case> cases = {
        {"spring, 73 on the clock, 72 real", "03/27/2025", EncodeDateTime(2025, 3, 30, 9, 0, 0, 0), false},
        {"spring, 74 on the clock, 73 real", "03/27/2025", EncodeDateTime(2025, 3, 30, 10, 0, 0, 0), true},
        {"autumn, 72 on the clock, 73 real", "10/23/2025", EncodeDateTime(2025, 10, 26, 8, 0, 0, 0), true},
        {"autumn, 71 on the clock, 72 real", "10/23/2025", EncodeDateTime(2025, 10, 26, 7, 0, 0, 0), false},
    };
    // The return value is not looked at here; whether the window opened already tells if the check
    // was judged too old.
    for (const Case& c : cases) {
        ResetDemo1(QStringLiteral("READY"));
        Exec(QStringLiteral("update \"Vehicle\" set \"PR Date\" = '%1', \"PR Time\" = '08:00' where \"Vehicle Stock "
                            "Code\" = 'DEMO1'")
                 .arg(QString::fromLatin1(c.prDate)));
        m_presenter.Forms.clear();
        m_now = c.now;
        FormAnswers[QStringLiteral("TfrmPreRentalCheckNew")] = [](TForm&) { return mrCancel; };
        auto dm = NewModule();
        dm->DoPreRentalCheck(QStringLiteral("DM24 ABC"), false, false, false, QStringLiteral("HQ"),
                             QStringLiteral("B1"), QStringLiteral("bv-1"), false, true);
        EXPECT_EQ(m_presenter.Forms.contains(QStringLiteral("TfrmPreRentalCheckNew")), c.window) << c.name;
    }
}

// Plays a completed check through the scripted window, then the mobile answer, the refusals by
// status, and the conflict with another booking.
TEST_F(VehicleTest, AnAcceptedPreRentalCheckMakesTheVehicleReady)
{
    Exec(QStringLiteral(
        "update \"Vehicle Stats\" set current_fuel_level = '6/8' where \"Registration No\" = 'DM24 ABC'"));
    auto dm = NewModule();
    // Does what the real window would do with the module: enter the mileage, post it and complete
    // the check before returning OK. It captures the local module by reference and is replaced
    // further down before another module uses the same form.
    FormAnswers[QStringLiteral("TfrmPreRentalCheckNew")] = [&](TForm&) {
        dm->qVehicleDets()->Edit();
        dm->qVehicleDets()->FieldByName(QStringLiteral("PR Current Mileage"))->SetAsInteger(12100);
        dm->qVehicleDets()->Post();
        dm->CompletePreRentalCheck(true);
        return mrOk;
    };
    EXPECT_TRUE(dm->DoPreRentalCheck(QStringLiteral("DM24 ABC"), true, false, false, QStringLiteral("HQ"),
                                     QStringLiteral("B1"), QStringLiteral("bv-1"), false, true));
    EXPECT_EQ(m_windows.LastArgs.value(QStringLiteral("PickupSite")).toString(), QStringLiteral("HQ"));
    // The entered 12100 becomes the vehicle's mileage, and the fuel level stays at 6/8 as none was
    // entered.
    EXPECT_EQ(Rows(QStringLiteral("select \"Status\", \"Miles to Date\", current_fuel_level from \"Vehicle Stats\" "
                                  "where \"Registration No\" = 'DM24 ABC'")),
              QStringLiteral("READY|12100|6/8"));
    // The fuel level also travels the other way: the vehicle's check field takes it from the
    // statistics.
    EXPECT_EQ(Rows(QStringLiteral("select \"PR Fuel Level\" from \"Vehicle\" where \"Vehicle Stock Code\" = 'DEMO1'")),
              QStringLiteral("6/8"));

    // A mobile check, and the refusals.
    ResetDemo1();
    // A special modal result of the window tells the module that the check goes on elsewhere. It
    // surfaces as an exception of its own type, which callers can tell from a refusal.
    FormAnswers[QStringLiteral("TfrmPreRentalCheckNew")] = [](TForm&) { return TModalResult(10001); };
    auto other = NewModule();
    // The forcing flag is set here and in the refusals below. The check completed above is recent
    // and could otherwise be reused without opening the window.
    EXPECT_THROW(other->DoPreRentalCheck(QStringLiteral("DM24 ABC"), false, true, false, QStringLiteral("HQ"),
                                         QStringLiteral("B1"), QString(), false, true),
                 uWEXHttp::EQVCarryOutCheckOutOnMobile);
    for (const auto& [status, message] : {std::pair{"OFF_FLEET", "Cannot pre-check a vehicle that is off fleet."},
                                          std::pair{"ON HIRE", "Cannot pre-check a vehicle that is on hire."}}) {
        ResetDemo1(QString::fromLatin1(status));
        auto refused = NewModule();
        try {
            refused->DoPreRentalCheck(QStringLiteral("DM24 ABC"), false, true, false, QStringLiteral("HQ"),
                                      QStringLiteral("B1"), QString(), false, true);
            FAIL() << status;
        } catch (const uWEXHttp::EQVException& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(message));
        }
    }
    ResetDemo1();
    Exec(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", \"Status\") values "
                       "('bv-o', 'B7', 'DM24 ABC', 'CHECKING OUT')"));
    // The vehicle is in the middle of a checkout for B7 while B1 asks for it. The pre-check and
    // the validation both refuse and name the other booking, each with its own wording.
    auto elsewhere = NewModule();
    try {
        elsewhere->DoPreRentalCheck(QStringLiteral("DM24 ABC"), false, true, false, QStringLiteral("HQ"),
                                    QStringLiteral("B1"), QString(), false, true);
        FAIL() << "checked";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot pre-check a Vehicle that is checking out on another Booking B7"));
    }
    try {
        elsewhere->ValidateVehicleForCheckOut(QStringLiteral("DM24 ABC"), QStringLiteral("B1"), QStringLiteral("HQ"));
        FAIL() << "validated";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("This vehicle is part through a check out on another booking B7"));
    }
    // The same vehicle passes when B7 itself asks, so a booking does not block its own checkout.
    EXPECT_NO_THROW(
        elsewhere->ValidateVehicleForCheckOut(QStringLiteral("DM24 ABC"), QStringLiteral("B7"), QStringLiteral("HQ")));
}

// Completing the check has to set READY even if there is no other change to save, and only a
// differing mileage may alter the statistics.
TEST_F(VehicleTest, ACompletedPreRentalCheckMakesTheVehicleReadyWhetherOrNotItChanged)
{
    struct Case
    {
        const char* name;
        bool updateStatistics;
        int prMileage; // 0: the vehicle is left as loaded
        const char* stats;
    };
    const QList<Case> cases = {
        {"nothing changed", false, 0, "READY|12000"},
        {"statistics as they were", true, 0, "READY|12000"},
        {"a higher check mileage", true, 12100, "READY|12100"},
    };
    for (const Case& c : cases) {
        ResetDemo1();
        Exec(QStringLiteral(
            "update \"Vehicle Stats\" set \"Miles to Date\" = 12000 where \"Registration No\" = 'DM24 ABC'"));
        // Copies mileage and fuel level so that the vehicle and its statistics agree. In the
        // second case the statistics update then finds nothing to change, which is the situation
        // under test.
        Exec(
            QStringLiteral("update \"Vehicle\" set \"PR Current Mileage\" = 12000, \"PR Fuel Level\" = "
                           "(select current_fuel_level from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC') "
                           "where \"Vehicle Stock Code\" = 'DEMO1'"));
        auto dm = NewModule();
        dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
        // With 0 the loaded row is left untouched, so completing the check starts without any
        // pending edit.
        if (c.prMileage) {
            dm->qVehicleDets()->Edit();
            dm->qVehicleDets()->FieldByName(QStringLiteral("PR Current Mileage"))->SetAsInteger(c.prMileage);
            dm->qVehicleDets()->Post();
        }
        dm->CompletePreRentalCheck(c.updateStatistics);
        // READY reaches the server although this module was created without the status permission
        // that an ordinary save needs.
        EXPECT_EQ(
            Rows(QStringLiteral(
                "select \"Status\", \"Miles to Date\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'")),
            QString::fromLatin1(c.stats))
            << c.name;
        // The loaded row has to agree with the server without a reload, because the caller carries
        // on with the same module.
        EXPECT_EQ(dm->qVehicleStats()->FieldByName(QStringLiteral("Status"))->AsString(), QStringLiteral("READY"))
            << c.name;
    }
}

// Covers the checkout with and without the ready check, the split between changing the loaded rows
// and saving them, and the return of a vehicle that is off fleet.
TEST_F(VehicleTest, CheckOutNeedsAReadyVehicleUnlessTheCheckIsSkipped)
{
    auto dm = NewModule();
    try {
        // The vehicle is AVAILABLE and not READY, so the call that keeps the check is refused.
        dm->CheckOutVehicle(QStringLiteral("DM24 ABC"), false, false, 0, -1, QStringLiteral("NTH"));
        FAIL() << "checked out";
    } catch (const uWEXHttp::EQVException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Vehicle must be in ready status before being \"Checked Out\"."));
    }
    dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
    // The site is passed with blanks around it and arrives trimmed in the loaded row. The flags
    // and the site change in memory at this point.
    dm->CheckOutVehicle(QStringLiteral("DM24 ABC"), true, true, -1, -1, QStringLiteral(" NTH "));
    EXPECT_EQ(dm->qVehicleStats()->FieldByName(QStringLiteral("VOR"))->AsInteger(), -1);
    EXPECT_EQ(dm->qVehicleStats()->FieldByName(QStringLiteral("Possible Extension"))->AsInteger(), -1);
    EXPECT_EQ(dm->qVehicleDets()->FieldByName(QStringLiteral("Current Site"))->AsString(), QStringLiteral("NTH"));
    EXPECT_TRUE(dm->GetVehicleAvailability()->IsInRivalFleet(QStringLiteral("DEMO1")));
    // Nothing was sent: the caller's save sends the rows.
    EXPECT_EQ(Rows(QStringLiteral("select \"Current Site\" from \"Vehicle\" where \"Vehicle Stock Code\" = 'DEMO1'")),
              QStringLiteral("HQ"));
    // Callers have to save after CheckOutVehicle. Until then the server still shows HQ, and the
    // new flags would be lost with the module.
    EXPECT_TRUE(dm->SaveVehicle(false));
    EXPECT_EQ(Rows(QStringLiteral(
                  "select VOR, \"Possible Extension\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'")),
              QStringLiteral("-1|-1"));

    // Return of an off-fleet vehicle keeps its flags but moves it.
    ResetDemo1(QStringLiteral("OFF_FLEET"));
    // Has to follow ResetDemo1, which sets VOR to 0. The flag is there to see whether the return
    // clears it.
    Exec(QStringLiteral("update \"Vehicle Stats\" set VOR = -1 where \"Registration No\" = 'DM24 ABC'"));
    // A new module is needed because the first one already holds this vehicle and would not read
    // the changed status.
    auto back = NewModule();
    back->ReturnVehicle(QStringLiteral("DM24 ABC"), QStringLiteral("STH"));
    EXPECT_EQ(back->qVehicleStats()->FieldByName(QStringLiteral("VOR"))->AsInteger(), -1);
    EXPECT_EQ(back->qVehicleDets()->FieldByName(QStringLiteral("Current Site"))->AsString(), QStringLiteral("STH"));
    // A return without a registration is refused with an exception.
    EXPECT_THROW(back->ReturnVehicle(QString(), QStringLiteral("STH")), uWEXHttp::EQVException);
}

// Covers a vehicle at the wrong site, where a transfer is offered, and one still on hire, where a
// return is offered. Each offer is made before the validation finally fails or goes on.
TEST_F(VehicleTest, AVehicleAwayIsTransferredToThePickupSiteAndAnOnHireOneReturnedFirst)
{
    // At NTH, picked up at STH by a user signed in at HQ.
    Exec(QStringLiteral("update \"Vehicle\" set \"Current Site\" = 'NTH' where \"Vehicle Stock Code\" = 'DEMO1'"));
    MessageAnswer = mrYes;
    auto dm = NewModule();
    // Yes starts the transfer, but the double only records the request and the vehicle stays at
    // NTH. The validation looks at the site again and still refuses, so agreeing to a transfer is
    // not enough by itself.
    try {
        dm->ValidateVehicleForCheckOut(QStringLiteral("DM24 ABC"), QStringLiteral("B1"), QStringLiteral("STH"));
        FAIL() << "validated";
    } catch (const uWEXHttp::EQVVehicleNotAvailableException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("This Vehicle must be at the Pick Up Site before it can be checked out !"));
    }
    // An assertion rather than an expectation, because the next line reads the first element.
    ASSERT_EQ(m_ui.Transfers.size(), 1);
    EXPECT_EQ(m_ui.Transfers[0].join(u'|'), QStringLiteral("DEMO1|DM24 ABC|STH|0|CHECKED IN"));
    EXPECT_EQ(
        Messages(),
        QStringLiteral(
            "This vehicle (DM24 ABC) is not yet at the Pickup Site, would you like to perform a Vehicle Transfer?"));

    // On hire to booking B2: Yes returns it, the vehicle is loaded again and the check goes on.
    Exec(QStringLiteral("update \"Vehicle\" set \"Current Site\" = 'HQ' where \"Vehicle Stock Code\" = 'DEMO1'"));
    ResetDemo1(QStringLiteral("ON HIRE"));
    Exec(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", \"Status\") values "
                       "('bv-2', 'B2', 'DM24 ABC', 'ON HIRE')"));
    // The double does nothing on its own, so this callback makes the changes a real return would
    // leave behind: the line of B2 is closed and the vehicle is RETURNED. Without it the vehicle
    // would still be on hire when it is read again.
    m_booking.OnReturn = [this](const QString&) {
        Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'RETURNED' where \"BKVeh\" = 'bv-2'"));
        ResetDemo1(QStringLiteral("RETURNED"));
    };
    auto returning = NewModule();
    returning->ValidateVehicleForCheckOut(QStringLiteral("DM24 ABC"), QStringLiteral("B1"), QStringLiteral("HQ"));
    EXPECT_EQ(m_booking.Returned, QStringList{QStringLiteral("B2")});
    // RETURNED was written to the server during the call, so finding it in the loaded row shows
    // that the module fetched the vehicle again after the return.
    EXPECT_EQ(returning->qVehicleStats()->FieldByName(QStringLiteral("Status"))->AsString(),
              QStringLiteral("RETURNED"));
    ResetDemo1(QStringLiteral("ON HIRE"));
    // Declining the return leaves the vehicle on hire, and the validation ends with the exception
    // callers use for a vehicle that is not available.
    MessageAnswer = mrNo;
    auto refused = NewModule();
    EXPECT_THROW(
        refused->ValidateVehicleForCheckOut(QStringLiteral("DM24 ABC"), QStringLiteral("B1"), QStringLiteral("HQ")),
        uWEXHttp::EQVVehicleNotAvailableException);
}

// Tries dates that conflict with the exit date, the entry date or a booking and makes sure nothing
// was stored, then applies valid dates and follows them into the period and the vehicle row.
TEST_F(VehicleTest, FleetDateChangesAreRefusedBeforeAnythingIsWritten)
{
    auto dm = NewModule();
    dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
    const QString fleet = QStringLiteral(
        "select START_DT, END_DT from RESOURCE_AVAILABILITY where RESOURCE_PKEY = 'DEMO1' and "
        "RESOURCE_AVAILABILITY_TYPE_PKEY = 'FLEET'");
    const QString entry = QStringLiteral(
        "select \"Entry Date\", \"Actual Exit Date\" from \"Vehicle\" where \"Vehicle Stock Code\" = 'DEMO1'");
    // Both results are kept before the attempts, so the comparison afterwards does not depend on
    // the values in the seed.
    const QString fleetBefore = Rows(fleet), entryBefore = Rows(entry);
    // The proposed exit date of the seed is 01/05/2027.
    try {
        dm->ChangeOnfleetDate(EncodeDateTime(2027, 5, 2, 8, 0, 0, 0));
        FAIL() << "changed";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("This new onfleet date cannot be greater than the proposed defleet date"));
    }
    // The order of the entries matters. The second one inserts a booking from 1 to 10 July 2026
    // and asks for a defleet on 5 July; the third relies on that same booking when it asks for an
    // on-fleet date of 2 July.
    const std::pair<std::function<void()>, const char*> refusals[] = {
        {[&] { dm->ChangeDefleetDate(EncodeDateTime(2024, 5, 1, 8, 0, 0, 0)); },
         "This new defleet date conflicts with entry date"},
        {[&] {
             Exec(
                 QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"RegistrationNo\", "
                                "\"Status\", \"PUDate\", \"ReturnDate\") "
                                "values ('bv-f', 'B5', 'DM24 ABC', 'BOOKING', '07/01/2026', '07/10/2026')"));
             dm->ChangeDefleetDate(EncodeDateTime(2026, 7, 5, 12, 0, 0, 0));
         },
         "This new defleet date conflicts with exisiting bookings"},
        {[&] { dm->ChangeOnfleetDate(EncodeDateTime(2026, 7, 2, 8, 0, 0, 0)); },
         "This new onfleet date conflicts with exisiting bookings"},
    };
    for (const auto& [change, message] : refusals) {
        try {
            change();
            FAIL() << message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(message));
        }
    }
    // The period and the vehicle row are written by the same operations, so both are checked: a
    // refusal after the first write would leave them disagreeing.
    EXPECT_EQ(Rows(fleet), fleetBefore);
    EXPECT_EQ(Rows(entry), entryBefore);

    // The same day as the proposed exit date is accepted.
    const TDateTime onFleet = EncodeDateTime(2027, 5, 1, 8, 0, 0, 0);
    // The July 2026 booking lies before the new on-fleet date and would cause another refusal.
    Exec(QStringLiteral("delete from \"BookVehicle\""));
    dm->ChangeOnfleetDate(onFleet);
    // The period starts at 46508.3333, 08:00 on 1 May 2027, and keeps its open end. The vehicle's
    // entry date keeps only the day, 46508.0000, so the exact time is found in the period alone.
    EXPECT_EQ(Rows(fleet), Serial(onFleet) + QStringLiteral("|2958465.0000"));
    EXPECT_EQ(Rows(entry), Serial(onFleet.DatePart()) + u'|');
    const TDateTime offFleet = EncodeDateTime(2027, 6, 1, 17, 0, 0, 0);
    dm->ChangeDefleetDate(offFleet);
    EXPECT_EQ(Rows(fleet), Serial(onFleet) + u'|' + Serial(offFleet));
    // The exit date is stored without its time here, while the period ends at 17:00.
    EXPECT_EQ(Rows(entry), Serial(onFleet.DatePart()) + u'|' + Serial(offFleet.DatePart()));
    EXPECT_EQ(dm->GetVehicleAvailability()->GetLatestOnFleetDateTime(QStringLiteral("DEMO1")), onFleet);
    EXPECT_EQ(dm->GetVehicleAvailability()->GetLatestOffFleetDateTime(QStringLiteral("DEMO1")), offFleet);
    dm->LoadFleetHistory();
    EXPECT_EQ(dm->GetFleetHistoryDataset()->RecordCount(), 3);
}

// Shows what happens when a window is needed and no factory can provide one, and that vehicles
// without notes do not need it.
TEST_F(VehicleTest, WindowsOfLaterScreensAreNotAvailableUntilRegistered)
{
    // Registers an empty factory over the one from the fixture for as long as this object lives.
    // The variable looks unused but must stay, since dropping it would end the registration at
    // once.
    const TRegistration noWindows = TUIManagerRegistry::Register<IVehicleWindowFactory>(nullptr);
    Exec(QStringLiteral(
        "update \"Vehicle\" set \"DefField_Text_18\" = 'Spare key in office' where \"Vehicle Stock Code\" = 'DEMO1'"));
    auto dm = NewModule();
    dm->GetVehicleRecs(QStringLiteral("DM24 ABC"));
    try {
        dm->DisplayVehNotes();
        FAIL() << "shown";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("IVehicleWindowFactory is not available yet"));
    }
    // Notes made of blanks count as no notes, so no window is requested and the missing factory
    // does not matter.
    Exec(QStringLiteral("update \"Vehicle\" set \"DefField_Text_18\" = '  ' where \"Vehicle Stock Code\" = 'DEMO1'"));
    // The reload is forced because the module already holds this vehicle with the old note.
    dm->GetVehicleRecs(QStringLiteral("DM24 ABC"), true);
    EXPECT_NO_THROW(dm->DisplayVehNotes());
}

// Feeds the lookup with lists of errors and checks the message built from them and the advice to
// try again.
TEST_F(VehicleTest, LookupErrorsAreListedAndSomeAskForARetry)
{
    // Declared before its registration, so it is destroyed after it and the registry does not hand
    // out a dead object.
    TTestLookup lookup;
    const TRegistration vehicleLookupCoreRegistration =
        TUIManagerRegistry::Register<IVehicleLookupCore>([&lookup] { return &lookup; });
    auto dm = NewModule();
    dm->LoadVehicle(QString());
    QString message;
    bool retry = true;
    // A lookup without a registration is refused, and this call has to come before the field is
    // filled below.
    EXPECT_THROW(dm->LookupVehicleDetails(message, retry), uWEXHttp::EQVException);
    dm->qVehicleDets()->FieldByName(QStringLiteral("Registration No"))->SetAsString(QStringLiteral("AB12CDE"));
    struct Case
    {
        QList<QPair<int, QString>> errors;
        QString message;
        bool retry;
    };
    // The message has one line per error, with the code and the text. Codes 120 and 1000 ask for a
    // retry and 121 does not; in the mixed case a single such code is enough. An empty list gives
    // an empty message and no retry.
    const QList<Case> cases = {
        {{}, QString(), false},
        {{{121, QStringLiteral("Not found")}}, QStringLiteral("121 : Not found"), false},
        {{{120, QStringLiteral("Busy")}, {121, QStringLiteral("Not found")}},
         QStringLiteral("120 : Busy\r\n121 : Not found"),
         true},
        {{{1000, QStringLiteral("Timed out")}}, QStringLiteral("1000 : Timed out"), true},
    };
    for (const Case& c : cases) {
        lookup.Errors = c.errors;
        // The same two variables are passed each time, so every pass also shows that the text and
        // flag of the previous one are replaced and not added to.
        dm->LookupVehicleDetails(message, retry);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(retry, c.retry) << c.message.toStdString();
        // The registration must still be a required field after the lookup, whether or not it
        // reported errors; otherwise a vehicle could later be posted without one.
        EXPECT_TRUE(dm->qVehicleDets()->FieldByName(QStringLiteral("Registration No"))->Required());
    }
}

} // namespace
