/*
 * Tests the split billing window of booking B1 and the configuration it stores. Booking sets the
 * status, loads the booking and its split billing data, and the form is then prepared from that
 * configuration, in this order. The tests cover when a third party is mandatory, where the initial
 * tick comes from, what locks the controls and who is offered as payer.
 */
#include "BookingScreensFixture.h"

#include "Source/billing/uSplitBillingConfiguration.h"
#include "Source/booking-screens/fSplitBillingBookingConfiguration.h"
#include "Source/booking/UCSBOOKING.h"
#include "vcl/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// B1 of client #C1 with the driver #C2 as a possible third party.
class SplitBillingDialogsTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        Exec(
            QStringLiteral("insert into \"Client\" (\"Client No\", \"Name\", \"Name2\", \"Client Type\") values "
                           "('#C2', 'Payer', 'Pat', 'P')"));
        Exec(
            QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values "
                           "('D1', 'B1', '#C2')"));
    }
    // The status is written before loading because the form judges the loaded booking. The
    // configuration is loaded here too, so that GetSplitBillingBookingConfiguration can be handed
    // to Prepare.
    std::unique_ptr<TCSBOOKING> Booking(const QString& AStatus)
    {
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1' where \"Booking No\" = 'B1'").arg(AStatus));
        auto booking = Loaded();
        booking->LoadSplitBillingConfiguration();
        return booking;
    }
};

TEST_F(SplitBillingDialogsTest, AThirdPartyIsNeededOncePastPreHire)
{
    const struct
    {
        const char* Status;
        // Empty where OK must succeed without a third party: the three states before the hire
        // starts.
        const char* Refusal;
    } cases[] = {
        {"ENQUIRY", ""},
        {"BOOKING", ""},
        {"UNCONFIRMED", ""},
        {"ON HIRE", "Please Choose a 3rd Party"},
        {"RETURNED", "Please Choose a 3rd Party"},
    };
    for (const auto& c : cases) {
        // Removes the row stored by the previous case, so that the count below belongs to this
        // case and the form does not open with old settings.
        Exec(QStringLiteral("delete from split_billing_booking_configuration"));
        auto booking = Booking(QString::fromLatin1(c.Status));
        TfrmSplitBillingBookingConfiguration form(booking.get());
        form.Prepare(booking->GetSplitBillingBookingConfiguration());
        form.chkSplitBillBooking->setChecked(true);
        // The first entry stands for no third party: with it selected, OK is refused once the
        // booking is on hire.
        form.cmbThirdParty->setCurrentIndex(0);
        EXPECT_EQ(RefusalOf([&] { form.btnOKClick(); }), QString::fromLatin1(c.Refusal)) << c.Status;
        // A refused OK must store nothing, so the count is 0 with a refusal and 1 without.
        EXPECT_EQ(
            Value(QStringLiteral("select count(*) from split_billing_booking_configuration where BOOKING_ID = 'B1'")),
            QString::fromLatin1(*c.Refusal ? "0" : "1"))
            << c.Status;
    }
    // The same status that was refused in the loop now passes, because a third party is chosen.
    auto booking = Booking(QStringLiteral("ON HIRE"));
    TfrmSplitBillingBookingConfiguration form(booking.get());
    form.Prepare(booking->GetSplitBillingBookingConfiguration());
    form.chkSplitBillBooking->setChecked(true);
    // Entries carry the client number as data and show the name, so #C2 is found by number and
    // reads "Payer Pat".
    form.cmbThirdParty->setCurrentIndex(form.cmbThirdParty->findData(QStringLiteral("#C2")));
    EXPECT_EQ(form.cmbThirdParty->currentText(), QStringLiteral("Payer Pat"));
    form.btnOKClick();
    EXPECT_EQ(
        Value(QStringLiteral("select THIRD_PARTY_ID from split_billing_booking_configuration where BOOKING_ID = 'B1'")),
        QStringLiteral("#C2"));
}

TEST_F(SplitBillingDialogsTest, OpeningFollowsTheClientAndLocksOnceTheThirdPartyIsInvoiced)
{
    // The three stages build on each other: first the client's permission alone, then a stored
    // row, then an invoice.
    Exec(QStringLiteral("update \"Client\" set SPLIT_BILLING_ALLOWED = -1 where \"Client No\" = '#C1'"));
    {
        auto booking = Booking(QStringLiteral("BOOKING"));
        TfrmSplitBillingBookingConfiguration form(booking.get());
        form.Prepare(booking->GetSplitBillingBookingConfiguration());
        EXPECT_TRUE(form.chkSplitBillBooking->isChecked()) << "no row yet: the client allows split billing";
        EXPECT_TRUE(form.chkSplitBillBooking->isEnabled());
    }
    // The row says no while the client still allows split billing, so an unticked box proves that
    // the row takes precedence.
    Exec(
        QStringLiteral("insert into split_billing_booking_configuration (BOOKING_ID, SPLIT_BILL_BOOKING, "
                       "THIRD_PARTY_ID) values ('B1', 0, '#C2')"));
    {
        auto booking = Booking(QStringLiteral("ON HIRE"));
        TfrmSplitBillingBookingConfiguration form(booking.get());
        form.Prepare(booking->GetSplitBillingBookingConfiguration());
        EXPECT_FALSE(form.chkSplitBillBooking->isChecked()) << "the row decides once it exists";
        EXPECT_EQ(form.cmbThirdParty->currentData().toString(), QStringLiteral("#C2"));
        EXPECT_TRUE(form.chkSplitBillBooking->isEnabled());
    }
    // An invoice of B1 addressed to the third party #C2. Status and stored row are the same as in
    // the stage before, where the box was enabled, so the invoice is what locks both controls.
    Exec(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", "
                       "\"ClientNo\") values ('#SP1', '77', 3, 'B1', '#C2')"));
    auto booking = Booking(QStringLiteral("ON HIRE"));
    TfrmSplitBillingBookingConfiguration form(booking.get());
    form.Prepare(booking->GetSplitBillingBookingConfiguration());
    EXPECT_FALSE(form.chkSplitBillBooking->isEnabled()) << "invoiced to the third party";
    EXPECT_FALSE(form.cmbThirdParty->isEnabled());
}

TEST_F(SplitBillingDialogsTest, TheBookingsOwnClientIsNotOfferedAsTheThirdParty)
{
    // Makes the booking's own client an additional driver as well, since the drivers are where the
    // third parties come from. Without this row its absence would prove nothing.
    Exec(QStringLiteral(
        "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values ('D2', 'B1', '#C1')"));
    auto booking = Booking(QStringLiteral("ON HIRE"));
    TfrmSplitBillingBookingConfiguration form(booking.get());
    form.Prepare(booking->GetSplitBillingBookingConfiguration());
    // findData returns -1 for a missing entry. The check on #C2 after it shows that the list was
    // filled at all.
    EXPECT_EQ(form.cmbThirdParty->findData(QStringLiteral("#C1")), -1);
    EXPECT_NE(form.cmbThirdParty->findData(QStringLiteral("#C2")), -1);
}

} // namespace
