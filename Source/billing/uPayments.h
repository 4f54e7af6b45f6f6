#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"
#include "vcl/Currency.h"

#include <memory>

VCL_DECLARE_EXCEPTION(EPaymentManager, EqmBusinessComponentManager)
VCL_DECLARE_EXCEPTION(EPayment, EQuorvelBusinessObject)

// Rows of "Payment": the money taken for a booking.
class TPayment : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    enum TPaymentType { ptUnknown = 0, ptPayment = 1, ptDeposit = 2, ptRefund = 3, ptRefDep = 4 };
    enum TPaymentStatus { psUnknown = 0, psHeld = 1, psReturned = 2 };

    QString GetKeyFieldName() override { return QStringLiteral("Receipt No"); }
    // The payments assigned to the booking. EPayment "Unable to load Payment: %s".
    void LoadByOwner(const QString& ABookingNo);

    // From the exact text of Type.
    int GetPaymentType();
    // From Status in upper case.
    int GetPaymentStatus();
    Currency GetAmount();
    QString GetMethodOfPayment() { return GetFieldAsString(QStringLiteral("Method Of Payment")); }

protected:
    // A new numeric key from the key service.
    void DoAfterAppend() override;
};

// Rows of "MethodOfPayment": the methods users add beside the fixed ones (card types and
// others), names upper case.
class TMethodOfPayment : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("MOD_IP"); }
    // All methods. EPaymentManager "Unable to load Methods Of Payment: %s".
    void LoadAllMethodsOfPayment();
    QString GetMethodOfPayment() { return GetFieldAsString(QStringLiteral("Method of Payment")); }
    void SetMethodOfPayment(const QString& AValue) { SetFieldValue(QStringLiteral("Method of Payment"), AValue); }

protected:
    // A new lower-case GUID key.
    void DoAfterAppend() override;
};

class TPaymentManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TPaymentManager(TComponent* AOwner = nullptr);

    static TPaymentManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TPayment(); }
    std::unique_ptr<TPayment> NewPayment();
    std::unique_ptr<TMethodOfPayment> NewMethodOfPayment();

    // The net amount paid against the invoice (refunds are stored negative); 0 for an empty id.
    Currency GetInvoicePaymentTotal(const QString& AInvoiceId);
    // Each invoice of the booking gets its paid amount, negated for credit notes; one transaction.
    void UpdateInvoicePaymentTotals(const QString& ABookingNo);
};
