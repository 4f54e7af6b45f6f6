/*
 * Compares invoices with the amounts held by the accounting package and stores the outcome,
 * without posting anything. PostInvoice checks the mode and the invoice type, looks the invoice
 * up, works out the net and VAT differences and passes them to StoreDifference, which runs one
 * insert. An invoice that cannot be found is still recorded, with its full amounts as the
 * difference.
 */
#include "AccountingInterface/uSageInvoicePostingController.h"

#include "AccountingInterface/UInvoiceDetails.h"
#include "AccountingInterface/uPostingLog.h"
#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uInvoiceManager.h"
#include "middleware/mwClientQuery.h"

TSageInvoicePostingController::TSageInvoicePostingController(TComponent* AOwner,
                                                             TPostingConfiguration* AConfiguration,
                                                             IAccountingPackageInvoices* APackage)
    : TInvoicePostingController(AOwner, AConfiguration), m_package(APackage)
{
}

void TSageInvoicePostingController::GetContextName(QString& AName)
{
    AName = PostingContexts::SageInvoiceExport;
}

bool TSageInvoicePostingController::PostInvoice(TInvoiceDetails* AExportInvoice, bool, bool)
{
    // Checked first, so outside a verify run no lookup is made and no difference is stored.
    if (!Verify)
        throw EInvoicePostingController(QStringLiteral("Posting to the accounting package is not available"));
    const int type = AExportInvoice->GetInvoiceType();
    switch (type) {
    // Other types are refused before the lookup, so they leave no stored row.
    case 1: case 2: case 3: case 10: case 11: case 12:
        break;
    default:
        throw EInvoicePostingController(
            QStringLiteral("Unable to Dry Run Invoices of type \"%1\"").arg(TInvoiceManager::GetInvoiceTypeName(type)));
    }
    IAccountingPackageInvoices::TPostedInvoice posted;
    TInvoiceDifference difference;
    // Without a package the lookup is skipped and the invoice counts as not found, the same as
    // when the package does not know the number.
    difference.Found = m_package && m_package->FindInvoice(AExportInvoice->InvoiceNo, type, posted);
    const Currency net = AExportInvoice->TotalNet;
    const Currency vat = AExportInvoice->TotalVAT;
    // Own amount minus the package's: 120.00 against 100.00 gives 20, against 150.00 gives -30,
    // and 120 when not found. Subtracting in Currency before converting makes equal amounts
    // exactly zero, which the note below relies on.
    difference.NetDifference = (net - (difference.Found ? posted.Net : Currency())).ToDouble();
    difference.VATDifference = (vat - (difference.Found ? posted.Vat : Currency())).ToDouble();
    difference.InvoiceNo = AExportInvoice->InvoiceNo;
    difference.OldInvoiceNo = difference.Found ? posted.OldInvoiceNumber : QString();
    difference.BookingNo = AExportInvoice->BookingNo;
    difference.InvoiceID = AExportInvoice->InvoiceID;
    difference.InvoiceType = type;
    // Tested before the amounts, because a missing invoice with zero totals would otherwise be
    // noted as a match.
    if (!difference.Found)
        difference.Note = QStringLiteral("Not found in the accounting package");
    else if (difference.NetDifference == 0 && difference.VATDifference == 0)
        difference.Note = QStringLiteral("Matches the accounting package");
    else
        difference.Note = QStringLiteral("Differs from the accounting package");
    StoreDifference(difference);
    // True means that the invoice was compared and the result stored, whether or not the amounts
    // agree.
    return true;
}

void TSageInvoicePostingController::StoreDifference(const TInvoiceDifference& ADifference)
{
    QString key;
    // A key is generated for each call, so verifying the same invoice again runs the insert under
    // a key of its own.
    TQuorvelBusinessObject::GeneratePkey(key);
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> insert(
        layer->CreateQuery(nullptr, QStringLiteral("TSageInvoicePostingController.InsertInvoiceDifference")));
    // Values are bound by name, so their order here is free. The invoice number is given twice
    // because the statement has two parameters for it, and the found flag is written as -1 or 0.
    const QList<QPair<const char*, QVariant>> values = {{"ID", key},
                                                        {"INVOICE_ID", ADifference.InvoiceID},
                                                        {"INVOICE_NO", ADifference.InvoiceNo},
                                                        {"INVOICE_NO2", ADifference.InvoiceNo},
                                                        {"OLD_INVOICE_NUMBER", ADifference.OldInvoiceNo},
                                                        {"BOOKING_ID", ADifference.BookingNo},
                                                        {"INVOICE_TYPE", ADifference.InvoiceType},
                                                        {"NET_DIFFERENCE", ADifference.NetDifference},
                                                        {"VAT_DIFFERENCE", ADifference.VATDifference},
                                                        {"IS_IN_ACCOUNTING_PACKAGE", ADifference.Found ? -1 : 0},
                                                        {"ADDITIONAL_INFO", ADifference.Note.trimmed()}};
    for (const auto& [name, value] : values)
        insert->ParamByName(QString::fromLatin1(name)).Value = value;
    // The parameters already hold their values, hence the empty list and the false flag.
    layer->ExecQuery(insert.get(), {}, false, 0);
}
