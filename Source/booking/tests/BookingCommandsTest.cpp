/*
 * Checks the rules that decide which commands a booking offers, using plain state values without a
 * database or a loaded booking. New and Classic build a state for one of the two layouts, With
 * adjusts its flags, and Cases pairs each state with the exact list of command names expected from
 * BookingCommands. Two smaller tables pin down AwaitsCResAcceptance and the minute at which
 * PastRivalBackUpDay turns true.
 */
#include "Source/booking/uBookingCommands.h"

#include <gtest/gtest.h>

namespace {

// One row of the offer table. Expected is compared as a list, so a command in the wrong place
// fails just as a missing one does.
struct TCase
{
    const char* Name;
    TBookingCommandState State;
    QStringList Expected;
};

// A state for the new layout, which is simply what remains when ClassicLayout is left at its
// default. The other flags keep their defaults too, so a row states just what differs.
TBookingCommandState New(const char* AStatus)
{
    TBookingCommandState s;
    s.Status = QString::fromLatin1(AStatus);
    return s;
}

// Builds on New so that the two layouts differ in this one flag and a pair of rows with the same
// status can be compared directly.
TBookingCommandState Classic(const char* AStatus)
{
    TBookingCommandState s = New(AStatus);
    s.ClassicLayout = true;
    return s;
}

// Takes the state by value, changes that copy and returns it, which lets a row be written as one
// expression inside the initialiser. With(New("CENTRAL"), ...) that sets CResBooking leaves other
// rows built from New("CENTRAL") as they were.
template <typename F>
TBookingCommandState With(TBookingCommandState AState, F AChange)
{
    AChange(AState);
    return AState;
}

// Commands listed in the enum's order: OK, Cancel, Print, Cancel Booking, Unconfirmed, Confirm,
// Save as Booking, Save as Enquiry, Check Out, Complete Booking, Back, Extend Hire, Check In,
// Create Mobile Job, VIS Claim, Accept, Reject, Risk Check, Make Risk Report, View Mobile Jobs,
// View Documents.
const std::vector<TCase>& Cases()
{
    // Built once, on the first call, and returned by reference. Some flags remove commands: an
    // on-hire booking loses Back once PastBackUpDayAfterPickUp is set, and Extend Hire when it is
    // a central-reservation booking seen at an ordinary site. Others add them, such as VISInsured
    // with VIS Claim in the new layout. The classic rows set the same flags to show they have no
    // such effect there: an insured classic hire gets no VIS Claim, and a supplier's classic
    // booking keeps Check Out.
    static const std::vector<TCase> cases = {
        {"new enquiry",
         New("ENQUIRY"),
         {"OK", "Cancel", "Print", "Unconfirmed", "Confirm", "View Mobile Jobs", "View Documents"}},
        {"new unconfirmed",
         New("UNCONFIRMED"),
         {"OK", "Cancel", "Print", "Cancel Booking", "Confirm", "View Mobile Jobs", "View Documents"}},
        {"new booking",
         New("BOOKING"),
         {"OK", "Cancel", "Print", "Cancel Booking", "Check Out", "View Mobile Jobs", "View Documents"}},
        {"new overdue pick-up placed with a supplier",
         With(New("OVERDUE_PU"), [](auto& s) { s.PlacedWithSupplier = true; }),
         {"OK", "Cancel", "Print", "Cancel Booking", "Complete Booking", "View Mobile Jobs", "View Documents"}},
        {"new checking out",
         New("CHECKING OUT"),
         {"OK", "Cancel", "Print", "Cancel Booking", "Check Out", "Back", "View Mobile Jobs", "View Documents"}},
        {"new on hire",
         New("ON HIRE"),
         {"OK", "Cancel", "Print", "Back", "Extend Hire", "Check In", "Create Mobile Job", "View Mobile Jobs",
          "View Documents"}},
        {"new overdue return, broker account, changed over, VIS",
         With(New("OVERDUE_CI"), [](auto& s) { s.BrokerAccountBooking = s.ChangedOver = s.VISInsured = true; }),
         {"OK", "Cancel", "Print", "Check In", "Create Mobile Job", "VIS Claim", "View Mobile Jobs", "View Documents"}},
        {"new on hire, Rival cover past its day",
         With(New("ON HIRE"), [](auto& s) { s.PastBackUpDayAfterPickUp = true; }),
         {"OK", "Cancel", "Print", "Extend Hire", "Check In", "Create Mobile Job", "View Mobile Jobs",
          "View Documents"}},
        {"new on hire, central-reservation booking at a site",
         With(New("ON HIRE"), [](auto& s) { s.CResBooking = true; }),
         {"OK", "Cancel", "Print", "Back", "Check In", "Create Mobile Job", "View Mobile Jobs", "View Documents"}},
        {"new on hire, central-reservation booking at a central site",
         With(New("ON HIRE"), [](auto& s) { s.CResBooking = s.CResSite = true; }),
         {"OK", "Cancel", "Print", "Back", "Extend Hire", "Check In", "Create Mobile Job", "View Mobile Jobs",
          "View Documents"}},
        {"new returned",
         New("RETURNED"),
         {"OK", "Cancel", "Print", "Back", "Check In", "Create Mobile Job", "View Mobile Jobs", "View Documents"}},
        {"new returned, placed with a supplier, VIS",
         With(New("RETURNED"), [](auto& s) { s.PlacedWithSupplier = s.VISInsured = true; }),
         {"OK", "Cancel", "Print", "Create Mobile Job", "VIS Claim", "View Mobile Jobs", "View Documents"}},
        {"new finalised past the Rival day",
         With(New("FINALISED"), [](auto& s) { s.PastBackUpDayAfterReturn = true; }),
         {"OK", "Cancel", "Print", "Check In", "View Mobile Jobs", "View Documents"}},
        {"new transfer with driver risk",
         With(New("TRANSFER"), [](auto& s) { s.DriverRiskEnabled = true; }),
         {"OK", "Cancel", "Print", "Risk Check", "Make Risk Report", "View Mobile Jobs", "View Documents"}},
        {"new central, not a central-reservation booking",
         New("CENTRAL"),
         {"OK", "Cancel", "Print", "View Mobile Jobs", "View Documents"}},
        {"new booking with driver risk",
         With(New("BOOKING"), [](auto& s) { s.DriverRiskEnabled = true; }),
         {"OK", "Cancel", "Print", "Cancel Booking", "Check Out", "Risk Check", "Make Risk Report", "View Mobile Jobs",
          "View Documents"}},
        {"new enquiry with driver risk",
         With(New("ENQUIRY"), [](auto& s) { s.DriverRiskEnabled = true; }),
         {"OK", "Cancel", "Print", "Unconfirmed", "Confirm", "View Mobile Jobs", "View Documents"}},
        {"new central at the central site",
         With(New("CENTRAL"), [](auto& s) { s.CResBooking = s.CResSite = true; }),
         {"Cancel", "Print", "Save as Booking", "Save as Enquiry"}},
        {"new central seen from another site",
         With(New("CENTRAL"), [](auto& s) { s.CResBooking = true; }),
         {"Cancel", "Accept", "Reject"}},
        {"classic enquiry", Classic("ENQUIRY"), {"OK", "Cancel", "Print", "Unconfirmed", "Confirm"}},
        {"classic booking placed with a supplier, driver risk",
         With(Classic("BOOKING"), [](auto& s) { s.PlacedWithSupplier = s.DriverRiskEnabled = true; }),
         {"OK", "Cancel", "Print", "Cancel Booking", "Check Out"}},
        {"classic checking out", Classic("CHECKING OUT"), {"OK", "Cancel", "Print", "Cancel Booking", "Check Out"}},
        {"classic on hire, VIS",
         With(Classic("ON HIRE"), [](auto& s) { s.VISInsured = true; }),
         {"OK", "Cancel", "Print", "Back", "Extend Hire", "Check In"}},
        {"classic returned, placed with a supplier, VIS",
         With(Classic("RETURNED"), [](auto& s) { s.PlacedWithSupplier = s.VISInsured = true; }),
         {"OK", "Cancel", "Print", "Back", "Check In"}},
        {"classic central at the central site",
         With(Classic("CENTRAL"), [](auto& s) { s.CResBooking = s.CResSite = true; }),
         {"Cancel", "Print", "Save as Booking"}},
        {"classic central seen from another site",
         With(Classic("CENTRAL"), [](auto& s) { s.CResBooking = true; }),
         {"Cancel", "Accept", "Reject"}},
    };
    return cases;
}

TEST(BookingCommandsTest, OfferFollowsStatusLayoutAndFlags)
{
    // The case name is streamed into each expectation, which does not stop the loop, so one run
    // reports every row that fails.
    for (const TCase& c : Cases())
        EXPECT_EQ(BookingCommands(c.State).Names(), c.Expected) << c.Name;
}

// Acceptance needs three things together: the CENTRAL status, a central-reservation booking and a
// site that is not a central one.
TEST(BookingCommandsTest, OnlyACentralBookingSeenFromAnotherSiteAwaitsAcceptance)
{
    // The first row meets all three conditions and each of the others changes a single one of
    // them, so dropping any condition from the function makes a row fail.
    const struct
    {
        const char* Status;
        bool CRes, CResSite, Expected;
    } rows[] = {
        {"CENTRAL", true, false, true},
        {"CENTRAL", true, true, false},
        {"CENTRAL", false, false, false},
        {"BOOKING", true, false, false},
    };
    for (const auto& r : rows) {
        // Starts from the status alone and sets both flags explicitly, so the result does not
        // depend on their defaults.
        TBookingCommandState s = New(r.Status);
        s.CResBooking = r.CRes;
        s.CResSite = r.CResSite;
        EXPECT_EQ(AwaitsCResAcceptance(s), r.Expected) << r.Status << " " << r.CRes << " " << r.CResSite;
    }
}

// The comparison is strict and counts whole minutes: 1440 minutes after pick-up is still within
// the day and 1441 is past it. The last check adds 59 seconds to 1440 minutes, which must be cut
// down to 1440; rounding up would give 1441 and the wrong answer.
TEST(BookingCommandsTest, RivalCoverBacksUpOnlyWithinAWholeDay)
{
    const TDateTime pickUp = EncodeDateTime(2026, 3, 28, 9, 30, 0, 0);
    // Cover 1 and -1 both count as having the cover, while 0 and 2 do not, even 5000 minutes on.
    // The row with -5000 has a moment before pick-up: its distance is more than a day, but the
    // sign matters and it is not past.
    const struct
    {
        int Rival;
        qint64 MinutesLater;
        bool Expected;
    } rows[] = {
        {1, 1440, false}, {1, 1441, true},  {-1, 1441, true},  {-1, 10, false},
        {0, 5000, false}, {2, 5000, false}, {1, -5000, false},
    };
    // Every row measures from the same pick-up, so the cover value and the minutes are all that
    // vary.
    for (const auto& r : rows)
        EXPECT_EQ(PastRivalBackUpDay(r.Rival, pickUp, IncMinute(pickUp, r.MinutesLater)), r.Expected)
            << "cover " << r.Rival << ", " << r.MinutesLater << " minutes later";
    // Seconds past the day are not a minute.
    EXPECT_FALSE(PastRivalBackUpDay(1, pickUp, IncSecond(IncMinute(pickUp, 1440), 59)));
}

} // namespace
