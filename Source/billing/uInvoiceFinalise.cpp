/*
 * Finalising runs in a fixed order: choose the number, mark the invoice finalised, change an
 * interim bill to its final type, then optionally save, update the booking and store a PDF. The
 * number comes first because its source depends on the type the invoice still has. It may stay
 * blank at that point, with a request left through NumberOnSave for the save to meet. The
 * remaining methods decide on consolidation and remove archived reports once the invoice has
 * changed.
 */
#include "Source/billing/uInvoice.h"

#include "Common/uInvoiceConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelReportServiceHelper.h"
#include "Common/uReportConfigGroup.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "Source/billing/IInvoiceBookings.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

// Invoices finalised, numbered and turned into their final type, with the booking's side.

bool TInvoice::IsConsolidatedInvoicingClient()
{
    const QString clientNo = GetClientNo();
    if (clientNo.isEmpty())
        return false;
    TMWClientQuery* client = GetClientDataset();
    // The client is reloaded only when the dataset is closed, empty or holds another client.
    // LoadClient must fill this same dataset, as the pointer is read again below.
    if (!client->Active() || client->IsEmpty()
        || client->FieldByName(QStringLiteral("Client No"))->AsString() != clientNo)
        LoadClient(clientNo);
    // -1 is the stored form of true; a client not found counts as not consolidated.
    return !client->IsEmpty()
           && client->FieldByName(QStringLiteral("CONSOLIDATED_INVOICING_ENABLED"))->AsInteger() == -1;
}

void TInvoice::Finalise(const QString& AManualNumber, bool AStorePdfCopy, bool ASkipRecalculation,
                        bool ARecalculateOnlyIfLinesChanged, bool AAsFinalInvoice, bool ASaveAfter)
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    const bool allTypes = config->InvoiceConfigGroup()->GetConsolidatedInvoiceAllTypesCanBeConsolidated();
    // Read before SetFinalInvoiceType changes it; the branches below test the old type.
    const int type = GetInvoiceType();
    const bool consolidating = (type == itInterimBill || allTypes) && IsConsolidatedInvoicingClient();

    if (GetConsolidateInvoice() == -1 && consolidating) {
        // The consolidated invoice made later carries the number.
        SetInvoiceNo(QString());
    } else if (type == itInterimBill && consolidating) {
        SetInvoiceNo(QString());
    } else if ((config->SetupTableSettingsGroup()->GetSundInvManualInvNo() && TInvoiceManager::IsSundryType(type))
               || (type == itInterimBill && !AManualNumber.isEmpty())) {
        SetInvoiceNo(AManualNumber);
        InvoiceManager()->ApplySitePrefix(this);
    } else if (config->InvoiceConfigGroup()->GetManualPurchaseInvoiceNumbers() && TInvoiceManager::IsSundryType(type)
               && TInvoiceManager::IsPurchaseType(type)) {
        SetInvoiceNo(AManualNumber);
    } else if (GetInvoiceNo().isEmpty()) {
        // Reached only without a number, so one already given is kept. An empty result leaves the
        // field blank until the save.
        SetInvoiceNo(AssignInvoiceNumber(AAsFinalInvoice));
    }
    SetFinalised(true);
    SetFinalInvoiceType(AAsFinalInvoice);

    if (ASaveAfter) {
        // Totals are recalculated before the save so that the stored row carries them. With
        // ARecalculateOnlyIfLinesChanged, untouched lines leave the totals as they are.
        if (!ASkipRecalculation && (!ARecalculateOnlyIfLinesChanged || GetInvoiceLines()->IsModified()))
            RecalculateTotals();
        Save();
        UpdateBookingToSumOfInterimBills();
    }
    if (AStorePdfCopy) {
        try {
            StoreInvoicePdf();
        } catch (const std::exception&) {
            // A report that cannot be stored now is made when the invoice is printed.
        }
    }
}

// Tries the booking's number, then the description, then a new draw. For the final part of a
// booking, an unused booking number 5001 is returned; if it is used, a description such as 5001A
// is tried, and if that is used too the result is empty and the number is left to the save.
QString TInvoice::AssignInvoiceNumber(bool AAsFinalInvoice)
{
    const QString bookingNo = GetBookingNo();
    const bool finalPart = !bookingNo.isEmpty() && GetFinalPBInv();
    QString number;
    bool bookingExists = false;
    QString bookingNumber;
    IInvoiceBookings* bookings = nullptr;
    if (finalPart && AAsFinalInvoice) {
        bookings = TUIManagerRegistry::Require<IInvoiceBookings>();
        bookingExists = bookings->GetFinalInvoiceNo(bookingNo, bookingNumber);
        if (bookingExists && !bookingNumber.isEmpty() && !TInvoiceManager::InvoiceNumberUsed(bookingNumber))
            number = bookingNumber;
    }
    if (number.isEmpty() && finalPart && !GetDescription().isEmpty())
        number = GetDescription();
    // The booking takes the invoice's number in the save that stores the invoice.
    const QString finalOf = bookings && bookingExists && bookingNumber.isEmpty() ? bookingNo : QString();
    if (number.isEmpty() || TInvoiceManager::InvoiceNumberUsed(number)) {
        // A new number is drawn by the save, so that a save refused burns none.
        const QString source = InvoiceManager()->NumberSourceOf(this, false, GetInterimBilled());
        if (source == QLatin1String("R") || source == QLatin1String("S"))
            NumberOnSave(source, finalOf);
        return QString();
    }
    // The number is already known, so no source is passed; the save only has to give it to the
    // booking.
    if (!finalOf.isEmpty())
        NumberOnSave(QString(), finalOf);
    return number;
}

// Only an interim bill changes type. With AAsFinalInvoice and -3 days it becomes a credit note;
// with 0 days or more, or when not final, it becomes a component invoice for a consolidating
// client and a sales invoice otherwise.
void TInvoice::SetFinalInvoiceType(bool AAsFinalInvoice)
{
    if (GetInvoiceType() != itInterimBill)
        return;
    const bool consolidating = IsConsolidatedInvoicingClient();
    if (!AAsFinalInvoice || GetNoDays() >= 0) {
        SetInvoiceType(consolidating ? itComponentInvoice : itSalesInvoice);
        return;
    }
    if (consolidating
        && QuorvelConfigManager()->InvoiceConfigGroup()->GetConsolidatedInvoiceAllTypesCanBeConsolidated())
        SetConsolidateInvoice(-1);
    SetInvoiceType(itCreditNote);
}

// The answer is worked out once and kept in m_sumOfBills, including false for an invoice without a
// booking.
bool TInvoice::GetIsSumOfBillsBooking()
{
    if (!m_sumOfBills) {
        const QString bookingNo = GetBookingNo();
        m_sumOfBills = !bookingNo.isEmpty()
                       && TUIManagerRegistry::Require<IInvoiceBookings>()->GetBookingContractAs(bookingNo) == 1;
    }
    return *m_sumOfBills;
}

void TInvoice::UpdateBookingToSumOfInterimBills()
{
    const QString bookingNo = GetBookingNo();
    if (bookingNo.isEmpty() || !GetFinalPBInv() || !GetIsSumOfBillsBooking())
        return;
    TUIManagerRegistry::Require<IInvoiceBookings>()->UpdateTotalsToSumOfInterimBills(bookingNo);
}

void TInvoice::StoreInvoicePdf()
{
    TReportConfigGroup* reports = QuorvelConfigManager()->ReportConfigGroup();
    if (!reports->GetCacheReports())
        return;
    TQuorvelReportServiceHelper helper;
    helper.GenerateReport(QStringLiteral("RELATED_ITEM_ID"), GetInvoiceID(),
                          reports->GetReportInternalInvoiceOriginal(), true, false, QStringLiteral("ExportFile.pdf"));
}

void TInvoice::DeleteArchivedReports()
{
    if (IsModified())
        DropArchivedReports();
}

bool TInvoice::ArchivedReportsOutdated()
{
    return IsModified() && GetPrinted().trimmed() != QLatin1String("P") && GetInvsPosted() == 0;
}

// Deletes the original and the copy whatever the state of the invoice; DeleteArchivedReports
// checks for changes first.
void TInvoice::DropArchivedReports()
{
    TReportConfigGroup* reports = QuorvelConfigManager()->ReportConfigGroup();
    const QString id = GetInvoiceID();
    TQuorvelReportServiceHelper helper;
    helper.DeleteReports(
        {{id, reports->GetReportInternalInvoiceOriginal()}, {id, reports->GetReportInternalInvoiceCopy()}});
}
