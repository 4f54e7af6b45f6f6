/*
 * Compares stored invoices with the accounting package and writes a difference row for each
 * comparison that goes through. PostSelectedInvoices takes the ids in order and hands each to
 * VerifyInvoice, which loads the invoice, looks its number up in the package, subtracts the
 * amounts and inserts the result. VerifyInvoice signals trouble by throwing, and the loop turns
 * that into a text in AErrors.
 */
#include "Source/billing/uInvoicePostingController.h"

#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceManager.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QProgressBar>

bool TSageInvoicePostingController::PostSelectedInvoices(TInvoiceDetails*, QStringList& AProcessed,
                                                         QProgressBar* AProgress, bool, const QStringList& AInvoiceIDs,
                                                         QStringList& AErrors)
{
    // Tested before the dialog, so a real posting is refused even for an empty list and nobody is
    // asked to confirm it.
    if (!DryRun)
        throw EInvoicePostingController(QStringLiteral("Posting to the accounting package is not available"));
    if (MessageDlg(QStringLiteral("Compare %1 invoice(s) with the accounting package?").arg(AInvoiceIDs.size()),
                   mtConfirmation, {mbYes, mbNo})
        != mrYes)
        return false;
    if (AProgress) {
        AProgress->setRange(0, int(AInvoiceIDs.size()));
        AProgress->setValue(0);
    }
    for (const QString& id : AInvoiceIDs) {
        // The try sits inside the loop so that one failing invoice does not stop the rest. An id
        // reaches AProcessed only when VerifyInvoice returns; otherwise its message goes to
        // AErrors.
        try {
            VerifyInvoice(id);
            AProcessed.append(id);
        } catch (const Exception& e) {
            AErrors.append(e.Message());
        }
        // Failures advance the bar too, so it ends at the number of ids. processEvents lets the
        // bar repaint, but other pending events also run between two invoices.
        if (AProgress) {
            AProgress->setValue(AProgress->value() + 1);
            QCoreApplication::processEvents();
        }
    }
    return true;
}

void TSageInvoicePostingController::VerifyInvoice(const QString& AInvoiceID)
{
    std::unique_ptr<TInvoice> invoice = InvoiceManager()->NewInvoice();
    invoice->LoadInvoiceByInvoiceID(AInvoiceID, false);
    if (invoice->GetDataset()->IsEmpty())
        throw EInvoicePostingController(QStringLiteral("Invoice \"%1\" not found").arg(AInvoiceID));
    const int type = invoice->GetInvoiceType();
    if (!TInvoiceManager::IsPostableType(type))
        throw EInvoicePostingController(
            QStringLiteral("Unable to Dry Run Invoices of type \"%1\"").arg(TInvoiceManager::GetInvoiceTypeName(type)));
    IAccountingPackageInvoices::TPostedInvoice posted;
    const bool found = m_package->FindInvoice(invoice->GetInvoiceNo(), type, posted);
    // The difference is invoice minus package, and a missing invoice counts as zero there: net 100
    // against 80 stores 20, against nothing 100.
    const Currency net = invoice->GetNetTotal() - (found ? posted.Net : Currency());
    const Currency vat = invoice->GetVatAmount() - (found ? posted.Vat : Currency());
    QString info;
    // Absence is tested first, because an invoice with zero totals has no difference either and
    // would otherwise be reported as matching.
    if (!found)
        info = QStringLiteral("Not found in the accounting package");
    else if (net == Currency() && vat == Currency())
        info = QStringLiteral("Matches the accounting package");
    else
        info = QStringLiteral("Differs from the accounting package");
    QString key;
    TQuorvelBusinessObject::GeneratePkey(key);
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> insert(
        layer->CreateQuery(nullptr, QStringLiteral("TSageInvoicePostingController.InsertInvoiceDifference")));
    // Matching invoices get a row as well, with both differences zero. The keys must equal the
    // parameter names of the query, and a found invoice is flagged with -1.
    const QList<QPair<const char*, QVariant>> values = {
        {"ID", key},
        {"INVOICE_ID", AInvoiceID},
        {"INVOICE_NO", invoice->GetInvoiceNo()},
        {"INVOICE_NO2", invoice->GetInvoiceNo()},
        {"OLD_INVOICE_NUMBER", found ? posted.OldInvoiceNumber : QString()},
        {"BOOKING_ID", invoice->GetBookingNo()},
        {"INVOICE_TYPE", type},
        {"NET_DIFFERENCE", net.ToDouble()},
        {"VAT_DIFFERENCE", vat.ToDouble()},
        {"IS_IN_ACCOUNTING_PACKAGE", found ? -1 : 0},
        {"ADDITIONAL_INFO", info}};
    for (const auto& [name, value] : values)
        insert->ParamByName(QString::fromLatin1(name)).Value = value;
    layer->ExecQuery(insert.get(), {}, false, 0);
}
