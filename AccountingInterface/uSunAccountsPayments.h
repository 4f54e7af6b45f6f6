#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <memory>

VCL_DECLARE_EXCEPTION(ESunAccountsDepositManager, EQuorvelBusinessObjectManager)

// The payments of a day sheet as the accounts journal export reads and flags them, with the
// booking, rental and registration each was taken for.
class TSunAccountsPayments : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    enum TPaymentType { ptUnknown = 0, ptPayment = 1, ptDeposit = 2, ptRefund = 3, ptRefDep = 4 };

    QString GetKeyFieldName() override { return QStringLiteral("Receipt No"); }

    // ESunAccountsDepositManager "Unable to load Payment "%s": %s". The booking, rental,
    // registration and date columns are read only.
    void LoadPaymentsByDaySheet(const QString& ADaySheetKey);
    // "Payment", "Deposit", "Refund", "RefDep"; any other text is ptUnknown.
    TPaymentType GetPaymentType();
    static TPaymentType PaymentTypeOf(const QString& AType);

    QString GetReceiptNo() { return GetFieldAsString(QStringLiteral("Receipt No")); }
    QString GetBankingSheetRef() { return GetFieldAsString(QStringLiteral("Banking Sheet Ref")); }
    QString GetBookingNo() { return GetFieldAsString(QStringLiteral("Booking No")); }
    QString GetRentalNo() { return GetFieldAsString(QStringLiteral("Rental No")); }
    QString GetRegistrationNo() { return GetFieldAsString(QStringLiteral("RegistrationNo")); }
    QString GetClientNo() { return GetFieldAsString(QStringLiteral("Client No")); }
    QString GetMethodOfPayment() { return GetFieldAsString(QStringLiteral("Method of Payment")); }
    TDateTime GetPaidOn() { return GetFieldAsDateTime(QStringLiteral("Paid On")); }
    QString GetTypeText() { return GetFieldAsString(QStringLiteral("Type")); }
    QString GetTakenAtSite() { return GetFieldAsString(QStringLiteral("Taken at Site")); }
    Currency GetPayment() { return Currency(GetFieldAsFloat(QStringLiteral("Payment"))); }
    bool GetPostedToAccounts() { return GetFieldAsInteger(QStringLiteral("Posted_to_Accounts")) != 0; }

    void SetPostedToAccounts(bool AValue) { SetFieldValue(QStringLiteral("Posted_to_Accounts"), AValue ? -1 : 0); }
    void SetExportFileName(const QString& AValue) { SetFieldAsString(QStringLiteral("EXPORT_FILENAME"), AValue); }
    void SetExportedTS(TDateTime AValue);
};

// ESunAccountsDepositManager "Singleton violation for TSunAccountsDepositManager" for a second one.
class TSunAccountsDepositManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TSunAccountsDepositManager(TComponent* AOwner = nullptr);

    static TSunAccountsDepositManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TSunAccountsPayments(); }
    std::unique_ptr<TSunAccountsPayments> NewPayments();
};
