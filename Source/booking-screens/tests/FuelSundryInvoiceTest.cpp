/*
 * Checks the fuel charge dialog from the litres entered to the invoice stored, under both settings
 * of the net-rate switch. Prepare sets the litres, RecalculateCharge turns them and the rate into
 * net, VAT and gross, and CreateFuelSundryInvoice writes the header with its line and returns the
 * new invoice's id. The second test shows that with no litres nothing is stored and the dialog
 * stays open.
 */
#include "BookingScreensFixture.h"

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Source/booking-screens/fFuelSundryInvoice.h"
#include "Source/booking/UCSBOOKING.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>

namespace {

class FuelSundryInvoiceTest : public BookingScreensTest
{};

TEST_F(FuelSundryInvoiceTest, TwentyLitresMakeOneFinalisedGrossFuelLine)
{
    SetBool("BOOKING_FUEL_RATE_IS_NET", false);
    QuorvelConfigManager()
        ->FindRepository(QuorvelDBSettings())
        ->WriteString(QStringLiteral("BOOKING_FUEL_SUNDRY_INVOICE_NOTE"), nullptr, QStringLiteral("Fuel used on hire"));
    auto booking = Loaded();
    TfrmFuelSundryInvoice form(QStringLiteral("DM24 ABC"), true, booking.get());
    form.Prepare(20);
    // 20 litres at 1.45 make 29.00. With the net setting off that is the gross amount, so net plus
    // VAT must come back to 29.
    form.edtRatePerLitre->setValue(1.45);
    form.RecalculateCharge();
    EXPECT_TRUE(form.lblRatePerLitre->text().endsWith(QStringLiteral(" Rate Per Litre (Gross)")));
    EXPECT_EQ(form.edtGross->text(), QStringLiteral("29.00")) << "a gross price per litre";
    EXPECT_GT(form.edtVat->text().toDouble(), 0) << "VAT charged";
    EXPECT_DOUBLE_EQ(form.edtNet->text().toDouble() + form.edtVat->text().toDouble(), 29.0);
    const QString id = form.CreateFuelSundryInvoice();
    ASSERT_FALSE(id.isEmpty());
    const QString header = QStringLiteral(" from \"Invoice Header\" where INVOICE_ID = '%1'").arg(id);
    EXPECT_EQ(Value(QStringLiteral("select \"Type\"") + header), QStringLiteral("10"));
    EXPECT_EQ(Value(QStringLiteral("select FINALISED") + header), QStringLiteral("-1"));
    EXPECT_EQ(Value(QStringLiteral("select \"BookingNo\"") + header), QStringLiteral("B1"));
    EXPECT_EQ(Value(QStringLiteral("select REGISTRATION_NO") + header), QStringLiteral("DM24 ABC"));
    EXPECT_EQ(Value(QStringLiteral("select \"Notes\"") + header), QStringLiteral("Fuel used on hire"));
    // One string covers the number of lines, the item reference and the total; with a count of 1
    // each max is that line's own value.
    EXPECT_EQ(Value(QStringLiteral("select count(*) || '|' || max(\"Item_Ref\") || '|' || max(\"GrossTotal\") from "
                                   "\"Invoice Item\" where \"InvoiceNo\" = '%1'")
                        .arg(id)),
              QStringLiteral("1|FUEL|29"));
}

TEST_F(FuelSundryInvoiceTest, NoLitresMeansNothingToInvoiceAndTheCaptionFollowsTheSetting)
{
    SetBool("BOOKING_FUEL_RATE_IS_NET", true);
    auto booking = Loaded();
    TfrmFuelSundryInvoice form(QString(), true, booking.get());
    // A negative quantity is taken as 0, which creation then refuses.
    form.Prepare(-1);
    EXPECT_EQ(form.edtLitres->value(), 0);
    EXPECT_TRUE(form.lblRatePerLitre->text().endsWith(QStringLiteral(" Rate Per Litre (Net)")));
    EXPECT_EQ(RefusalOf([&] { form.CreateFuelSundryInvoice(); }),
              QStringLiteral("Cannot create an invoice for 0 (zero)"));
    // The click handler answers the same refusal with an empty id and leaves the modal result
    // unset, which keeps the dialog open.
    EXPECT_EQ(form.CreateInvoiceClick(false), QString()) << "the dialog stays open";
    EXPECT_EQ(form.ModalResult(), mrNone);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Header\" where \"BookingNo\" = 'B1'")),
              QStringLiteral("0"));
}

} // namespace
