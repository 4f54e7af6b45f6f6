/*
 * Tests how a vehicle for a brokered booking is made ready, taken off the fleet, put back on it or
 * entered anew in a window. SetUp stores three vehicles, the helper or the window works on them
 * through a TdmVehicle on the application's client, and the tests read the rows back with SQL, so
 * they judge what was stored and not what the module holds in memory. Questions and forms go to
 * m_presenter, whose handlers play the user and whose Messages list keeps the texts for
 * LastMessage.
 */
#include "BookingScreensFixture.h"

#include "AppServer/ServerDatabase.h"
#include "Source/booking-screens/dVehicleHelperBrokeredBooking.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace {

// Supplied vehicles at HQ in each state the checks tell apart.
class BrokeredVehicleTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        // The third status is in lower case and ends in a space, and the ready check still has to
        // recognise it as on hire.
        for (const auto& [code, plate, status] :
             {std::tuple{"BR1", "BR FREE", "AVAILABLE"}, std::tuple{"BR2", "BR OFF", "OFF_FLEET"},
              std::tuple{"BR3", "BR HIRE", "on hire "}}) {
            Exec(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO, "
                                "\"Current Site\", "
                                "\"Group\", \"Make\", \"Entry Date\", \"PR Current Mileage\") values ('%1', '%2', "
                                "'%2', 'HQ', 'A', 'Corvan', 45000, 0)")
                     .arg(QString::fromLatin1(code), QString::fromLatin1(plate)));
            // Mileage 4321 and fuel 6/8 are inserted only here, while the Vehicle row starts with
            // mileage 0 and no fuel level. When either value later turns up in a Vehicle column,
            // the helper has carried it over from the stats.
            Exec(QStringLiteral("insert into \"Vehicle Stats\" (\"Registration No\", \"Status\", \"Miles to Date\", "
                                "current_fuel_level) "
                                "values ('%1', '%2', 4321, '6/8')")
                     .arg(QString::fromLatin1(plate), QString::fromLatin1(status)));
        }
    }
    // A list of one site and one group, each named in both of its columns.
    void SetUpLists()
    {
        // The fields are defined before Open, and AppendRecord fills them in this order: HQ is the
        // Site ID, Head Office the Site Name and A the Group.
        for (const char* field : {"Site ID", "Site Name", "Group"})
            m_lists.FieldDefs().Add(QString::fromLatin1(field), ftString, 20);
        m_lists.Open();
        m_lists.AppendRecord({QStringLiteral("HQ"), QStringLiteral("Head Office"), QStringLiteral("A")});
    }
    TkbmMemTable m_lists;
    QString Vehicle(const char* APlate)
    {
        return Value(
            QStringLiteral(
                "select vs.\"Status\" || ' ' || coalesce(v.\"PR Current Mileage\", '') || ' ' || coalesce(v.\"PR Fuel "
                "Level\", '') "
                "|| ' ' || coalesce(v.\"Actual Exit Mileage\", '-') from \"Vehicle\" v join \"Vehicle Stats\" vs "
                "on vs.\"Registration No\" = v.\"Registration No\" where v.\"Registration No\" = '%1'")
                .arg(QString::fromLatin1(APlate)));
    }
};

// A refused vehicle must keep its row as it was, so each case checks both the message and the
// stored state. For BR FREE the status becomes READY and the mileage and fuel level come from its
// stats, giving "READY 4321 6/8 -".
TEST_F(BrokeredVehicleTest, OnlyAVehicleOnFleetAndNotOnHireIsMadeReady)
{
    const struct
    {
        const char* Plate;
        const char* Refusal;
        const char* After;
    } cases[] = {
        {"BR FREE", "", "READY 4321 6/8 -"},
        {"BR OFF", "Cannot pre-check a vehicle that is off fleet.", "OFF_FLEET 0  -"},
        {"BR HIRE", "Cannot pre-check a vehicle that is on hire.", "on hire  0  -"},
        {"NO SUCH", "Invalid Vehicle Registration No ! A valid one must be entered before Check Out can proceed.",
         "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Plate);
        TdmVehicle vehicle(nullptr, false, &m_app->Client());
        // RefusalOf turns the exception text into a string and gives an empty one when nothing is
        // thrown, so success and refusal share one comparison.
        EXPECT_EQ(
            RefusalOf([&] { TdmVehicleHelperBrokeredBooking(&vehicle).PreCheckVehicle(QString::fromLatin1(c.Plate)); }),
            QString::fromLatin1(c.Refusal));
        EXPECT_EQ(Vehicle(c.Plate), QString::fromLatin1(c.After));
    }
}

TEST_F(BrokeredVehicleTest, AVehicleStillBookedStaysOnTheFleetWithTheWarning)
{
    // The booked round has to come first: it leaves BR FREE available, whereas the free round
    // takes it off the fleet.
    for (const bool booked : {true, false}) {
        SCOPED_TRACE(booked ? "booked again later" : "free");
        // The free round expects no message, so the warning from the booked round must not linger.
        m_presenter.Messages.clear();
        Exec(QStringLiteral("delete from \"BookVehicle\" where \"BKVeh\" = 'LATER'"));
        if (booked)
            Exec(
                QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\", "
                               "\"RegistrationNo\", \"ReturnDate\") "
                               "values ('LATER', 'B1', 2, 'BOOKING', 'BR FREE', 90000)"));
        // The booking returns on day 90000, well after the defleet date of 60010.5, so it is still
        // outstanding at that moment. Without it the call returns true and the 4321 miles from the
        // stats become the actual exit mileage.
        TdmVehicle vehicle(nullptr, false, &m_app->Client());
        EXPECT_EQ(TdmVehicleHelperBrokeredBooking(&vehicle).ReturnAndDefleetVehicle(QStringLiteral("BR FREE"),
                                                                                    TDateTime(60010.5)),
                  !booked);
        EXPECT_EQ(LastMessage(), booked ? TdmVehicle::OutstandingBookingsWarning() : QString());
        EXPECT_EQ(Vehicle("BR FREE"), booked ? QStringLiteral("AVAILABLE 0  -") : QStringLiteral("OFF_FLEET 0  4321"));
    }
}

// Each step of the helper's save refused by the database in turn: the vehicle's rows, its
// status and its periods are stored together or not at all.
TEST_F(BrokeredVehicleTest, ARefusedPartOfTheHelpersSaveStoresNoneOfIt)
{
    const struct
    {
        const char* Name;
        const char* Plate;
        // Completes "CREATE TRIGGER refuse BEFORE ...". The WHEN part picks out a single step of
        // the save, so statements ahead of it can succeed and have something to undo.
        const char* Trigger; // the refusal: BEFORE ... WHEN ...
        std::function<void(TdmVehicleHelperBrokeredBooking&, TdmVehicle&)> Operation;
        const char* After; // Vehicle() and the open FLEET periods
    } cases[] = {
        {"ready, the status refused", "BR FREE", "UPDATE ON \"Vehicle Stats\" WHEN NEW.\"Status\" = 'READY'",
         [](auto& AHelper, auto&) { AHelper.PreCheckVehicle(QStringLiteral("BR FREE")); }, "AVAILABLE 0  - 1"},
        {"defleet, the exit refused", "BR FREE", "UPDATE ON \"Vehicle\" WHEN NEW.\"Actual Exit Date\" IS NOT NULL",
         [](auto& AHelper, auto&) { AHelper.ReturnAndDefleetVehicle(QStringLiteral("BR FREE"), TDateTime(60010.5)); },
         "AVAILABLE 0  - 1"},
        {"defleet, the end of the periods refused", "BR FREE",
         "UPDATE ON RESOURCE_AVAILABILITY WHEN NEW.END_DT < 2958465",
         [](auto& AHelper, auto&) { AHelper.ReturnAndDefleetVehicle(QStringLiteral("BR FREE"), TDateTime(60010.5)); },
         "AVAILABLE 0  - 1"},
        {"back on the fleet, the site period refused", "BR OFF",
         "INSERT ON RESOURCE_AVAILABILITY WHEN NEW.RESOURCE_AVAILABILITY_TYPE_PKEY = 'SITE'",
         [](auto& AHelper, auto& AVehicle) {
             // PutBackOnFleet takes no registration and works on the vehicle already loaded in the
             // module, so the load has to come first.
             AVehicle.LoadVehicle(QStringLiteral("BR OFF"));
             AHelper.PutBackOnFleet(TDateTime(60020.5), QStringLiteral("HQ"));
         },
         "OFF_FLEET 0  - 0"},
    };
    // Counts only FLEET periods whose end is still 2958465, the value that stands for an open end
    // in these rows. A period that was closed drops out of the count, which is how a half-stored
    // defleet would show.
    auto openFleet = [this](const char* APlate) {
        return Value(QStringLiteral("select count(*) from RESOURCE_AVAILABILITY where RESOURCE_REF = '%1' and "
                                    "RESOURCE_AVAILABILITY_TYPE_PKEY = 'FLEET' and END_DT = 2958465")
                         .arg(QString::fromLatin1(APlate)));
    };
    // Runs schema statements on a named connection of its own to the server's database, apart from
    // the client under test. ASSERT_TRUE needs a function returning void and leaves only this
    // lambda, so a failure here does not stop the test body by itself.
    auto ddl = [this](const QString& ASql) {
        const QString name = QStringLiteral("brokered-ddl");
        {
            // The inner block destroys the query and the database handle before the connection is
            // closed by name, so neither outlives it.
            QSqlDatabase db = m_app->Server().Database().Open(name);
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(ASql)) << q.lastError().text().toStdString();
        }
        TServerDatabase::Close(name);
    };
    // Gives BR FREE one open FLEET period, the source of the 1 at the end of its expected texts.
    // BR OFF has none and ends in 0.
    Exec(
        QStringLiteral("insert into RESOURCE_AVAILABILITY (RESOURCE_AVAILABILITY_PKEY, RESOURCE_PKEY, RESOURCE_REF, "
                       "RESOURCE_AVAILABILITY_TYPE_PKEY, START_DT, END_DT) values ('ra-br1', 'BR1', 'BR FREE', "
                       "'FLEET', 45000.3, 2958465)"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // RAISE(ABORT) undoes just the statement that fired the trigger. Rows written earlier in
        // the same save disappear only if the save itself rolls its transaction back, and that is
        // what the comparison below proves.
        ddl(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                .arg(QString::fromLatin1(c.Trigger)));
        TdmVehicle vehicle(nullptr, false, &m_app->Client());
        TdmVehicleHelperBrokeredBooking helper(&vehicle);
        EXPECT_FALSE(RefusalOf([&] { c.Operation(helper, vehicle); }).isEmpty());
        // Each case creates a trigger of the same name, so this one must be gone before the next
        // round.
        ddl(QStringLiteral("DROP TRIGGER refuse"));
        EXPECT_EQ(Vehicle(c.Plate) + u' ' + openFleet(c.Plate), QString::fromLatin1(c.After));
    }
}

} // namespace

#include "Source/booking-screens/fNewVehicleForBrokeredBooking.h"
#include "Source/controls/uQuorvelButton.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"

namespace {

// Each case fills in a vehicle, leaves the registration field and, where the window is still open,
// presses Save. The entry date is 60000.25: an exit on 59999 is refused, while 60000.9, later on
// the same day, is accepted. Refusals keep the window open with mrNone.
TEST_F(BrokeredVehicleTest, TheWindowOffersAnExistingRegistrationAndChecksTheFleetDatesBeforeSaving)
{
    SetUpLists();
    const struct
    {
        const char* Name;
        const char* Registration;
        TModalResult Answer; // to the exists question
        double ExitDate;
        int ExitMileage;
        // Empty text differs from nullptr here: it means that no message may appear at all.
        const char* Message; // nullptr: the exists question is the last one asked
        int Result;
    } cases[] = {
        {"existing, used", "BR OFF", mrYes, 60010, 100, nullptr, TfrmNewVehicleForBrokeredBooking::ResultUseExisting},
        {"existing, refused", "BR OFF", mrNo, 60010, 100,
         "Registration : BR OFF already exists in this database.  You need to create a new vehicle.", mrNone},
        {"exit before entry", "BR NEW", mrYes, 59999, 100, "Note - Proposed Exit Date must be after Entry Date",
         mrNone},
        {"exit mileage below the start", "BR NEW", mrYes, 60010, -1,
         "Note - Proposed Exit Mileage must be after Entry Mileage", mrNone},
        {"exit on the entry day", "BR NEW", mrYes, 60000.9, 100, "", TfrmNewVehicleForBrokeredBooking::ResultSaved},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        m_presenter.Messages.clear();
        m_presenter.OnMessage = [&](const TMessageRequest&) { return c.Answer; };
        TdmVehicle vehicle(nullptr, false, &m_app->Client());
        // An empty registration gives a new vehicle to fill in, and the last case saves that
        // record as BR NEW.
        vehicle.LoadVehicle(QString());
        TDataSet* dets = vehicle.qVehicleDets();
        for (const auto& [field, value] :
             {std::pair{"Current Site", QVariant(QStringLiteral("HQ"))},
              std::pair{"Make", QVariant(QStringLiteral("Corvan"))}, std::pair{"Group", QVariant(QStringLiteral("A"))},
              std::pair{"Entry Date", QVariant(60000.25)}, std::pair{"Exit Date", QVariant(c.ExitDate)},
              std::pair{"Exit Mileage", QVariant(c.ExitMileage)}})
            dets->FieldByName(QString::fromLatin1(field))->SetValue(value);
        TfrmNewVehicleForBrokeredBooking window(&vehicle);
        window.Prepare();
        window.show();
        dets->FieldByName(QStringLiteral("Registration No"))->SetAsString(QString::fromLatin1(c.Registration));
        // Both lookups read the one-row list, so HQ and A, the values set above, are there to be
        // found.
        window.dsSites->SetDataSet(&m_lists);
        window.dsGroups->SetDataSet(&m_lists);
        // Called directly in place of moving the focus out of the field; this is the step that
        // asks whether to use an existing registration.
        window.RegistrationLeft();
        // With BR OFF and the answer yes, the window has already ended with ResultUseExisting, so
        // there is nothing left to save.
        if (c.Answer == mrYes && window.ModalResult() == mrNone)
            window.btnSave->click();
        EXPECT_EQ(window.ModalResult(), c.Result);
        EXPECT_EQ(LastMessage(),
                  c.Message ? QString::fromLatin1(c.Message) : TfrmNewVehicleForBrokeredBooking::ExistsQuestion);
    }
    // Only the last case stores BR NEW. Its final 0 is the actual exit mileage; the 100 entered is
    // the proposed one and does not appear here.
    EXPECT_EQ(Vehicle("BR NEW"), QStringLiteral("AVAILABLE 0  0"));
}

// Goes through the helper's whole path: it shows the window, the user accepts the existing BR OFF,
// and the helper returns it to the fleet and fills in the chosen vehicle.
TEST_F(BrokeredVehicleTest, AnExistingOffFleetVehicleComesBackOnTheFleetWhenChosen)
{
    m_presenter.OnForm = [](TForm& AForm) {
        // The cast is unchecked, so it holds only while this call shows no other kind of form.
        auto& window = static_cast<TfrmNewVehicleForBrokeredBooking&>(AForm);
        window.dedRegistrationNo->setText(QStringLiteral("BR OFF"));
        window.RegistrationLeft();
        return window.ModalResult();
    };
    m_presenter.OnMessage = [](const TMessageRequest&) { return mrYes; };
    TdmVehicle vehicle(nullptr, false, &m_app->Client());
    TdmVehicleHelperBrokeredBooking::TChosenVehicle chosen;
    TdmVehicleHelperBrokeredBooking(&vehicle).CreateVehicleForBrokeredBooking(QStringLiteral("A"), chosen,
                                                                              TDateTime(60000.375), TDateTime(60003.5));
    EXPECT_EQ(chosen.RegistrationNo, QStringLiteral("BR OFF"));
    EXPECT_EQ(chosen.CurrentRegistrationNo, QStringLiteral("BR OFF"));
    EXPECT_EQ(Vehicle("BR OFF"), QStringLiteral("AVAILABLE 0  -"));
    // BR2 is the stock code of BR OFF. SetUp stores no periods for it, so both rows come from the
    // return to the fleet.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from RESOURCE_AVAILABILITY where RESOURCE_PKEY = 'BR2' and "
                                   "RESOURCE_AVAILABILITY_TYPE_PKEY in ('FLEET', 'SITE')")),
              QStringLiteral("2"));
}

} // namespace
