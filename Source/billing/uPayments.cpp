/*
 * Loads payments and payment methods, and brings the total payment stored on a booking's invoices
 * in step with what was paid. TPayment and TMethodOfPayment open their rows through statements the
 * data provider finds by name, and give a new record its key right after it is appended.
 * TPaymentManager creates these objects and works out the invoice totals.
 */
#include "Source/billing/uPayments.h"

#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataProvider.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "Source/billing/UdmPayments.h"
#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceManager.h"

// A failure is rethrown as EPayment with the cause in its text, so callers have one type to catch.
void TPayment::LoadByOwner(const QString& ABookingNo)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("TPayments.LoadByOwner"), QString(), false), {ABookingNo});
    } catch (const Exception& e) {
        throw EPayment(QStringLiteral("Unable to load Payment: %1").arg(e.Message()));
    }
}

// Type is compared in its exact case, unlike Status in GetPaymentStatus, so "refund" gives
// ptUnknown.
int TPayment::GetPaymentType()
{
    const QString type = GetFieldAsString(QStringLiteral("Type"));
    if (type == QLatin1String("Payment"))
        return ptPayment;
    if (type == QLatin1String("Deposit"))
        return ptDeposit;
    if (type == QLatin1String("Refund"))
        return ptRefund;
    if (type == QLatin1String("RefDep"))
        return ptRefDep;
    return ptUnknown;
}

int TPayment::GetPaymentStatus()
{
    const QString status = GetFieldAsString(QStringLiteral("Status")).toUpper();
    if (status == QLatin1String("HELD"))
        return psHeld;
    if (status == QLatin1String("RETURNED"))
        return psReturned;
    return psUnknown;
}

// A closed dataset, a missing column and a null all read as zero, so a caller can add the result
// without checks.
Currency TPayment::GetAmount()
{
    TDataSet* ds = GetDataset();
    TField* f = ds && ds->Active() ? ds->FindField(QStringLiteral("Payment")) : nullptr;
    return f && !f->IsNull() ? f->AsCurrency() : Currency();
}

void TPayment::DoAfterAppend()
{
    SetPkey(QuorvelApplication()->GetNextID(QStringLiteral("#")));
}

TPaymentManager::TPaymentManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw EPaymentManager(AMessage); })
{}

TPaymentManager* TPaymentManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TPaymentManager>();
}

// The caller owns the payment. The cast is unchecked and relies on the manager creating TPayment
// objects.
std::unique_ptr<TPayment> TPaymentManager::NewPayment()
{
    return std::unique_ptr<TPayment>(static_cast<TPayment*>(CreateBusinessComponent()));
}

std::unique_ptr<TMethodOfPayment> TPaymentManager::NewMethodOfPayment()
{
    return std::make_unique<TMethodOfPayment>();
}

Currency TPaymentManager::GetInvoicePaymentTotal(const QString& AInvoiceId)
{
    if (AInvoiceId.isEmpty())
        return Currency();
    TQuorvelDataLayer* layer = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(layer->CreateRawQuery(true));
    layer->SetSQL(query.get(), QStringLiteral("select sum(pa.\"Payment\") as total from \"Payment Assignment\" pa "
                                              "where pa.invoice_id = :invoiceId group by pa.invoice_id"));
    layer->OpenQuery(query.get(), {AInvoiceId}, true, rlkFromComment);
    // Because of the group by, an invoice with no assignments gives no row rather than one null
    // sum, and comes out as zero.
    if (!query->Active() || query->IsEmpty())
        return Currency();
    TField* total = query->FindField(QStringLiteral("total"));
    return total && !total->IsNull() ? Currency(total->AsFloat()) : Currency();
}

// The invoice getters read the current row of ds, so moving ds moves them too. Only rows whose
// total differs are edited, and ResolveDatasets runs once after the loop, when the changes have
// been posted.
void TPaymentManager::UpdateInvoicePaymentTotals(const QString& ABookingNo)
{
    std::unique_ptr<TInvoice> invoices = TInvoiceManager::GetInstance()->NewInvoice();
    invoices->LoadAllInvoices(ABookingNo, false);
    TDataSet* ds = invoices->GetDataset();
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const Currency total = TdmPayments::InvoicePaid(invoices->GetInvoiceID(), invoices->GetInvoiceType(),
                                                        invoices->GetInterimBilled(), invoices->GetBookingNo());
        if (invoices->GetTotalPayment() != total) {
            ds->Edit();
            invoices->SetTotalPayment(total);
            ds->Post();
        }
    }
    QuorvelDataLayer()->ResolveDatasets({ds});
}

void TMethodOfPayment::LoadAllMethodsOfPayment()
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(
            p->SelectDataset(QStringLiteral("TMethodOfPayment.LoadAllMethodsOfPayment"), QString(), false), {});
    } catch (const Exception& e) {
        throw EPaymentManager(QStringLiteral("Unable to load Methods Of Payment: %1").arg(e.Message()));
    }
}

// The key is put in lower case before it is stored, so an exact text comparison needs that form.
void TMethodOfPayment::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetPkey(key.toLower());
}
