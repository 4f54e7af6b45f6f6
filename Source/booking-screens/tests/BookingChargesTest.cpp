/*
 * Checks a booking's charges window: which edits call for a recalculation, what closing keeps or
 * restores, what the booking's state, site and settings lock, how the two discount fields affect
 * each other, and when a fuel invoice may be made. Most tests go through Display, which has the
 * booking module open the window and runs the test's lambda on it while it is open. Window and
 * test share the module's charge line dataset, so edits made on the dataset drive the form. The
 * last test compares button names with the seeded rights.
 */
#include "BookingScreensFixture.h"

#include <QScopeGuard>

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "Source/booking-screens/UfrmBKCharges.h"
#include "Source/booking-screens/UfrmBookingCheckOutDates.h"
#include "Source/booking-screens/UfrmBookingNew.h"
#include "Source/booking-screens/uBookingScreens.h"
#include "Source/booking/uBooking.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/DBCtrls.h"
#include "ui/LayoutGroups.h"
#include "ui/PageControl.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace {

class BookingChargesTest : public BookingScreensTest
{
protected:
    void SetUp() override
    {
        BookingScreensTest::SetUp();
        Exec(
            QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) "
                           "values ('L3', 'B1', 3, 'FUEL', 30, 6)"));
        // Without a where clause, so every booking in the table gets these totals; 140 net and 28
        // VAT make the 168 gross.
        Exec(QStringLiteral("update \"Booking\" set \"Sub Total\" = 140, \"Vat Amount\" = 28, \"Gross Total\" = 168"));
    }
    // Opens the window through the booking module as the booking window does; AAct is what the
    // user does in it.
    int Display(TCSBOOKING& ADm, const std::function<void(TfrmBKCharges&)>& AAct)
    {
        // Counts the forms opened, so zero tells a caller that AAct never ran.
        int shown = 0;
        m_presenter.OnForm = [&](TForm& AForm) {
            ++shown;
            // The cast is to a reference, so a form of another type throws std::bad_cast instead
            // of passing on a null.
            AAct(dynamic_cast<TfrmBKCharges&>(AForm));
            return mrNone;
        };
        ADm.DisplayCharges();
        // The handler captures locals by reference and must be gone before they leave scope.
        m_presenter.OnForm = nullptr;
        return shown;
    }
    // Moves the shared dataset to the item's row and tells whether it was found. Later Edit,
    // FieldByName and Post calls work on that row, which is why the result is asserted before an
    // edit.
    static bool Line(TDataSet* ALines, const char* AItem)
    {
        return ALines->Locate(QStringLiteral("Item_Ref"), QString::fromLatin1(AItem));
    }
};

TEST_F(BookingChargesTest, LineEditsMarkARecalculationExceptFixedLinesAndBillTicks)
{
    auto dm = Loaded();
    TDataSet* lines = dm->qryCHRGLINE();
    Display(*dm, [&](TfrmBKCharges& AForm) {
        // A fuel line typed into drops back to browse with no marker.
        ASSERT_TRUE(Line(lines, "FUEL"));
        lines->Edit();
        EXPECT_EQ(lines->State(), dsBrowse);
        EXPECT_FALSE(AForm.FirstEditMarker());
        EXPECT_FALSE(AForm.lblRecalcRequired->isVisible());

        // A tick in a bill column asks no recalculation.
        ASSERT_TRUE(Line(lines, "CDW"));
        TGridColumn* bill = AForm.grdChargeItems->ColumnForField(QStringLiteral("BILL_CLIENT"));
        // Edit on the dataset names no column, so the focused grid cell is what tells a bill tick
        // from another change. It has to be moved before Edit is called.
        AForm.grdChargeItems->View()->setCurrentIndex(
            AForm.grdChargeItems->View()->model()->index(AForm.grdChargeItems->FocusedDisplayRow(), bill->Index()));
        lines->Edit();
        lines->Cancel();
        EXPECT_FALSE(AForm.FirstEditMarker());

        // Any other edit does, and the markers keep the window open whichever way it closes.
        TGridColumn* units = AForm.grdChargeItems->ColumnForField(QStringLiteral("No_Units"));
        AForm.grdChargeItems->View()->setCurrentIndex(
            AForm.grdChargeItems->View()->model()->index(AForm.grdChargeItems->FocusedDisplayRow(), units->Index()));
        lines->Edit();
        lines->FieldByName(QStringLiteral("No_Units"))->SetAsInteger(4);
        lines->Post();
        EXPECT_TRUE(AForm.FirstEditMarker());
        EXPECT_TRUE(AForm.lblRecalcRequired->isVisible());
        EXPECT_TRUE(AForm.btnRecalcCharges->isEnabled());
        // Starting a second edit is enough to set the further marker; it is checked before
        // anything is posted, and the edit is then cancelled.
        lines->Edit();
        EXPECT_TRUE(AForm.FurtherEditMarker());
        lines->Cancel();
        for (TQuorvelButton* close : {AForm.pbOK, AForm.pbCancel}) {
            // Cleared before each click, so that LastMessage cannot be left over from the other
            // button.
            m_presenter.Messages.clear();
            close->click();
            // A result still at mrNone shows that the click did not end the window.
            EXPECT_EQ(AForm.ModalResult(), mrNone) << close->objectName().toStdString();
            EXPECT_EQ(LastMessage(), TfrmBKCharges::RecalcRequiredMessage);
        }
        AForm.close();
        EXPECT_TRUE(AForm.isVisible()) << "the close box is refused too";
        // A recalculation clears both markers.
        AForm.AfterRecalc();
        EXPECT_FALSE(AForm.FirstEditMarker() || AForm.FurtherEditMarker());
        EXPECT_FALSE(AForm.btnRecalcCharges->isEnabled());
        AForm.pbCancel->click();
    });
}

TEST_F(BookingChargesTest, ClosingWithoutSaveRestoresTheBookingAndItsLines)
{
    // One loaded booking serves all three cases, so each has to leave the CDW line as it found it.
    auto dm = Loaded();
    TDataSet* lines = dm->qryCHRGLINE();
    const struct
    {
        const char* How;
        std::function<void(TfrmBKCharges&)> Close;
        int Units;
    } cases[] = {{"close box", [](TfrmBKCharges& F) { F.close(); }, 1},
                 {"Cancel", [](TfrmBKCharges& F) { F.pbCancel->click(); }, 1},
                 {"Save", [](TfrmBKCharges& F) { F.pbOK->click(); }, 6}};
    for (const auto& c : cases) {
        Display(*dm, [&](TfrmBKCharges& AForm) {
            ASSERT_TRUE(Line(lines, "CDW"));
            lines->Edit();
            lines->FieldByName(QStringLiteral("No_Units"))->SetAsInteger(6);
            lines->Post();
            // Clears the markers set by the edit; with them in place all three ways of closing
            // would be refused and the restore could not be seen.
            AForm.AfterRecalc();
            c.Close(AForm);
        });
        ASSERT_TRUE(Line(lines, "CDW"));
        const QVariant units = lines->FieldByName(QStringLiteral("No_Units"))->AsVariant();
        // The restored line may hold no units at all, which is read as 1. After the close box or
        // Cancel a null thus matches the expected 1, while Save must have kept the 6.
        EXPECT_EQ(units.isNull() ? 1 : units.toInt(), c.Units) << c.How;
        // Only the saving case changes the line for good, so its units are cleared again for
        // whatever case may follow it.
        if (c.Units == 6) {
            lines->Edit();
            lines->FieldByName(QStringLiteral("No_Units"))->Clear();
            lines->Post();
        }
    }
}

TEST_F(BookingChargesTest, PercentageAndAmountOfTheDiscountEachZeroTheOther)
{
    // The discount takes its VAT rate from the booking's period.
    Exec(QStringLiteral("update \"Booking\" set VAT_PERIOD_ID = 'vp-2011'"));
    auto dm = Loaded();
    Display(*dm, [&](TfrmBKCharges& AForm) {
        AForm.edtLessAmount->setFocus();
        AForm.edtLessAmount->setText(QStringLiteral("10"));
        // Setting the text in code does not move the focus away, so the handler for leaving the
        // field is called by hand. An amount of 10 must set the percentage to 0 and add a RENTDISC
        // line.
        AForm.LessAmountLeft();
        EXPECT_EQ(AForm.sedLessPercentage->value(), 0);
        EXPECT_TRUE(Line(dm->qryCHRGLINE(), "RENTDISC")) << LastMessage().toStdString();
        // Now the other way round: a percentage of 10 must turn the amount back to 0.00 and leave
        // no fixed gross total.
        AForm.sedLessPercentage->setValue(10);
        AForm.LessPercentageLeft();
        EXPECT_EQ(AForm.edtLessAmount->text(), QStringLiteral("0.00"));
        EXPECT_FALSE(dm->GetFixedGrossTotal());
        AForm.pbCancel->click();
    });
}

TEST_F(BookingChargesTest, RentalLinesWaitForEditWhenTheSettingLocksThem)
{
    SetBool("BOOKING_PREVENT_EDITING_OF_BOOKING_CHARGES", true);
    auto dm = Loaded();
    TDataSet* lines = dm->qryCHRGLINE();
    Display(*dm, [&](TfrmBKCharges& AForm) {
        EXPECT_FALSE(AForm.pbEditCharges->isHidden());
        ASSERT_TRUE(Line(lines, "RENT"));
        // A locked line does not raise an error: Edit simply leaves the dataset in browse, so the
        // state is the thing to check.
        lines->Edit();
        EXPECT_EQ(lines->State(), dsBrowse);
        AForm.pbEditCharges->click();
        EXPECT_TRUE(AForm.pbEditCharges->isHidden());
        // The dataset was not moved since RENT was located, so this repeats the same Edit with
        // only the button pressed in between.
        lines->Edit();
        EXPECT_EQ(lines->State(), dsEdit);
        lines->Cancel();
        AForm.pbCancel->click();
    });
}

TEST_F(BookingChargesTest, TheBookingsStateAndSiteDecideWhatCanBeChanged)
{
    // Update is pasted into the set clause of the statement below. EditShown is about pbEdit,
    // which is expected only for a checked in booking that is not final invoiced.
    const struct
    {
        const char* Name;
        const char* Update;
        bool LinesEnabled;
        bool EditShown;
    } cases[] = {
        {"booked here", "\"Status\" = 'BOOKING'", true, false},
        {"checked in", "\"Status\" = 'CHECKED IN', FINALINVOICED = 0", true, true},
        {"final invoiced", "\"Status\" = 'CHECKED IN', FINALINVOICED = -1", true, false},
        {"central reservation at a site without the flag", "\"Status\" = 'BOOKING', \"CResBooking\" = -1", false,
         false},
    };
    for (const auto& c : cases) {
        // A case sets just the columns it names, so the flags are reset first. Without this the
        // central reservation case would inherit FINALINVOICED = -1 from the case before it.
        Exec(QStringLiteral("update \"Booking\" set \"CResBooking\" = 0, FINALINVOICED = 0"));
        Exec(
            QStringLiteral("update \"Booking\" set %1 where \"Booking No\" = 'B1'").arg(QString::fromLatin1(c.Update)));
        auto dm = Loaded();
        Display(*dm, [&](TfrmBKCharges& AForm) {
            EXPECT_EQ(AForm.lcgChargeLines->isEnabled(), c.LinesEnabled) << c.Name;
            EXPECT_EQ(AForm.lcgItems->isEnabled(), c.LinesEnabled) << c.Name;
            EXPECT_EQ(AForm.lcgLess->isEnabled(), c.LinesEnabled) << c.Name;
            // isHidden reports the button's own state, whereas isVisible would also depend on its
            // parents being shown.
            EXPECT_EQ(!AForm.pbEdit->isHidden(), c.EditShown) << c.Name;
            // Changing the rate, the pages and Cancel stay available in all four cases, even where
            // the line groups are disabled.
            EXPECT_TRUE(AForm.pbChangeRate->isEnabled()) << c.Name;
            EXPECT_TRUE(AForm.pgeControls->isEnabled() && AForm.pbCancel->isEnabled()) << c.Name;
            AForm.pbCancel->click();
        });
    }
    // After check-in, "Edit" refuses once an invoice is printed.
    Exec(QStringLiteral("update \"Booking\" set \"Status\" = 'CHECKED IN', FINALINVOICED = 0, \"CResBooking\" = 0"));
    // The booking now matches the "checked in" case above except for this printed invoice, so the
    // refusal can be put down to the invoice.
    Exec(
        QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"BookingNo\", \"InvoiceNo\", \"Printed\") values "
                       "('I1', 'B1', 'S1', 'P')"));
    auto dm = Loaded();
    Display(*dm, [&](TfrmBKCharges& AForm) {
        EXPECT_FALSE(AForm.EditAfterCheckIn());
        EXPECT_EQ(LastMessage(), QStringLiteral("Unable to amend booking. An invoice has already been printed."));
        EXPECT_FALSE(AForm.pbOK->isEnabled());
        AForm.pbCancel->click();
    });
}

TEST_F(BookingChargesTest, AFuelInvoiceNeedsAConfirmedBookingWhichIsSavedFirst)
{
    const struct
    {
        const char* Status;
        bool Dialog;
        const char* Message;
    } cases[] = {{"BOOKING", true, ""}, {"ENQUIRY", false, "Payments cannot be taken on an unconfirmed booking."}};
    QStringList asked;
    TfrmBKCharges::FuelSundryInvoiceDialog() = [&asked](TCSBOOKING*, const QString& ARegistration, bool AChargeVat,
                                                        double ALitres) {
        // Gives "DM24 ABC 1 -1" for the confirmed booking: the registration, then 1 because Charge
        // VAT is stored as -1 and arrives as true, then -1 passed for the litres.
        asked << QStringLiteral("%1 %2 %3").arg(ARegistration).arg(AChargeVat).arg(ALitres);
        return QStringLiteral("INV1");
    };
    // The handler is reached through the class and outlives this test, while it refers to the
    // local list. The guard resets it however the test ends.
    const auto restore = qScopeGuard([] { TfrmBKCharges::FuelSundryInvoiceDialog() = nullptr; });
    for (const auto& c : cases) {
        Exec(QStringLiteral("update \"Booking\" set \"Status\" = '%1', \"Charge VAT\" = -1")
                 .arg(QString::fromLatin1(c.Status)));
        auto dm = Loaded();
        TfrmBKCharges charges(dm.get());
        asked.clear();
        m_presenter.Messages.clear();
        // An enquiry is not confirmed here: the question is answered No.
        m_presenter.OnMessage = [](const TMessageRequest& ARequest) {
            // Only the question beginning with "Cannot create" gets No; other messages, such as
            // the payments one that the enquiry ends on, are closed with OK.
            return ARequest.Text.startsWith(u"Cannot create") ? mrNo : mrOk;
        };
        charges.pbCreateFuelInvoice->click();
        m_presenter.OnMessage = nullptr;
        EXPECT_EQ(asked, c.Dialog ? QStringList{QStringLiteral("DM24 ABC 1 -1")} : QStringList()) << c.Status;
        // Only the last message is compared, since the enquiry raises a question before its
        // refusal. The confirmed booking must raise none at all.
        EXPECT_EQ(m_presenter.Messages.isEmpty() ? QString() : m_presenter.Messages.last().Text,
                  c.Dialog ? QString() : QString::fromLatin1(c.Message))
            << c.Status;
    }
}

TEST_F(BookingChargesTest, EveryButtonOfTheseWindowsIsARightBothSeededRolesHold)
{
    auto dm = Loaded();
    TfrmBKCharges charges(dm.get());
    TfrmBookingCheckOutDates dates(dm.get());
    TfrmBookingNew window(dm.get(), false);
    window.show();
    QStringList items;
    // These two windows are searched for their buttons, so one added there needs a right for both
    // roles or this test fails. The buttons of the booking window are listed by hand below, so a
    // new one is covered only once it is added to the list. The casts give both pointers the one
    // type that the braced list needs.
    for (TForm* form : {static_cast<TForm*>(&charges), static_cast<TForm*>(&dates)})
        for (TQuorvelButton* b : form->findChildren<TQuorvelButton*>())
            items << form->objectName() + u'.' + b->objectName();
    for (TQuorvelButton* b :
         {window.btnCheckOut, window.btnChargeDetails, window.btnRecalc, window.btnFixAll, window.btnCalculator,
          window.btnNewPersonal, window.btnNewCompany, window.btnClientDetails, window.btnCheckLicence})
        items << window.objectName() + u'.' + b->objectName();
    items << window.objectName() + QStringLiteral(".btnRefresh")
          << window.objectName() + QStringLiteral(".chkPossibleExtension")
          << QStringLiteral("frmBooking.PossibleExtension");
    for (const char* driverButton :
         {"btnAssignDriver", "btnUnassignDriver", "btnDriverDetails", "btnSetPrimaryDriver", "pbCheckAddDriverLicence",
          "btnAddContact", "btnEditContact", "btnDeleteContact", "pbReportRisk"})
        items << window.objectName() + u'.' + QString::fromLatin1(driverButton);
    // These rights do not come from a button of the windows above, so their names are given
    // exactly as stored.
    items << QStringLiteral("95") << QStringLiteral("BookingValidateCheckOut.New Conflicting Bookings")
          << QStringLiteral("frmBookingValidateExtend.MOT Due Date");
    // The count must be exactly 1 for each item and role: 0 means the role lacks the right, and 2
    // or more means an item or its grant is stored twice.
    for (const QString& item : items)
        for (const char* role : {"ROLE-ADMIN", "ROLE-BRANCH"})
            EXPECT_EQ(
                Value(QStringLiteral("select count(*) from SECCONITEMS i join SECROLEDEFS d on d.SECITEMID = i.PKEY "
                                     "where i.ITEMNAME = '%1' and d.SECROLEID = '%2'")
                          .arg(item, QString::fromLatin1(role))),
                QStringLiteral("1"))
                << item.toStdString() << " " << role;
}

} // namespace
