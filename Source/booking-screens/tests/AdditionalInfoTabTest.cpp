/*
 * Tests the Additional Info tab of the booking window against the test database. One test fills
 * the tab in, saves the booking and reads the values back by SQL and through a second load; the
 * other checks for which booking statuses the VOR box can be used. Both load a booking, build a
 * window on it and call DoAllUI before looking at the controls.
 */
#include "BookingWindowTabFixture.h"

#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookingAdditionalInfoTab.h"
#include "Source/booking-screens/uBookingVehicleRegion.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/controls/uQuorvelDBCheckBox.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DBDateTimeEdit.h"
#include "ui/PageControl.h"

#include <QCoreApplication>
#include <QDir>

namespace {

using AdditionalInfoTabTest = BookingWindowTabTest;

// QLineEdit::setText does not emit textEdited, which Qt reserves for the user's typing. The signal
// is sent by hand so that slots connected to it run.
void Type(QLineEdit* AEdit, const QString& AText)
{
    AEdit->setText(AText);
    emit AEdit->textEdited(AText);
}

TEST_F(AdditionalInfoTabTest, TheTabHoldsItsFieldsAndWhatIsTypedThereIsSaved)
{
    auto booking = Loaded();
    TfrmBookingNew window(booking.get(), false);
    window.show();
    window.DoAllUI();
    TBookingAdditionalInfoTab* tab = window.AdditionalInfoTab();
    // Includes controls owned by the window and by its vehicle region, not just by the tab object;
    // isAncestorOf checks where they really sit.
    for (QWidget* control : std::initializer_list<QWidget*>{
             window.dedGraceMinutes, window.cbPickupSite, window.cbReturnSite, window.VehicleRegion()->btnTransfer,
             tab->dedSecondId, tab->dckVOR, tab->dedReason, tab->dedDriverName})
        EXPECT_TRUE(window.tsAdditionalInfo->isAncestorOf(control)) << control->objectName().toStdString();
    EXPECT_EQ(tab->dedSecondIdDate->toolTip(), QStringLiteral("Second Id. Date"));
    EXPECT_TRUE(tab->dckVOR->isEnabled()) << "pre-hire";

    const std::pair<QLineEdit*, const char*> typed[] = {
        {tab->dedSecondId, "PASSPORT 123"},   {tab->dedSecondIdDate, "01/02/2026"}, {tab->dedFuelRate, "1.55"},
        {tab->dedReason, "ACCIDENT"},         {tab->dedReasonStatus, "OPEN"},       {tab->dedGarageName, "Fixit"},
        {tab->dedGarageTown, "Norwich"},      {tab->dedGarageTelNo, "01603 1"},     {tab->dedDriverName, "Dan Driver"},
        {tab->dedBillingAddress, "1 Bill St"}};
    for (const auto& [edit, text] : typed)
        Type(edit, QString::fromLatin1(text));
    tab->dckContractHire->click();
    tab->dckVOR->click();
    window.pgeMisc->SetActivePage(window.tsAdditionalInfo);
    // Lets pending layout and paint events run before the page is grabbed as an image.
    QCoreApplication::processEvents();
    // QPixmap::save does not create directories, so the path is made first.
    QDir().mkpath(QStringLiteral("/tmp/dlg"));
    EXPECT_TRUE(window.tsAdditionalInfo->grab().save(QStringLiteral("/tmp/dlg/additional-info.png")));
    const double typedDate = tab->dedSecondIdDate->Value().Value();
    // Shows that the typed text became a date. Days count from 30 December 1899, so 1 February
    // 2026 is 46054 and 2 January 2026 is 46024; either reading passes, while an empty date of 0
    // fails.
    EXPECT_GT(typedDate, 46000);
    booking->SaveBooking();

    // One query joins the columns with a separator. In standard SQL a null operand makes the whole
    // concatenation null, so a single column left null fails the comparison. The two ticked boxes
    // read back as -1.
    EXPECT_EQ(Value(QStringLiteral("select \"Second Id\" || '|' || BKREASON || '|' || BKREASONSTATUS || '|' || "
                                   "GARAGE_NAME || '|' || GARAGE_TOWN "
                                   "|| '|' || GARAGE_TELNO || '|' || DRIVER_NAME || '|' || BILLING_ADDRESS || '|' || "
                                   "CONTRACTHIRE || '|' || VOR "
                                   "from \"Booking\" where \"Booking No\" = 'B1'")),
              QStringLiteral("PASSPORT 123|ACCIDENT|OPEN|Fixit|Norwich|01603 1|Dan Driver|1 Bill St|-1|-1"));
    // Compared as a number, so the way the database formats the rate as text does not matter.
    EXPECT_DOUBLE_EQ(
        Value(QStringLiteral("select \"Fuel_Rate_Per_Litre\" from \"Booking\" where \"Booking No\" = 'B1'")).toDouble(),
        1.55);
    // A second load shows that the date reached the server rather than just the first booking's
    // dataset.
    auto again = Loaded();
    EXPECT_DOUBLE_EQ(
        again->qryBooking()->FieldByName(QStringLiteral("CLIENT_IDENTIFICATION_DATE"))->AsDateTime().Value(),
        typedDate);
    // The flag follows to the primary vehicle row.
    EXPECT_EQ(Value(QStringLiteral("select VOR from \"BookVehicle\" where \"BKVeh\" = 'V1'")), QStringLiteral("-1"));
}

// Runs the same window over one status before the hire and two after it has begun.
TEST_F(AdditionalInfoTabTest, ExcludeFromUtilisationIsOfferedOnlyBeforeTheHire)
{
    for (const auto& [status, enabled] :
         {std::pair{"BOOKING", true}, std::pair{"ON HIRE", false}, std::pair{"CHECKED IN", false}}) {
        SCOPED_TRACE(status);
        // The status is changed in the database before Loaded, so the booking and the window start
        // out with it.
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1'").arg(QLatin1String(status)));
        auto booking = Loaded();
        TfrmBookingNew window(booking.get(), false);
        window.DoAllUI();
        EXPECT_EQ(window.AdditionalInfoTab()->dckVOR->isEnabled(), enabled);
    }
}

} // namespace
