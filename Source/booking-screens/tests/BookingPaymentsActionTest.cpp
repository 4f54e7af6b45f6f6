/*
 * Checks when payments may be taken on a booking: not while it is an enquiry that the user
 * declines to confirm, and not for an account client when the setting bars it. The action runs
 * without the booking window, with its confirmation callback and the presenter's answers supplied
 * by the test.
 */
#include "BookingScreensFixture.h"

#include "Source/booking-screens/uBookingPaymentsAction.h"
#include "Source/booking/UCSBOOKING.h"

namespace {

class BookingPaymentsActionTest : public BookingScreensTest
{};

TEST_F(BookingPaymentsActionTest, AnEnquiryAnsweredNoOpensNothing)
{
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'ENQUIRY' where \"Booking No\" = 'B1'"));
    auto booking = Loaded();
    TBookingPaymentsAction action(booking.get());
    int confirmations = 0;
    // Counts the calls and reports success, so a wrongly made confirmation would show in the count
    // below.
    action.ConfirmBooking = [&] { return ++confirmations, true; };
    m_presenter.OnMessage = [](const TMessageRequest&) { return mrNo; };
    // Any form that opens fails the test; cancelling it lets the run go on.
    m_presenter.OnForm = [](TForm&) -> TModalResult {
        ADD_FAILURE() << "no window opens";
        return mrCancel;
    };
    EXPECT_EQ(RefusalOf([&] { action.Execute(); }),
              QStringLiteral("Payments cannot be taken on an unconfirmed booking."));
    // The answer No must stop the action before it reaches the callback.
    EXPECT_EQ(confirmations, 0);
    ASSERT_FALSE(m_presenter.Messages.isEmpty());
    EXPECT_EQ(m_presenter.Messages.first().Text,
              QStringLiteral(
                  "Payments cannot be taken on an unconfirmed booking.\r\nWould you like to confirm the booking now?"));
}

TEST_F(BookingPaymentsActionTest, AccountClientsMayBeBarredFromPayments)
{
    // Only an account number together with the setting bars payment; either one alone does not.
    const struct
    {
        const char* Account;
        bool Disabled;
        bool CanPay;
    } cases[] = {{"", true, true}, {"ACC1", false, true}, {"ACC1", true, false}};
    for (const auto& c : cases) {
        Exec(QStringLiteral("update \"Client\" set \"Account No\" = '%1' where \"Client No\" = '#C1'")
                 .arg(QString::fromLatin1(c.Account)));
        SetBool("DISABLE_PAYMENTS_FOR_ACCOUNT_CUSTOMERS", c.Disabled);
        auto booking = Loaded();
        EXPECT_EQ(TBookingPaymentsAction::CanTakePayments(booking.get()), c.CanPay) << c.Account << c.Disabled;
    }
}

} // namespace
