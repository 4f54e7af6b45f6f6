#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"

#include <memory>

VCL_DECLARE_EXCEPTION(EVatPeriodManager, EqmBusinessComponentManager)

// Rows of VAT_PERIOD: each period is in force from its start date until the next one starts.
class TVatPeriod : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("VAT_PERIOD_ID"); }
    // EVatPeriodManager "Unable to load vat periods: %s"; opened only when AOpen.
    void LoadAllVatPeriods(bool AOpen);
    // EVatPeriodManager "Unable to load vat period for date "%s": %s".
    void LoadVatPeriodForDate(TDateTime ADate);
    // A booking names this period.
    bool VatPeriodAssignedToBookings();
    // An invoice names this period.
    bool VatPeriodAssignedToInvoices();

protected:
    // EVatPeriodManager "Unable to delete vat period. It is used by one or more bookings." (or "invoices.")
    void DoDelete() override;
    void DoAfterAppend() override;
};

class TVatPeriodManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TVatPeriodManager(TComponent* AOwner = nullptr);

    static TVatPeriodManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TVatPeriod(); }
    std::unique_ptr<TVatPeriod> NewVatPeriod();
    // The period in force at the date; empty when there is none.
    QString GetVatPeriodIDForDate(TDateTime ADate);
};
