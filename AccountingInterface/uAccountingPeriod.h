#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"
#include "vcl/DateTime.h"

#include <memory>

VCL_DECLARE_EXCEPTION(EAccountingPeriod, EQuorvelBusinessObject)
VCL_DECLARE_EXCEPTION(EAccountingPeriodManager, EQuorvelBusinessObjectManager)

// The accounting periods: each starts at ACCOUNTING_PERIOD_STARTS and lasts until the next
// later start. A new row gets a new key.
class TAccountingPeriod : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("ACCOUNTING_PERIOD_ID"); }

    // Every period; EAccountingPeriod "Unable to load all Accounting Periods: %s".
    void LoadAll();
    // The name of the period holding ADate (the latest start on or before it), made the
    // current row. EAccountingPeriod "Cannot find Accounting Period for date " + the date when
    // no period starts by then, also when there is no period at all.
    QString GetPeriodNameForDate(TDateTime ADate);

    QString GetPeriodName() { return GetFieldAsString(QStringLiteral("ACCOUNTING_PERIOD_NAME")); }
    TDateTime GetPeriodStarts() { return GetFieldAsDateTime(QStringLiteral("ACCOUNTING_PERIOD_STARTS")); }

protected:
    void DoAfterAppend() override;
};

// EAccountingPeriodManager "Singleton violation for TAccountingPeriodManager" for a second one.
class TAccountingPeriodManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TAccountingPeriodManager(TComponent* AOwner = nullptr);

    static TAccountingPeriodManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TAccountingPeriod(); }
    std::unique_ptr<TAccountingPeriod> NewAccountingPeriod();
};

TAccountingPeriodManager* AccountingPeriodManager();
