/*
 * Presses Report Accident in the vehicle details window and in both check-in windows, and checks
 * what reaches the claims interface. When a test calls Register, the UI manager registry hands out
 * the fixture's recording object, which notes the booking, client and registration of each call.
 * The second test leaves the interface unregistered to get the "not available" message, then turns
 * the setting off and expects the button to be gone.
 */
#include "BookingScreensFixture.h"

#include "Source/booking-screens/IPersonalInjuryClaimReporting.h"
#include "Source/booking-screens/fBookVehicleDetails.h"
#include "Source/booking-screens/fCheckIn.h"
#include "Source/booking-screens/fCheckInNew.h"
#include "Source/booking-screens/uCheckInItem.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "middleware/mwClientQuery.h"

#include <QStringList>

namespace {

// What the claims subsystem was asked to show.
class TRecordingClaimReporting : public IPersonalInjuryClaimReporting
{
public:
    QList<QStringList> Calls;
    void ShowReportedClaims(const QString& ABookingNo, const QString& AClientNo,
                            const QString& ARegistrationNo) override
    {
        Calls.append({ABookingNo, AClientNo, ARegistrationNo});
    }
};

// Booking B1 of client #C1 with vehicle "DM24 ABC", returned.
class ReportAccidentTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'RETURNED'"));
        Exec(QStringLiteral("update \"BookVehicle\" set \"Status\" = 'RETURNED', \"Current Site\" = 'HQ'"));
    }
    void Register()
    {
        // The registry is given a pointer to a member of this fixture, so ownership stays here.
        // The registration itself is kept in m_registrations.
        m_registrations.Add(
            TUIManagerRegistry::Register<IPersonalInjuryClaimReporting>([this] { return &m_reporting; }));
    }
    TRecordingClaimReporting m_reporting;
};

TEST_F(ReportAccidentTest, EveryReportAccidentButtonOpensTheReportsOfItsBooking)
{
    Register();
    const QStringList expected{QStringLiteral("B1"), QStringLiteral("#C1"), QStringLiteral("DM24 ABC")};
    auto booking = Loaded();
    {
        // Each window lives in its own block and is destroyed before the next one is made on the
        // same booking.
        std::unique_ptr<TfrmBookVehicleDetails> details(TfrmBookVehicleDetails::CreateForBooking(booking.get()));
        details->Prepare();
        ASSERT_TRUE(details->btnReportAccident->isEnabled());
        details->btnReportAccident->click();
    }
    {
        std::unique_ptr<TfrmCheckIn> classic(TfrmCheckIn::CreateForBooking(booking.get()));
        classic->UpdateActions();
        TQuorvelButton* button = classic->ActionButton(TCheckInWindow::caReportAccident);
        // Asserted rather than expected, since the following lines dereference the button.
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("Report Accident"));
        EXPECT_TRUE(button->isEnabled());
        button->click();
    }
    {
        // The check-in item is filled from the current row of qryBookVehicle, so the cursor is
        // placed on the vehicle first.
        booking->GotoFirstBookVehicle();
        std::unique_ptr<TCheckInItem> item =
            TCheckInManager::GetInstance()->CreateCheckInItem(booking.get(), QStringLiteral("DM24 ABC"));
        item->CreateFields(booking->qryBookVehicle());
        item->PopulateData(booking->qryBookVehicle(), !booking->GetStatusIsAfterHire());
        std::unique_ptr<TfrmCheckInNew> window(TfrmCheckInNew::CreateForBooking(booking.get(), item.get(), false));
        window->Prepare();
        TQuorvelButton* button = window->ActionButton(TCheckInWindow::caReportAccident);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled());
        button->click();
    }
    // The count is asserted before the loop, because an empty list would let the loop pass without
    // comparing anything.
    ASSERT_EQ(m_reporting.Calls.size(), 3);
    for (const QStringList& call : m_reporting.Calls)
        EXPECT_EQ(call, expected);
}

TEST_F(ReportAccidentTest, WithoutTheClaimsTheButtonSaysSoAndWithoutTheSettingItIsNotOffered)
{
    auto booking = Loaded();
    {
        std::unique_ptr<TfrmBookVehicleDetails> details(TfrmBookVehicleDetails::CreateForBooking(booking.get()));
        details->Prepare();
        // Register was not called in this test, so the click finds no claims interface and reports
        // its name.
        details->btnReportAccident->click();
        EXPECT_EQ(LastMessage(), QStringLiteral("IPersonalInjuryClaimReporting is not available yet"));
    }
    // The booking is already loaded, but the windows below are created after this change and must
    // follow the new value.
    SetBool("PERSONAL_INJURY_CLAIM_REGISTERED", false);
    std::unique_ptr<TfrmCheckIn> classic(TfrmCheckIn::CreateForBooking(booking.get()));
    // The check-in window leaves the action out of its list, while the details window keeps the
    // button and hides it.
    EXPECT_FALSE(classic->OfferedActions().contains(TCheckInWindow::caReportAccident));
    std::unique_ptr<TfrmBookVehicleDetails> details(TfrmBookVehicleDetails::CreateForBooking(booking.get()));
    details->Prepare();
    // A child of a window that was never shown is not visible in any case, so without this call
    // the next check would prove nothing.
    details->show();
    EXPECT_FALSE(details->btnReportAccident->isVisible());
}

} // namespace
