/*
 * Checks how a booking's status is changed and how it is classified. Changes go through the static
 * updater methods to the server, and the tests read the booking, its vehicle row and the vehicle's
 * stats back from the tables; with a loaded module passed in, its reload is checked as well.
 * Classification is asked of three places, the loaded module, the status helper and the rules
 * class, with tables of expected answers that show where they agree. The last tests cover the
 * history notes and the replies the service helper reads.
 */
#include "BookingModuleFixture.h"

#include "Source/booking/uBookingHistory.h"
#include "Source/booking/uBookingStatusHelper.h"
#include "Source/booking/uBookingStatusRules.h"
#include "Source/booking/uBookingStatusUpdater.h"
#include "Source/booking/uBooking_ServiceHelper.h"
#include "Source/vehicles/UdmVehicle.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"
#include "vcl/Exceptions.h"

#include <functional>

namespace {

using TUpdate = std::function<bool(TCSBOOKING*)>;

// One status change: the status the booking starts from, the call, and what four columns should
// hold afterwards, as text.
struct TUpdateCase
{
    const char* Name;
    const char* From;
    // The table is run with a null module, so each call must do its work on the server with
    // nothing to reload.
    TUpdate Run;
    const char* Status;        // "Booking"."Status" after
    // A column that was cleared is expected as the text "<null>", which differs from "E", the sign
    // that it was left alone.
    const char* CResAssign;    // "CResAssignStatus" after (it starts "E")
    const char* CResBooking;   // "CResBooking" after (it starts -1)
    const char* VehicleStatus; // the vehicle's stats "Status" after (it starts "X")
};

// Keys of the fixture's booking, its vehicle row and the vehicle's registration. In
// BookingStatusRulesTest a local alias named R hides the registration.
const QString B = QStringLiteral("B1");
const QString V = QStringLiteral("V1");
const QString R = QStringLiteral("DM24 ABC");

} // namespace

// Each method's seven values, seen in what the server stored: Null CRES values leave the
// columns, empty ones clear the assign status, and only a given vehicle status reaches the vehicle.
TEST_F(BookingModuleTest, EachStatusMethodSendsItsSevenValues)
{
    using U = TBookingStatusUpdater;
    // Two methods are listed twice because their flag changes the outcome: CResAccepted sets
    // CResBooking to 0 for false and leaves -1 for true, and Finalised makes the vehicle AVAILABLE
    // only for true. CentralRejected starts and ends at CENTRAL, so the assign status going from
    // "E" to "R" is what shows that it ran. Each starting status must be one the server accepts
    // for the move, since a refused move throws.
    const TUpdateCase cases[] = {
        {"Booking", "ENQUIRY", [](TCSBOOKING* m) { return U::SetStatusBooking(m, B, V); }, "BOOKING", "E", "-1", "X"},
        {"CResAccepted(false)", "CENTRAL",
         [](TCSBOOKING* m) { return U::SetStatusBookingCResAccepted(m, B, V, false); }, "BOOKING", "A", "0", "X"},
        {"CResAccepted(true)", "CENTRAL", [](TCSBOOKING* m) { return U::SetStatusBookingCResAccepted(m, B, V, true); },
         "BOOKING", "A", "-1", "X"},
        {"CResCleared", "CENTRAL", [](TCSBOOKING* m) { return U::SetStatusBookingCResCleared(m, B, V); }, "BOOKING",
         "<null>", "0", "X"},
        {"CentralPending", "ENQUIRY", [](TCSBOOKING* m) { return U::SetStatusCentralPending(m, B, V); }, "CENTRAL", "P",
         "-1", "X"},
        {"CentralRejected", "CENTRAL", [](TCSBOOKING* m) { return U::SetStatusCentralRejected(m, B, V); }, "CENTRAL",
         "R", "-1", "X"},
        {"EnquiryRejected", "CENTRAL", [](TCSBOOKING* m) { return U::SetStatusEnquiryRejected(m, B, V); }, "ENQUIRY",
         "<null>", "0", "X"},
        {"Unconfirmed", "ENQUIRY", [](TCSBOOKING* m) { return U::SetStatusUnconfirmed(m, B, V); }, "UNCONFIRMED", "E",
         "-1", "X"},
        {"Enquiry", "UNCONFIRMED", [](TCSBOOKING* m) { return U::SetStatusEnquiry(m, B, V); }, "ENQUIRY", "E", "-1",
         "X"},
        {"VehicleAvailable", "CHECKING OUT",
         [](TCSBOOKING* m) { return U::SetStatusBookingVehicleAvailable(m, B, V, R); }, "BOOKING", "E", "-1",
         "AVAILABLE"},
        {"CheckingOut", "BOOKING", [](TCSBOOKING* m) { return U::SetStatusCheckingOut(m, B, V, R); }, "CHECKING OUT",
         "E", "-1", "CHECKING OUT"},
        {"OnHire", "CHECKING OUT", [](TCSBOOKING* m) { return U::SetStatusOnHire(m, B, V, R); }, "ON HIRE", "E", "-1",
         "ON HIRE"},
        {"Returned", "OVERDUE_CI", [](TCSBOOKING* m) { return U::SetStatusReturned(m, B, V, R); }, "RETURNED", "E",
         "-1", "RETURNED"},
        {"Finalised(false)", "RETURNED", [](TCSBOOKING* m) { return U::SetStatusFinalised(m, B, V, R, false); },
         "FINALISED", "E", "-1", "X"},
        {"Finalised(true)", "RETURNED", [](TCSBOOKING* m) { return U::SetStatusFinalised(m, B, V, R, true); },
         "FINALISED", "E", "-1", "AVAILABLE"},
        {"CheckedIn", "FINALISED", [](TCSBOOKING* m) { return U::SetStatusCheckedIn(m, B, V); }, "CHECKED IN", "E",
         "-1", "X"},
        {"CheckedInVehicleAvailable", "TRANSFER",
         [](TCSBOOKING* m) { return U::SetStatusCheckedInVehicleAvailable(m, B, V, R); }, "CHECKED IN", "E", "-1",
         "AVAILABLE"},
    };
    for (const TUpdateCase& c : cases) {
        // "E" is a marker that none of the methods writes, so finding it afterwards means the
        // column was not touched. The status in "BookVehicle" is not reset: after the first case
        // it starts with what the case before left there.
        Exec(
            QStringLiteral("update \"Booking\" set \"Status\" = '%1', \"CResAssignStatus\" = 'E', \"CResBooking\" = -1")
                .arg(QLatin1String(c.From)));
        // "X" is a marker too, as no case expects the server to write it.
        Exec(QStringLiteral("update \"Vehicle Stats\" set \"Status\" = 'X' where \"Registration No\" = 'DM24 ABC'"));
        EXPECT_TRUE(c.Run(nullptr)) << c.Name;
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QLatin1String(c.Status)) << c.Name;
        EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\"")), QLatin1String(c.Status)) << c.Name;
        EXPECT_EQ(Value(QStringLiteral("select \"CResAssignStatus\" from \"Booking\"")), QLatin1String(c.CResAssign))
            << c.Name;
        EXPECT_EQ(Value(QStringLiteral("select \"CResBooking\" from \"Booking\"")), QLatin1String(c.CResBooking))
            << c.Name;
        EXPECT_EQ(
            Value(QStringLiteral("select \"Status\" from \"Vehicle Stats\" where \"Registration No\" = 'DM24 ABC'")),
            QLatin1String(c.VehicleStatus))
            << c.Name;
    }
}

TEST_F(BookingModuleTest, AStatusChangeReloadsTheModuleAndARefusedOneReloadsNothing)
{
    auto dm = Loaded();
    ASSERT_EQ(dm->GetStatus(), QStringLiteral("BOOKING"));
    // This time a loaded module is passed, and it should be reloaded once the server has made the
    // change.
    TBookingStatusUpdater::SetStatusCheckingOut(dm.get(), B, V, R);
    EXPECT_EQ(dm->GetStatus(), QStringLiteral("CHECKING OUT")) << "the module shows the server's view";
    EXPECT_EQ(dm->qryBookVehicle()->FieldByName(QStringLiteral("Status"))->AsString(), QStringLiteral("CHECKING OUT"));
    EXPECT_EQ(dm->Vehicle()->qVehicleStats()->FieldByName(QStringLiteral("Status"))->AsString(),
              QStringLiteral("CHECKING OUT"))
        << "the vehicle of the registration is reloaded too";

    // Changed behind the module's back: a refused move must leave the module as it was.
    Exec(QStringLiteral("update \"Booking\" set \"Client No\" = '#C9'"));
    // A booking that is CHECKING OUT cannot go straight to CHECKED IN, so the server refuses and
    // the client gets an exception.
    EXPECT_THROW(TBookingStatusUpdater::SetStatusCheckedIn(dm.get(), B, V), Exception);
    // The status alone cannot show whether a reload ran, as table and module both say CHECKING
    // OUT. The client number can: it is '#C9' in the table, so '#C1' in the module means that
    // nothing was read again.
    EXPECT_EQ(dm->GetStatus(), QStringLiteral("CHECKING OUT"));
    EXPECT_EQ(dm->GetClientNo(), QStringLiteral("#C1")) << "no reload after a refusal";
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QStringLiteral("CHECKING OUT"));
}

TEST_F(BookingModuleTest, AReplacedVehicleRowIsCheckedInAlone)
{
    // Gives B1 a second vehicle row beside V1, with a status of its own, so that a change meant
    // for one row can be told from a change to all rows of the booking.
    Exec(
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Status\") values ('V0', "
                       "'B1', 0, 'ON HIRE')"));
    // Takes only the key of the vehicle row; V1 and the booking itself must both stay at BOOKING.
    TBookingStatusUpdater::SetBookVehicleCheckedIn(QStringLiteral("V0"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\" where \"BKVeh\" = 'V0'")),
              QStringLiteral("CHECKED IN"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"BookVehicle\" where \"BKVeh\" = 'V1'")),
              QStringLiteral("BOOKING"));
    EXPECT_EQ(Value(QStringLiteral("select \"Status\" from \"Booking\"")), QStringLiteral("BOOKING"));
}

// The module's groups trim and fold the status and leave CHECKING OUT out of booked and
// pre-hire; the helper compares exactly and counts it in.
TEST_F(BookingModuleTest, StatusGroupsOfTheModuleAndOfTheHelperDifferOnPurpose)
{
    struct TCase
    {
        const char* Status;
        // What the loaded module should answer; the two fields after these are what the helper
        // should answer for the same text.
        bool Booked, PreHire, BeforeConfirmation, DuringHire, AfterHire, CheckingOut;
        bool HelperBooked, HelperPreHire;
    };
    // "booking " is booked for the module, which drops the blank and ignores case, but not for the
    // helper. CHECKING OUT is the reverse: neither booked nor pre-hire for the module, both for
    // the helper. UNCONFIRMED is pre-hire for both and booked for neither.
    const TCase cases[] = {
        {"booking ", true, true, false, false, false, false, false, false},
        {"BOOKING", true, true, false, false, false, false, true, true},
        {"CHECKING OUT", false, false, false, false, false, true, true, true},
        {"OVERDUE_PU", true, true, false, false, false, false, true, true},
        {"UNCONFIRMED", false, true, true, false, false, false, false, true},
        {"OVERDUE_CI", false, false, false, true, false, false, false, false},
        {"TRANSFER", false, false, false, false, true, false, false, false},
        {"FINALISED", false, false, false, false, true, false, false, false},
    };
    for (const TCase& c : cases) {
        // The text is stored as it stands, blanks and case included, because the folding under
        // test happens when the module is asked.
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1'").arg(QLatin1String(c.Status)));
        auto dm = Loaded();
        const std::string s = c.Status;
        EXPECT_EQ(dm->GetStatusIsBooked(), c.Booked) << s;
        EXPECT_EQ(dm->GetStatusIsPreHire(), c.PreHire) << s;
        EXPECT_EQ(dm->GetStatusIsBeforeConfirmation(), c.BeforeConfirmation) << s;
        EXPECT_EQ(dm->GetStatusIsDuringHire(), c.DuringHire) << s;
        EXPECT_EQ(dm->GetStatusIsAfterHire(), c.AfterHire) << s;
        EXPECT_EQ(dm->GetStatusIsCheckingOut(), c.CheckingOut) << s;
        // The helper gets the case's text directly and needs no loaded booking.
        EXPECT_EQ(TBookingStatusHelper::IsBookedStatus(QLatin1String(c.Status)), c.HelperBooked) << s;
        EXPECT_EQ(TBookingStatusHelper::IsPreHireStatus(QLatin1String(c.Status)), c.HelperPreHire) << s;
    }
    // This module has a client but was never loaded, so there is no status to classify and the
    // question must throw rather than answer false.
    TCSBOOKING closed(nullptr, &m_app->Client());
    EXPECT_THROW(closed.GetStatusIsBooked(), Exception) << "a closed booking fails its assertion";
}

// Every status of the life cycle in the rules' groups, folded as the module folds it; a status
// the life cycle does not know is in none.
TEST(BookingStatusRulesTest, EachStatusFallsInItsGroups)
{
    using R = TBookingStatusRules;
    // The rules work on the text alone, so this table needs neither a module nor a server.
    struct TCase
    {
        const char* Status;
        bool Enquiry, Central, Booked, CheckingOut, PreHire, BeforeConfirmation, DuringHire, AfterHire;
    };
    // In this table a status is pre-hire exactly when it is booked or before confirmation;
    // CHECKING OUT is in its own group and no other. CANCELLED and the empty text are in none.
    // Folding reaches the ends and the case of the text only: "Overdue_PU " is still booked, but
    // "ONHIRE", without its inner blank, is not during hire.
    const TCase cases[] = {
        {"ENQUIRY", true, false, false, false, true, true, false, false},
        {" enquiry", true, false, false, false, true, true, false, false},
        {"CENTRAL", false, true, false, false, true, true, false, false},
        {"UNCONFIRMED", false, false, false, false, true, true, false, false},
        {"BOOKING", false, false, true, false, true, false, false, false},
        {"Overdue_PU ", false, false, true, false, true, false, false, false},
        {"CHECKING OUT", false, false, false, true, false, false, false, false},
        {"ON HIRE", false, false, false, false, false, false, true, false},
        {"OVERDUE_CI", false, false, false, false, false, false, true, false},
        {"RETURNED", false, false, false, false, false, false, false, true},
        {"FINALISED", false, false, false, false, false, false, false, true},
        {"checked in", false, false, false, false, false, false, false, true},
        {"TRANSFER", false, false, false, false, false, false, false, true},
        {"CANCELLED", false, false, false, false, false, false, false, false},
        {"", false, false, false, false, false, false, false, false},
        {"ONHIRE", false, false, false, false, false, false, false, false},
    };
    for (const TCase& c : cases) {
        const QString s = QLatin1String(c.Status);
        // A standard string, so that a failed check prints the status as readable text.
        const std::string name = c.Status;
        EXPECT_EQ(R::IsEnquiry(s), c.Enquiry) << name;
        EXPECT_EQ(R::IsCentral(s), c.Central) << name;
        EXPECT_EQ(R::IsBooked(s), c.Booked) << name;
        EXPECT_EQ(R::IsCheckingOut(s), c.CheckingOut) << name;
        EXPECT_EQ(R::IsPreHire(s), c.PreHire) << name;
        EXPECT_EQ(R::IsBeforeConfirmation(s), c.BeforeConfirmation) << name;
        EXPECT_EQ(R::IsDuringHire(s), c.DuringHire) << name;
        EXPECT_EQ(R::IsAfterHire(s), c.AfterHire) << name;
    }
}

TEST_F(BookingModuleTest, HistoryNotesGetAGuidKeyEach)
{
    TBookingHistoryManager::GetInstance()->AddHistory(B, QStringLiteral("BOOKING_REJECTED"));
    TBookingHistoryManager::GetInstance()->AddHistory(B, QStringLiteral("BOOKING_CANCELLED"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from BOOKING_HISTORY where BOOKING_NO = 'B1'")),
              QStringLiteral("2"));
    // The key is generated, so the row is found by its note, which differs between the two calls.
    const QString id = Value(QStringLiteral("select ID from BOOKING_HISTORY where NOTE = 'BOOKING_CANCELLED'"));
    // A GUID with hyphens, without braces and in lower case; a change in this form would change
    // the keys that are stored.
    EXPECT_EQ(id.size(), 36);
    EXPECT_EQ(id, id.toLower());
    // Without a client there is nothing to write notes through, and the constructor refuses it
    // with the manager's own exception type.
    EXPECT_THROW(TBookingHistoryManager(nullptr), EBookingHistoryManager);
}

// The series through the helper, and the reply handling of the calls the invoice services
// answer (here by a stand-in service on the in-process server) and of the pricing service.
TEST_F(BookingModuleTest, ServiceCallsReadTheirRepliesAsSpecified)
{
    TBooking_ServiceHelper* helper = BookingServiceHelper();
    const QString first = helper->GetNextRANumber(QStringLiteral("HQ"));
    EXPECT_FALSE(first.isEmpty());
    // Each call uses up a number of the site's series, so asking twice for the same site must not
    // give the same one.
    EXPECT_NE(helper->GetNextRANumber(QStringLiteral("HQ")), first);
    EXPECT_FALSE(helper->GetNextRANumber(QString()).isEmpty()) << "an empty site has a series too";

    // The pricing service is real: [0] once the stored booking is re-priced, [1, reason] when
    // it cannot be.
    Exec(QStringLiteral("update \"Booking\" set \"Tariff No Used\" = 'tf-std-a' where \"Booking No\" = 'B1'"));
    EXPECT_TRUE(helper->RecalcBooking(B, true));
    // No booking has this number, so the service answers with a reason and the helper turns that
    // into false instead of throwing.
    EXPECT_FALSE(helper->RecalcBooking(QStringLiteral("NOPE"), true));

    // The handler captures this by reference and reads it when it is called, so the reply can be
    // set after the handler is registered. It has to live as long as the handler may be called.
    QVariant erroredReply;
    m_app->Server().Services().Replace(
        QStringLiteral("SVC_BKINVMAN"), QStringLiteral("LoadErroredBookings"),
        [&](TServiceContext&, const QVariantList&) { return erroredReply; }, TServiceRight::AnyUser());
    std::unique_ptr<TkbmMemTable> errored(new TkbmMemTable());
    // An error reply: a text first and no data after it. The helper must return normally and leave
    // the table closed, which callers can tell by Active.
    erroredReply = QVariantList{QStringLiteral("ERR"), QVariant()};
    helper->LoadErroredBookings(errored.get());
    EXPECT_FALSE(errored->Active());
    // Each key is put in single quotes with its inner quotes doubled, and the keys are joined by
    // commas without blanks. O'B becomes 'O''B', the form an SQL list needs.
    EXPECT_EQ(TBooking_ServiceHelper::QuotedList({QStringLiteral("B1"), QStringLiteral("O'B")}),
              QStringLiteral("'B1','O''B'"));
    TBooking_ServiceHelper::FreeInstance();
}
