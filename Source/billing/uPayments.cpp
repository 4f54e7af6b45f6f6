#include "Source/billing/uPayments.h"

#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"

void TPayment::LoadByOwner(const QString& ABookingNo)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        p->OpenWithParams(p->SelectDataset(QStringLiteral("TPayments.LoadByOwner"), QString(), false), {ABookingNo});
    } catch (const Exception& e) {
        throw EPayment(QStringLiteral("Unable to load Payment: %1").arg(e.Message()));
    }
}

int TPayment::GetPaymentType()
{
    const QString type = GetFieldAsString(QStringLiteral("Type"));
    if (type == QLatin1String("Payment")) return ptPayment;
    if (type == QLatin1String("Deposit")) return ptDeposit;
    if (type == QLatin1String("Refund")) return ptRefund;
    if (type == QLatin1String("RefDep")) return ptRefDep;
    return ptUnknown;
}

int TPayment::GetPaymentStatus()
{
    const QString status = GetFieldAsString(QStringLiteral("Status")).toUpper();
    if (status == QLatin1String("HELD")) return psHeld;
    if (status == QLatin1String("RETURNED")) return psReturned;
    return psUnknown;
}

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
    : TqmBusinessComponentManager(AOwner, staticMetaObject, [](const QString& AMessage) { throw EPaymentManager(AMessage); })
{
}

TPaymentManager* TPaymentManager::GetInstance() { return TQmComponentManager::GetInstance<TPaymentManager>(); }

std::unique_ptr<TPayment> TPaymentManager::NewPayment()
{
    return std::unique_ptr<TPayment>(static_cast<TPayment*>(CreateBusinessComponent()));
}
