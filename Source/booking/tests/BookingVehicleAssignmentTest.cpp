/*
 * Changes the vehicle, the quote and the client on a booking module loaded from the database, and
 * checks the text of a refusal as well as the state left behind. Doubles registered for the
 * screens and payments interfaces play the windows. Tables of cases reset the rows they depend on
 * and then load a fresh module, in that order, since the module works on what it loaded.
 * Registrations are local to a test and end with it.
 */
#include "BookingPaymentsStub.h"
#include "BookingModuleFixture.h"
#include "BookingScreensStub.h"

#include "Source/booking/IBookingPayments.h"
#include "Source/booking/uBooking.h"
#include "RiskCheckDouble.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

using BookingVehicleAssignmentTest = BookingModuleTest;

// A refused registration leaves the row as it was, while " DM24 ABC " is accepted and stored
// without its spaces. RefusalOf gives an empty string when nothing is refused, hence the empty
// Refusal in the second case.
TEST_F(BookingVehicleAssignmentTest, OnlyAKnownVehicleIsPutOnTheBooking)
{
    struct TCase
    {
        const char* Registration;
        const char* Current;
        QString Refusal;
        const char* Stored; // registration and current registration of the row afterwards
    };
    const TCase cases[] = {
        {"NO SUCH", "", QStringLiteral("Registration No is not a valid vehicle"), "DM24 ABC/"},
        {" DM24 ABC ", "DM24 ABC", QString(), "DM24 ABC/DM24 ABC"},
    };
    TRegistrationList registrations;
    RegisterBookingManagerUnit(registrations);
    for (const TCase& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ENQUIRY', Fuel_Rate_Per_Litre = 1.5"));
        auto dm = Loaded();
        EXPECT_EQ(RefusalOf([&] {
                      dm->AssignVehicle({QString::fromLatin1(c.Registration), QString::fromLatin1(c.Current)});
                  }),
                  c.Refusal)
            << c.Registration;
        TDataSet* row = dm->qryBookVehicle();
        EXPECT_EQ(row->FieldByName(QStringLiteral("RegistrationNo"))->AsString() + u'/'
                      + row->FieldByName(QStringLiteral("CURRENT_REG_NO"))->AsString(),
                  QString::fromLatin1(c.Stored))
            << c.Registration;
    }
}

// The brokered search as a user who picks AChosen over the period it was given.
class TBrokeredSearch : public TBookingScreensStub
{
public:
    // Left empty, it plays a user who leaves the search without choosing.
    QString Chosen;
    TDateTime Pickup, Return;
    void SearchBrokeredVehicle(TCSBOOKING*, TDateTime APickup, TDateTime AReturn,
                               TVehicleSearchResult& AResult) override
    {
        Pickup = APickup;
        Return = AReturn;
        AResult.RegistrationNo = Chosen;
        AResult.CurrentRegistrationNo = Chosen;
    }
    QStringList Mailed;
    bool SendBookingEmail(const QString& ABookingNo, bool AAccept, bool AWeb) override
    {
        Mailed << QStringLiteral("%1 accept %2 web %3").arg(ABookingNo).arg(AAccept).arg(AWeb);
        // Echoes AWeb, so a test can see that EmailQuote passes the screen's answer back.
        return AWeb;
    }
};

TEST_F(BookingVehicleAssignmentTest, AQuoteIsMailedOnlyForAClientAndAfterTheBookingIsSaved)
{
    TBrokeredSearch screens;
    const TRegistration bookingScreensRegistration =
        TUIManagerRegistry::Register<IBookingScreens>([&] { return &screens; });
    auto dm = Loaded();
    TDataSet* booking = dm->qryBooking();
    booking->Edit();
    booking->FieldByName(QStringLiteral("Order Ref"))->SetAsString(QStringLiteral("PO-77"));
    booking->Post();
    EXPECT_TRUE(dm->EmailQuote(true, true));
    EXPECT_FALSE(dm->EmailQuote(false, false));
    EXPECT_EQ(screens.Mailed, (QStringList{QStringLiteral("B1 accept 1 web 1"), QStringLiteral("B1 accept 0 web 0")}));
    // Asks the database and not the loaded module, so it passes only if the posted edit had been
    // written by then.
    EXPECT_EQ(Value(QStringLiteral("select \"Order Ref\" from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("PO-77"));

    // A client number of nothing but spaces counts as no client, and the refusal must come before
    // anything is mailed.
    Exec(QStringLiteral("update \"Booking\" set \"Client No\" = '  '"));
    auto noClient = Loaded();
    screens.Mailed.clear();
    EXPECT_EQ(RefusalOf([&] { noClient->EmailQuote(true, false); }),
              QStringLiteral("This booking cannot proceed without valid client."));
    EXPECT_TRUE(screens.Mailed.isEmpty());
}

// Choosing nothing isn't an error and leaves the row alone; an unknown registration is refused
// with the row equally untouched.
TEST_F(BookingVehicleAssignmentTest, TheBrokeredSearchAssignsWhatWasChosenOverTheFirstRowsPeriod)
{
    TBrokeredSearch screens;
    const TRegistration bookingScreensRegistration =
        TUIManagerRegistry::Register<IBookingScreens>([&] { return &screens; });
    TRegistrationList registrations;
    RegisterBookingManagerUnit(registrations);
    const struct
    {
        const char* Chosen;
        const char* Stored;
        const char* Refusal;
    } cases[] = {{"", "DM24 ABC", ""},
                 {"DM24 ABC", "DM24 ABC", ""},
                 {"NO SUCH", "DM24 ABC", "Registration No is not a valid vehicle"}};
    for (const auto& c : cases) {
        Exec(QStringLiteral("update \"BookVehicle\" set \"RegistrationNo\" = 'DM24 ABC', CURRENT_REG_NO = ''"));
        screens.Chosen = QString::fromLatin1(c.Chosen);
        auto dm = Loaded();
        EXPECT_EQ(RefusalOf([&] { dm->SearchVehicle(); }), QString::fromLatin1(c.Refusal)) << c.Chosen;
        EXPECT_EQ(dm->qryBookVehicle()->FieldByName(QStringLiteral("RegistrationNo"))->AsString(),
                  QString::fromLatin1(c.Stored));
        // The current registration is filled in only for a choice that was made and accepted:
        // "DM24 ABC" in the second case, empty in the other two.
        EXPECT_EQ(dm->qryBookVehicle()->FieldByName(QStringLiteral("CURRENT_REG_NO"))->AsString(),
                  QString::fromLatin1(*c.Chosen && !*c.Refusal ? c.Chosen : ""));
        // The tolerance is 1e-6 of a day, under a tenth of a second, since 17/24 has no exact
        // binary value.
        EXPECT_NEAR(screens.Pickup.Value(), 60000 + 9.0 / 24, 1e-6) << "the fixture's pick-up";
        EXPECT_NEAR(screens.Return.Value(), 60030 + 17.0 / 24, 1e-6);
    }
}

TEST_F(BookingVehicleAssignmentTest, AConfirmedBookingsNewClientIsCheckedWithTheRiskSystemOnceSaved)
{
    TBookingPaymentsStub payments;
    const TRegistration bookingPaymentsRegistration =
        TUIManagerRegistry::Register<IBookingPayments>([&] { return &payments; });
    Exec(QStringLiteral(
        "insert into \"Client\" (\"Client No\", \"Name\", \"Client Type\") values ('#C2', 'Bo Renter', 'P')"));
    struct TCase
    {
        const char* Status;
        QStringList Checks; // the client the database held at each risk check
    };
    const TCase cases[] = {{"BOOKING", {QStringLiteral("#C2")}}, {"ENQUIRY", {}}};
    for (const TCase& c : cases) {
        // The first case saves #C2, so the client is put back before the second.
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1', \"Client No\" = '#C1'")
                 .arg(QString::fromLatin1(c.Status)));
        auto dm = Loaded();
        QStringList checks;
        // Both switches are on in both cases, so only the status can keep the check from running.
        dm->RiskSystemAvailable = true;
        dm->NetworkDriverRiskEnabled = true;
        dm->MakeRiskCheck = [&](const QString&) {
            auto check = std::make_shared<TRiskCheckDouble>();
            check->OnCheck = [&] {
                // Queried while the check runs: if the save came afterwards, the database would
                // still hold #C1 here.
                checks << Value(QStringLiteral("select \"Client No\" from \"Booking\" where \"Booking No\" = 'B1'"));
                return false;
            };
            return check;
        };
        dm->AssignClient(QStringLiteral("#C2"));
        EXPECT_EQ(checks, c.Checks) << c.Status;
    }
}

} // namespace
