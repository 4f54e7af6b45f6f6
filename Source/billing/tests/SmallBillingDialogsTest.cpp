/*
 * Tests two small billing dialogs: the invoice picker, whose list depends on the booking and on
 * sales or purchase, and the credit limit warning. The picker is checked first through its query
 * and then through SelectInvoice(), with a scripted presenter standing in for the user. The
 * warning form is driven directly, without being shown.
 */
#include "InvoiceRecordsFixture.h"
#include "RecordedDialogs.h"

#include "Source/billing/UfrmAccountLimitWarning.h"
#include "Source/billing/fSelectInvoice.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace {

class SmallBillingDialogsTest : public InvoiceRecordsTest
{
protected:
    // AID fills both the key and the invoice number, since arg() replaces each occurrence of %1.
    void AddInvoice(const QString& AID, int AType, const QString& ABooking = QStringLiteral("SB1"))
    {
        Sql(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", "
                           "\"ClientNo\", \"GrossTotal\") "
                           "values ('%1', '%1', %2, '%3', '#C1002', 12)")
                .arg(AID)
                .arg(AType)
                .arg(ABooking));
    }
};

TEST_F(SmallBillingDialogsTest, SelectInvoiceOffersTheBookingsSalesOrPurchaseInvoices)
{
    // I1 belongs to neither group and must never be offered.
    for (const auto& [id, type] :
         {std::pair{"S3", 3}, {"S11", 11}, {"S10", 10}, {"S12", 12}, {"I1", 1}, {"P17", 17}, {"P16", 16}})
        AddInvoice(QString::fromLatin1(id), type);
    // A sales type on another booking, to prove that the list is limited by booking.
    AddInvoice(QStringLiteral("OTHER"), 3, QStringLiteral("SB2"));
    const struct
    {
        const char* Case;
        bool Purchase;
        const char* Booking;
        QStringList Offered;
    } cases[] = {
        {"sales types grouped together", false, "SB1", {"S10", "S11", "S12", "S3"}},
        {"purchase types", true, "SB1", {"P16", "P17"}},
        {"a booking without invoices", false, "NONE", {}},
    };
    for (const auto& c : cases) {
        TfrmSelectInvoice form(c.Purchase, QString::fromLatin1(c.Booking));
        QStringList offered;
        for (form.Query()->First(); !form.Query()->Eof(); form.Query()->Next())
            offered << form.Query()->FieldByName(QStringLiteral("INVOICE_ID"))->AsString();
        // Sorting removes any dependence on the query's order. It compares text, which is why S3
        // comes after S12.
        offered.sort();
        EXPECT_EQ(offered, c.Offered) << c.Case;
    }
    // The brackets keep the OR terms together behind the leading AND; without them other bookings
    // would match.
    EXPECT_EQ(TfrmSelectInvoice::TypeCondition(false),
              QStringLiteral("AND (\"Type\" = 3 OR \"Type\" = 11 OR \"Type\" = 10 OR \"Type\" = 12)"));

    TRecordedDialogs dialogs;
    dialogs.Install();
    TModalResult answer = mrOk;
    // The cast holds because SelectInvoice() is the one source of forms here.
    dialogs.Presenter.OnForm = [&](TForm& AForm) {
        auto& form = static_cast<TfrmSelectInvoice&>(AForm);
        form.grdInvoiceListView->SetFocusedRecord(0);
        return answer;
    };
    // Which row comes first is not fixed, so just a non-empty id is expected.
    EXPECT_FALSE(SelectInvoice(false, QStringLiteral("SB1")).isEmpty()) << "OK on a row";
    EXPECT_EQ(SelectInvoice(false, QStringLiteral("NONE")), QString()) << "OK on an empty list";
    answer = mrCancel;
    // A row has the focus here too, so the empty result comes from the cancel alone.
    EXPECT_EQ(SelectInvoice(false, QStringLiteral("SB1")), QString()) << "cancelled";
}

TEST_F(SmallBillingDialogsTest, AccountLimitWarningKeepsItsLineUnlessGivenOneAndAnswersYesOrNo)
{
    TfrmAccountLimitWarning form;
    // MessageText is still unset, so the form's own line must survive.
    form.FormShow();
    EXPECT_EQ(form.memWarning->toPlainText(),
              QStringLiteral("This booking will take the Account over its Credit Limit. Do you wish to override?"));
    form.MessageText = QStringLiteral("Over the limit by 12.00");
    form.FormShow();
    EXPECT_EQ(form.memWarning->toPlainText(), QStringLiteral("Over the limit by 12.00"));
    form.pbNo->click();
    EXPECT_EQ(form.ModalResult(), mrNo);
    form.pbYes->click();
    EXPECT_EQ(form.ModalResult(), mrYes);
}

} // namespace
