/*
 * Checks the window that chooses between the client's billing schedule, a custom one for the
 * booking, and opting out of interim billing. The tests seed client and booking configurations by
 * SQL as needed, load the booking and open the form through Open, which passes it the
 * configurations held by the booking. They then press Edit, click the choices and confirm with OK,
 * and look at the controls, the stored rows or the flag on the open booking. Rows are inserted
 * before Open, since that is where the configurations are loaded.
 */
#include "BookingScreensFixture.h"

#include "Source/billing/fraBillingConfiguration.h"
#include "Source/billing/fraScheduleConfiguration.h"
#include "Source/billing/uBillingConfiguration.h"
#include "Source/billing/uScheduleConfiguration.h"
#include "Source/booking-screens/fBookingBillingSchedule.h"
#include "Source/booking/UCSBOOKING.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The seeded booking B1 of client #C1, with the configurations the engine loads for it.
class BookingBillingScheduleTest : public BookingScreensTest
{
protected:
    // Gives client #C1 an active weekly schedule and a billing configuration with the given
    // CONTRACT_AS. The weekly frequency lets a test see from the checked radio button that the
    // client's schedule is the one shown.
    void ClientSchedule(int AContractAs = 1)
    {
        Exec(
            QStringLiteral("insert into schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, "
                           "RELATED_ITEM_TYPE, SCHEDULE_TYPE, "
                           "IS_ACTIVE, FREQUENCY, \"INTERVAL\", DURATION, MINIMUM_SCHEDULE_DAYS, INVOICE_IN_ARREARS) "
                           "values ('sc-client', '#C1', 'CLIENT', 'BILLING', -1, 'WEEKLY', 2, -1, -1, 0)"));
        Exec(QStringLiteral("insert into billing_configuration (BILLING_CONFIGURATION_ID, RELATED_ITEM_ID, "
                            "RELATED_ITEM_TYPE, CONTRACT_AS) "
                            "values ('bc-client', '#C1', 'CLIENT', %1)")
                 .arg(AContractAs));
    }
    // Gives B1 its own active schedule, daily with an interval of 14, which the frame shows as
    // "every X days" and so cannot be mistaken for the client's weekly one.
    void BookingSchedule()
    {
        Exec(
            QStringLiteral("insert into schedule_configuration (SCHEDULE_CONFIGURATION_ID, RELATED_ITEM_ID, "
                           "RELATED_ITEM_TYPE, SCHEDULE_TYPE, "
                           "IS_ACTIVE, FREQUENCY, \"INTERVAL\", DURATION, MINIMUM_SCHEDULE_DAYS, INVOICE_IN_ARREARS) "
                           "values ('sc-booking', 'B1', 'BOOKING', 'BILLING', -1, 'DAILY', 14, -1, -1, 0)"));
        Exec(
            QStringLiteral("insert into billing_configuration (BILLING_CONFIGURATION_ID, RELATED_ITEM_ID, "
                           "RELATED_ITEM_TYPE, CONTRACT_AS) "
                           "values ('bc-booking', 'B1', 'BOOKING', 0)"));
    }
    // The configurations are loaded before Prepare because its arguments are read from the
    // booking. The form goes on working with that booking, so the caller declares the booking
    // first and keeps it alive longer than the form.
    std::unique_ptr<TfrmBookingBillingSchedule> Open(TCSBOOKING* ABooking, bool AEditable = true)
    {
        ABooking->LoadBillingConfiguration();
        auto form = std::make_unique<TfrmBookingBillingSchedule>(ABooking);
        form->Prepare(ABooking->GetBookingScheduleConfiguration(), ABooking->GetClientScheduleConfiguration(),
                      AEditable, ABooking->GetDefaultBillingConfiguration(), ABooking->GetClientBillingConfiguration(),
                      ABooking->GetBookingBillingConfiguration(), ABooking->GetDefaultScheduleConfiguration());
        return form;
    }
};

TEST_F(BookingBillingScheduleTest, AnOptedOutBookingOpensOnTheClientsConfigurationsReadOnly)
{
    ClientSchedule();
    // Stored before loading, so the form meets a booking that has already opted out.
    Exec(QStringLiteral("update \"Booking\" set OPT_OUT_OF_INTERIM_BILLING = -1 where \"Booking No\" = 'B1'"));
    auto booking = Loaded();
    auto form = Open(booking.get());
    EXPECT_TRUE(form->rbOptOut->isChecked());
    EXPECT_TRUE(form->frameScheduleConfiguration->radEveryDayOfWeek->isChecked()) << "the client's weekly schedule";
    EXPECT_FALSE(form->frameScheduleConfiguration->isEnabled());
    EXPECT_FALSE(form->pnlUseBillingSchedule->isEnabled()) << "read-only until Edit";
    form->pbEditClick();
    EXPECT_TRUE(form->pnlUseBillingSchedule->isEnabled());
    EXPECT_TRUE(form->rbOptOut->isChecked());
    EXPECT_FALSE(form->frameScheduleConfiguration->isEnabled()) << "opting out edits no schedule";
}

TEST_F(BookingBillingScheduleTest, WithoutAClientScheduleCustomIsChosenOnTheGlobalConfiguration)
{
    auto booking = Loaded();
    auto form = Open(booking.get());
    // Neither a client nor a booking schedule is seeded, so there is no client default to offer
    // and custom is the choice left.
    EXPECT_FALSE(form->rbUseDefaultScheduleConfiguration->isEnabled());
    EXPECT_TRUE(form->rbUseCustomScheduleConfiguration->isChecked());
    EXPECT_TRUE(form->frameScheduleConfiguration->radMonthly->isChecked()) << "the GLOBAL calendar month";
    form->pbEditClick();
    EXPECT_TRUE(form->frameScheduleConfiguration->isEnabled());
    form->frameScheduleConfiguration->chkActive->setChecked(true);
    ASSERT_TRUE(form->btnOKClick());
    // The columns are joined without separators, and the minus signs belong to the numbers:
    // MONTHLY, then interval -2, then active -1 from the ticked box.
    EXPECT_EQ(
        Value(QStringLiteral(
            "select FREQUENCY || \"INTERVAL\" || IS_ACTIVE from schedule_configuration where RELATED_ITEM_ID = 'B1'")),
        QStringLiteral("MONTHLY-2-1"))
        << "the custom schedule is the booking's own record";
    EXPECT_EQ(Value(QStringLiteral("select RELATED_ITEM_TYPE from billing_configuration where RELATED_ITEM_ID = 'B1'")),
              QStringLiteral("BOOKING"));
}

TEST_F(BookingBillingScheduleTest, OptingOutAsksAndSetsTheFlagOnlyOnYes)
{
    ClientSchedule();
    auto booking = Loaded();
    auto form = Open(booking.get());
    // Edit comes before the click, because the form opens read-only and QAbstractButton::click
    // does nothing on a disabled button.
    form->pbEditClick();
    form->rbOptOut->click();
    m_presenter.OnMessage = [](const TMessageRequest&) { return mrNo; };
    // Answering No makes OK return false and leaves the flag alone, and the same form can then be
    // confirmed again with Yes.
    EXPECT_FALSE(form->btnOKClick());
    EXPECT_FALSE(booking->GetOptOutOfInterimBilling());
    m_presenter.OnMessage = [](const TMessageRequest&) { return mrYes; };
    EXPECT_TRUE(form->btnOKClick());
    EXPECT_TRUE(booking->GetOptOutOfInterimBilling()) << "written into the open booking, saved with it";
}

TEST_F(BookingBillingScheduleTest, SwitchingFromCustomToClientDeletesTheBookingsOwnConfigurations)
{
    ClientSchedule();
    BookingSchedule();
    auto booking = Loaded();
    auto form = Open(booking.get());
    // With both sets of rows present the booking's own wins over the client's.
    EXPECT_TRUE(form->rbUseCustomScheduleConfiguration->isChecked());
    EXPECT_TRUE(form->frameScheduleConfiguration->radEveryXDays->isChecked());
    form->pbEditClick();
    form->rbUseDefaultScheduleConfiguration->click();
    EXPECT_TRUE(form->frameScheduleConfiguration->radEveryDayOfWeek->isChecked()) << "the client's shown";
    ASSERT_TRUE(form->btnOKClick());
    // Both counts drop from 1 to 0. They filter on B1, so the client's rows, stored under #C1,
    // play no part in them.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from schedule_configuration where RELATED_ITEM_ID = 'B1'")),
              QStringLiteral("0"));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from billing_configuration where RELATED_ITEM_ID = 'B1'")),
              QStringLiteral("0"));
}

TEST_F(BookingBillingScheduleTest, ComboTariffsAndTheEndOfBookingFixContractAs)
{
    ClientSchedule(0);
    // The single blank as tariff period is what makes this booking count as one with combo
    // tariffs.
    Exec(QStringLiteral("update \"Booking\" set TARIFF_PERIOD_ID = ' ' where \"Booking No\" = 'B1'"));
    auto booking = Loaded();
    auto form = Open(booking.get());
    form->pbEditClick();
    form->rbUseCustomScheduleConfiguration->click();
    EXPECT_FALSE(form->frameBillingConfiguration->rbInterimBills->isEnabled())
        << "combo tariffs bill only as a sum of bills";
    EXPECT_TRUE(form->frameBillingConfiguration->rbSumOfBills->isChecked());
    // Billing to the end of the booking overrides the combo rule: the forced choice flips from sum
    // of bills to interim bills, and the other button is now the disabled one.
    form->frameScheduleConfiguration->radBillToEndOfBooking->click();
    EXPECT_TRUE(form->frameBillingConfiguration->rbInterimBills->isChecked())
        << "the end of the booking is one corrective invoice";
    EXPECT_FALSE(form->frameBillingConfiguration->rbSumOfBills->isEnabled());

    form->rbUseDefaultScheduleConfiguration->click();
    ASSERT_TRUE(form->btnOKClick());
    // Must stop the test when no message came, since last() may not be called on an empty list.
    ASSERT_FALSE(m_presenter.Messages.isEmpty());
    EXPECT_TRUE(m_presenter.Messages.last().Text.startsWith(
        QStringLiteral("This booking is configured to use Combo Tariffs.")));
}

TEST_F(BookingBillingScheduleTest, ABookingAfterHireIsOnlyLookedAt)
{
    // Both schedules exist, so the default button found disabled below cannot be explained by a
    // missing client schedule, which disables it too.
    ClientSchedule();
    BookingSchedule();
    auto booking = Loaded();
    auto form = Open(booking.get(), false);
    EXPECT_FALSE(form->btnOK->isEnabled());
    // Calls the handler itself and not the button, so the handler has to keep the controls locked
    // when the form was prepared as not editable.
    form->pbEditClick();
    EXPECT_FALSE(form->rbUseDefaultScheduleConfiguration->isEnabled());
    EXPECT_FALSE(form->frameScheduleConfiguration->isEnabled());
}

} // namespace
