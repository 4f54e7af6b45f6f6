/*
 * Checks the chart client without a server: each case builds reply variants in memory, hands them
 * to ApplySlice, OnUpdateEvent or the merge itself, and reads the client's tables back. A
 * TLoadedClient starts by applying a full reply, so a case begins with known rows and stamps, and
 * a later delta is merged into them. Table contents are compared as "key=value" text, which shows
 * in one string which rows exist and what a field holds. Listen comes after the load, so the
 * listener's counts cover only what the case does next.
 */
#include "ChartTables.h"

#include "AllocationChart/uAllocationChartClient.h"
#include "AllocationChart/uAllocationChartDataMerge.h"
#include "Common/uQuorvelApplication.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "Eventing/quorvel.eventing.event.h"

#include <gtest/gtest.h>

using namespace ChartTables;

namespace {

constexpr int Full = 1;
constexpr int Delta = 2;

// A client on an engine of its own, its tables loaded with a full reply.
struct TLoadedClient
{
    TIntf<IEventEngine> Engine{new TInternalEventEngine};
    TAllocationChartClient Client{Engine};
    int Calls = 0;
    QStringList Seen; // per call: bookings delta rows | vehicles delta rows

    // AStamp fills both stamp elements of the full reply, so the two tables start from the same
    // stamp whatever the stamps in their rows are.
    TLoadedClient(const QList<TBooking>& ABookings, const QList<TVehicle>& AVehicles, double AStamp = 45000)
    {
        Client.ApplySlice(Reply(Full, AStamp, AStamp, Bookings(ABookings), Vehicles(AVehicles)));
    }
    void Listen()
    {
        // The client passes a null table for a part it has no changes for. Writing "none" keeps
        // that apart from a table without rows, which gives an empty text. The lambda holds this,
        // so the struct must not be copied or moved once it listens.
        Client.SetListener([this](TAllocationChartClient*, TkbmMemTable* ABookings, TkbmMemTable* AVehicles) {
            ++Calls;
            Seen.append((ABookings ? Rows(ABookings, QStringLiteral("O_BKVEH"), QStringLiteral("O_Status"))
                                   : QStringLiteral("none"))
                        + u'|'
                        + (AVehicles ? Rows(AVehicles, QStringLiteral("RegistrationNo"), QStringLiteral("VStatus"))
                                     : QStringLiteral("none")));
        });
    }
    QString BookingRows(const char* AField = "O_Status")
    {
        return Rows(Client.BookingTable(), QStringLiteral("O_BKVEH"), QLatin1String(AField));
    }
    QString VehicleRows()
    {
        return Rows(Client.VehicleTable(), QStringLiteral("RegistrationNo"), QStringLiteral("VStatus"));
    }
};

} // namespace

// K2 is in both tables, so its status and name are replaced in place, while K3 is new: two rows
// and a delta of two give three rows, not four.
TEST(AllocationChartMerge, ANewKeyIsAppendedAndAKnownOneOverwrittenFieldByField)
{
    TLoadedClient c({{"K1", "BOOKING", "Ada", 45000.1}, {"K2", "ON HIRE", "Bob", 45000.2}}, {});
    TkbmMemTable delta;
    delta.LoadFromVariant(Bookings({{"K2", "RETURNED", "Bobby", 45000.3}, {"K3", "BOOKING", "Cy", 45000.4}}));
    TAllocationChartDataMerge::MergeBookings(&delta, c.Client.BookingTable());
    EXPECT_EQ(c.BookingRows(), QStringLiteral("K1=BOOKING,K2=RETURNED,K3=BOOKING"));
    EXPECT_EQ(c.BookingRows("O_Name"), QStringLiteral("K1=Ada,K2=Bobby,K3=Cy"));
    EXPECT_EQ(c.Client.BookingTable()->RecordCount(), 3);
}

TEST(AllocationChartMerge, AFieldCountMismatchRaisesAndLeavesTheTableAsItWas)
{
    TLoadedClient c({{"K1", "BOOKING", "Ada", 45000.1}}, {});
    TkbmMemTable delta;
    // The last argument makes the delta's columns differ in number from the client's. K1 stands
    // first in it, so a check made only after writing a row would show up as K1=RETURNED.
    delta.LoadFromVariant(Bookings({{"K1", "RETURNED", "Ada", 45000.2}, {"K9", "BOOKING", "Zed", 45000.3}}, true));
    EXPECT_THROW(TAllocationChartDataMerge::MergeBookings(&delta, c.Client.BookingTable()), EAssertionFailed);
    EXPECT_EQ(c.BookingRows(), QStringLiteral("K1=BOOKING"));
    // The same through a delta reply: it raises to its caller, the table stays.
    EXPECT_THROW(c.Client.ApplySlice(Reply(Delta, 0, 0, Bookings({{"K1", "RETURNED", "Ada", 45000.2}}, true), Null())),
                 EAssertionFailed);
    EXPECT_EQ(c.BookingRows(), QStringLiteral("K1=BOOKING"));
}

TEST(AllocationChartMerge, ClosedBookingsAndOffFleetVehiclesLeaveTheTablesByTheirExactStatus)
{
    struct TCase
    {
        const char* Status;
        bool Stays;
    };
    // The status is compared without its surrounding blanks but with its case: " ENQUIRY " goes,
    // "Cancelled" stays.
    const TCase bookings[] = {
        {"CANCELLED", false}, {" ENQUIRY ", false}, {"ENQUIRY", false}, {"Cancelled", true}, {"BOOKING", true}};
    for (const TCase& k : bookings) {
        // A fresh client for each status, because the row may be gone afterwards. K1 is loaded as
        // BOOKING first, so the delta has to find an existing row and take it out, bringing the
        // count from 1 to 0.
        TLoadedClient c({{"K1", "BOOKING", "Ada", 45000.1}}, {});
        c.Client.ApplySlice(Reply(Delta, 0, 0, Bookings({{"K1", k.Status, "Ada", 45000.2}}), Null()));
        EXPECT_EQ(c.Client.BookingTable()->RecordCount(), k.Stays ? 1 : 0) << k.Status;
        // A full load drops them as well.
        TLoadedClient loaded({{"K1", k.Status, "Ada", 45000.1}}, {});
        EXPECT_EQ(loaded.Client.BookingTable()->RecordCount(), k.Stays ? 1 : 0) << k.Status;
    }
    // The same rule for vehicles: the leading blank in " OFF_FLEET" does not save the row, but a
    // space in place of the underscore, or lower case, makes it another status.
    const TCase vehicles[] = {{"OFF_FLEET", false}, {"OFF FLEET", true}, {"off_fleet", true}, {" OFF_FLEET", false}};
    for (const TCase& k : vehicles) {
        TLoadedClient c({}, {{"DM24 ABC", "AVAILABLE", 45000.1}});
        c.Client.ApplySlice(Reply(Delta, 0, 0, Null(), Vehicles({{"DM24 ABC", k.Status, 45000.2}})));
        EXPECT_EQ(c.Client.VehicleTable()->RecordCount(), k.Stays ? 1 : 0) << k.Status;
    }
}

TEST(AllocationChartStamps, ADeltaTakesEachTablesStampFromItsRowsAndANullTableKeepsIts)
{
    // Bookings held: a Null bookings element re-reads their stamp from the rows.
    TLoadedClient held({{"K1", "BOOKING", "Ada", 45000.7}}, {{"R1", "AVAILABLE", 45000.1}}, 45000.5);
    held.Listen();
    EXPECT_EQ(held.Client.BookingsStamp().Value(), 45000.5); // a full reply's own stamps
    // The 45001 in both stamp elements is there to be ignored: the bookings stamp moves from
    // 45000.5 to K1's 45000.7, and the vehicles stamp becomes R2's 45000.9.
    held.Client.ApplySlice(Reply(Delta, 45001, 45001, Null(), Vehicles({{"R2", "AVAILABLE", 45000.9}})));
    EXPECT_EQ(held.Client.BookingsStamp().Value(), 45000.7);
    EXPECT_EQ(held.Client.VehiclesStamp().Value(), 45000.9);
    // The listener sees no bookings table although the bookings stamp has just changed, since no
    // booking row did.
    EXPECT_EQ(held.Seen, QStringList{QStringLiteral("none|R2=AVAILABLE")});

    // No bookings held: their stamp stays.
    TLoadedClient empty({}, {{"R1", "AVAILABLE", 45000.1}}, 45000.5);
    // With no booking row to read a stamp from, the client falls back neither to the reply's 45001
    // nor to zero.
    empty.Client.ApplySlice(Reply(Delta, 45001, 45001, Null(), Vehicles({{"R2", "AVAILABLE", 45000.9}})));
    EXPECT_EQ(empty.Client.BookingsStamp().Value(), 45000.5);

    // A delta that empties a table leaves its stamp as it was.
    TLoadedClient emptied({{"K1", "BOOKING", "Ada", 45000.2}}, {}, 45000.5);
    // The cancelled row's own 45000.8 is not kept either: the row leaves the table, and no row
    // remains to give a stamp.
    emptied.Client.ApplySlice(Reply(Delta, 45001, 45001, Bookings({{"K1", "CANCELLED", "Ada", 45000.8}}), Null()));
    EXPECT_EQ(emptied.Client.BookingTable()->RecordCount(), 0);
    EXPECT_EQ(emptied.Client.BookingsStamp().Value(), 45000.5);
}

TEST(AllocationChartStamps, AFullReplyTakesElementsOneAndTwoAndAnotherKindChangesNothing)
{
    TLoadedClient c({{"K1", "BOOKING", "Ada", 45000.2}}, {{"R1", "AVAILABLE", 45000.1}}, 45000.5);
    c.Listen();
    // The two stamps differ, so a swap of the elements would be noticed, and K7's 45000.1 shows
    // that a full reply does not look at its rows for a stamp. Vehicles({}) is a table without
    // rows, not a Null.
    c.Client.ApplySlice(Reply(Full, 45003, 45004, Bookings({{"K7", "ON HIRE", "Eve", 45000.1}}), Vehicles({})));
    EXPECT_EQ(c.Client.BookingsStamp().Value(), 45003.0);
    EXPECT_EQ(c.Client.VehiclesStamp().Value(), 45004.0);
    EXPECT_EQ(c.BookingRows(), QStringLiteral("K7=ON HIRE"));
    EXPECT_EQ(c.VehicleRows(), QString());
    EXPECT_EQ(c.Calls, 0); // a full load tells nobody by itself

    // Kind 3 is neither full nor delta, so its row and its later stamps are both left alone.
    c.Client.ApplySlice(Reply(3, 46000, 46000, Bookings({{"K8", "BOOKING", "Fay", 46000}}), Null()));
    c.Client.ApplySlice(QVariant(QVariantList{Delta})); // too short to be a reply
    EXPECT_EQ(c.BookingRows(), QStringLiteral("K7=ON HIRE"));
    EXPECT_EQ(c.Client.BookingsStamp().Value(), 45003.0);
    EXPECT_EQ(c.Calls, 0);

    // A full reply without a table: the rows go, the columns stay.
    c.Client.ApplySlice(Reply(Full, 45005, 45005, Null(), Null()));
    EXPECT_EQ(c.BookingRows(), QString());
    EXPECT_TRUE(c.Client.BookingTable()->FindField(QStringLiteral("O_BKVEH")));
}

TEST(AllocationChartListener, APushedEventIsAppliedOnlyWithExactlyOneValue)
{
    TLoadedClient c({{"K1", "BOOKING", "Ada", 45000.2}}, {});
    c.Listen();
    // Builds an update event as the engine would deliver it, with AValues as its whole list of
    // values.
    auto event = [&](const QVariantList& AValues) {
        TIntf<IEvent> e = c.Engine->CreateEvent();
        e->SetEventType(AllocationChartContract::UpdateEventType);
        e->GetProperties() = AValues;
        return e;
    };
    const QVariant delta = Reply(Delta, 0, 0, Bookings({{"K2", "BOOKING", "Bob", 45000.3}}), Null());
    // Both values are a valid delta, so it is their number that gets the event ignored, not their
    // content.
    c.Client.OnUpdateEvent(event({delta, delta}));
    c.Client.OnUpdateEvent(event({}));
    EXPECT_EQ(c.BookingRows(), QStringLiteral("K1=BOOKING"));
    EXPECT_EQ(c.Calls, 0);
    c.Client.OnUpdateEvent(event({delta}));
    EXPECT_EQ(c.BookingRows(), QStringLiteral("K1=BOOKING,K2=BOOKING"));
    EXPECT_EQ(c.Seen, QStringList{QStringLiteral("K2=BOOKING|none")});
}

TEST(AllocationChartListener, WithoutAListenerTheTablesChangeAndNobodyIsCalled)
{
    TLoadedClient c({{"K1", "BOOKING", "Ada", 45000.2}}, {});
    c.Listen();
    // The listener is set and then cleared, so this covers taking one away and not just never
    // having had one.
    c.Client.SetListener({});
    c.Client.ApplySlice(Reply(Delta, 0, 0, Bookings({{"K1", "ON HIRE", "Ada", 45000.3}}), Null()));
    EXPECT_EQ(c.BookingRows(), QStringLiteral("K1=ON HIRE"));
    EXPECT_EQ(c.Calls, 0);
}
