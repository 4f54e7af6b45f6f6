#include "BookingWindowTabFixture.h"

#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookingVehicleRegion.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"

#include <QScopeGuard>

namespace {

using TState = TBookingVehicleRegion::TState;
using TOffer = TBookingVehicleRegion::TOffer;

TEST(VehicleTabRulesTest, TheBookingsStateDecidesWhatTheVehicleRowsOffer)
{
    // Pre-hire, during hire, placed with a supplier, planned changeover, focused seq no, rows,
    // CENTRAL, central-reservation booking, central-reservation site, broker-network account.
    const struct
    {
        const char* Name;
        TState State;
        bool Select, Brokered, NewChangeover, CheckIn, Planned, Transfer, Sites;
    } cases[] = {
        {"pre-hire", {true, false, false, false, 1, 1}, true, false, false, false, false, false, true},
        {"pre-hire with a supplier", {true, false, true, false, 1, 1}, false, true, false, false, false, false, true},
        {"on hire", {false, true, false, false, 1, 1}, false, false, true, false, false, true, false},
        {"on hire with a planned changeover", {false, true, false, true, 1, 2}, false, false, false, true, true, true, false},
        {"the replaced row focused", {false, true, false, false, 1, 2}, false, false, true, true, false, true, false},
        {"the current row focused", {false, true, false, false, 2, 2}, false, false, true, false, false, true, false},
        {"after hire", {false, false, false, false, 2, 2}, false, false, false, false, false, false, false},
        {"a planned row after hire", {false, false, false, true, 2, 2}, false, false, false, false, false, false, false},
        {"central at a central site", {true, false, false, false, 1, 1, true, true, true}, true, false, false, false, false, false, true},
        {"central elsewhere", {true, false, false, false, 1, 1, true, true, false}, true, false, false, false, false, false, true},
        {"central booking on hire at a branch", {false, true, false, false, 1, 1, false, true, false}, false, false, true, false, false, false, false},
        {"central booking on hire at a central site", {false, true, false, false, 1, 1, false, true, true}, false, false, true, false, false, true, false},
        {"central network account on hire at a branch", {false, true, false, false, 1, 1, false, true, false, true}, false, false, true, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TOffer offer = TBookingVehicleRegion::Offer(c.State);
        EXPECT_EQ(offer.SelectVehicle, c.Select);
        EXPECT_EQ(offer.NewBrokeredVehicle, c.Brokered);
        EXPECT_EQ(offer.NewChangeover, c.NewChangeover);
        EXPECT_EQ(offer.CheckInChangeover, c.CheckIn);
        EXPECT_EQ(offer.PerformPlannedChangeover, c.Planned);
        EXPECT_EQ(offer.CancelPlannedChangeover, c.Planned);
        EXPECT_EQ(offer.Transfer, c.Transfer);
        EXPECT_EQ(offer.SitesEditable, c.Sites);
    }
}

using VehicleTabTest = BookingWindowTabTest;

TEST_F(VehicleTabTest, ALockedRowIsRefusedBeforeAnySearchAndTheButtonsFollowTheStatus)
{
    Exec(QStringLiteral("update \"BookVehicle\" set \"Lock Allocated Reg No\" = -1, BOOKING_LOCK_REASON_ID = 'GENERAL' where \"BKVeh\" = 'V1'"));
    auto booking = Loaded();
    TfrmBookingNew window(booking.get(), false);
    window.DoAllUI();
    TBookingVehicleRegion* region = window.VehicleRegion();
    EXPECT_FALSE(region->btnSelectVehicle->isHidden());
    EXPECT_TRUE(region->btnNewChangeover->isHidden());
    m_presenter.Forms.clear();
    region->btnSelectVehicle->click();
    EXPECT_EQ(LastMessage(), TBookingVehicleRegion::LockedText);
    EXPECT_TRUE(m_presenter.Forms.isEmpty());
}

TEST_F(VehicleTabTest, ALockNeedsTheRightAndALockedRowGetsTheGeneralReason)
{
    const auto saved = TBookingVehicleRegion::LockRight();
    const auto restore = qScopeGuard([&] { TBookingVehicleRegion::LockRight() = saved; });
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed ? "allowed" : "refused");
        auto booking = Loaded();
        TfrmBookingNew window(booking.get(), false);
        window.show();
        window.DoAllUI();
        QStringList asked;
        TBookingVehicleRegion::LockRight() = [&](const QString& ABookingNo) {
            asked << ABookingNo;
            return allowed;
        };
        window.VehicleRegion()->chkLock->click();
        EXPECT_EQ(asked, QStringList{QStringLiteral("B1")});
        TDataSet* row = booking->qryBookVehicle();
        EXPECT_EQ(row->FieldByName(QStringLiteral("Lock Allocated Reg No"))->AsInteger(), allowed ? -1 : 0);
        EXPECT_EQ(row->FieldByName(QStringLiteral("BOOKING_LOCK_REASON_ID"))->AsString(), allowed ? QStringLiteral("GENERAL") : QString());
        EXPECT_NE(row->State(), dsEdit);
    }
}

} // namespace
