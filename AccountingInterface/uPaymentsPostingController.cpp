/*
 * Exports the payments of one day sheet through the hooks a target supplies, counting what was
 * posted and what failed. One query gives the rows, and each is copied into a payment object and
 * handed over. A failing payment is noted in ErrorList and the loop goes on, whereas a failing
 * begin or end counts against the whole sheet.
 */
#include "AccountingInterface/uPaymentsPostingController.h"

#include "AccountingInterface/qmPostingManager.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uDaySheet.h"
#include "Source/controls/UfrmExtendedInformationDlg.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <memory>

bool TPaymentsPostingController::PostPaymentsFromDaySheet(TDaySheet* ADaySheet, QProgressBar*, int& APosted,
                                                          int& AFailed)
{
    // Set before the first return, so a sheet without payments gives 0 posted, 0 failed and true.
    APosted = AFailed = 0;
    ErrorList.clear();
    const QString daySheetNo = ADaySheet->GetKeyValue().toString();
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> q(
        dl->CreateQuery(nullptr, QStringLiteral("TPaymentsPostingController.PostPaymentsFromDaySheet")));
    dl->OpenQuery(q.get(), {daySheetNo}, true, rlkTenMillion);
    if (q->IsEmpty())
        return true;
    auto text = [&q](const char* AField) { return q->FieldByName(QString::fromLatin1(AField))->AsString(); };
    auto show = [this] {
        if (!ErrorList.isEmpty())
            ShowExtendedInformationDlg(QStringLiteral("The following errors occured while exporting payments:"),
                                       ErrorList, false, QString());
    };
    // A begin that raises leaves the method here, so EndExport runs only after a BeginExport that
    // succeeded.
    try {
        BeginExport(daySheetNo);
    } catch (const Exception& e) {
        // No file to write to: none of the sheet's payments goes out.
        AFailed = q->RecordCount();
        ErrorList << QStringLiteral("Day sheet ") + daySheetNo + QStringLiteral(" : ") + e.Message();
        show();
        return false;
    }
    // One object serves all rows. Each pass sets all six fields, so nothing carries over from the
    // payment before.
    TPayment payment;
    for (q->First(); !q->Eof(); q->Next()) {
        payment.PaymentAmount = q->FieldByName(QStringLiteral("Payment"))->AsCurrency();
        payment.RentalAgreementNo = text("Rental No");
        // A receipt without a rental number goes out under the cash account code of the site that
        // took it.
        if (q->FieldByName(QStringLiteral("Rental No"))->IsNull() || payment.RentalAgreementNo.isEmpty())
            payment.RentalAgreementNo = PostingManager()->GetCashAccountNomCode(text("Taken at Site"));
        payment.PaymentType = text("Type");
        payment.DaySheetNo = text("Banking Sheet Ref");
        payment.AccountNo = text("Account No");
        payment.PaymentDate = q->FieldByName(QStringLiteral("Date"))->AsDateTime();
        try {
            ExportPayment(&payment);
            ++APosted;
        } catch (const Exception& e) {
            ++AFailed;
            ErrorList << QStringLiteral("Receipt No ") + text("Receipt No") + QStringLiteral(" : ") + e.Message();
        }
    }
    try {
        EndExport();
    } catch (const Exception& e) {
        // The file did not arrive: none of its payments reached the accounts.
        AFailed += APosted;
        // Cleared only after being added to the failures: 3 posted and 1 failed become 0 and 4.
        APosted = 0;
        ErrorList << QStringLiteral("Day sheet ") + daySheetNo + QStringLiteral(" : ") + e.Message();
    }
    show();
    return AFailed == 0;
}
