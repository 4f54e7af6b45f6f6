/*
 * Reads the payments of one day sheet and sets the fields that mark them as exported. The load
 * opens the query, takes the looked-up columns out of what is written back and goes to the first
 * payment; getters and setters then work on the current record. The manager is reached as a single
 * instance and creates the payment objects.
 */
#include "AccountingInterface/uSunAccountsPayments.h"

#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "vcl/Variants.h"

// A failure in any step, the move to the first record included, is raised again as
// ESunAccountsDepositManager with the day sheet key in its text.
void TSunAccountsPayments::LoadPaymentsByDaySheet(const QString& ADaySheetKey)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TSunAccountsPayments.LoadPaymentsByDaySheet"), QString(), false);
        p->OpenWithParams(ds, {ADaySheetKey});
        // Read from the booking and its vehicle, or only read: never written back.
        for (const char* name : {"Booking No", "Paid On", "Rental No", "RegistrationNo"})
            if (TField* f = ds->FindField(QString::fromLatin1(name)))
                f->SetProviderFlags(TProviderFlags());
        First();
    } catch (const Exception& e) {
        throw ESunAccountsDepositManager(QStringLiteral("Unable to load Payment \"%1\": %2").arg(ADaySheetKey, e.Message()));
    }
}

TSunAccountsPayments::TPaymentType TSunAccountsPayments::GetPaymentType()
{
    return PaymentTypeOf(GetTypeText());
}

// The comparison is exact and minds case: "Refund" gives ptRefund, while "refund" or an empty text
// gives ptUnknown.
TSunAccountsPayments::TPaymentType TSunAccountsPayments::PaymentTypeOf(const QString& AType)
{
    if (AType == QLatin1String("Payment"))
        return ptPayment;
    if (AType == QLatin1String("Deposit"))
        return ptDeposit;
    if (AType == QLatin1String("Refund"))
        return ptRefund;
    if (AType == QLatin1String("RefDep"))
        return ptRefDep;
    return ptUnknown;
}

void TSunAccountsPayments::SetExportedTS(TDateTime AValue)
{
    // Passed as a date variant, not as formatted text, so no regional date format plays a part.
    SetFieldValue(QStringLiteral("EXPORTED_TS"), VarFromDateTime(AValue));
}

TSunAccountsDepositManager::TSunAccountsDepositManager(TComponent* AOwner)
    : TQuorvelBusinessObjectManager(AOwner, staticMetaObject,
                                    [](const QString& AMessage) { throw ESunAccountsDepositManager(AMessage); })
{}

TSunAccountsDepositManager* TSunAccountsDepositManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TSunAccountsDepositManager>();
}

std::unique_ptr<TSunAccountsPayments> TSunAccountsDepositManager::NewPayments()
{
    return std::unique_ptr<TSunAccountsPayments>(static_cast<TSunAccountsPayments*>(CreateBusinessObject()));
}
