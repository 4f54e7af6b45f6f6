#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "vcl/Exceptions.h"

#include <memory>

VCL_DECLARE_EXCEPTION(ESpecialDate, Exception)

// Rows of "special_dates": a date with a category, such as a public holiday.
class TSpecialDate : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("SPECIAL_DATES_PKEY"); }

    // Empty when there is no such date. ESpecialDate "Unable to load Special Dates: %s" (the id).
    void LoadSpecialDateByID(const QString& AID);
    // ESpecialDate "Unable to load Special Dates: %s" (the reason).
    void LoadSpecialDates();

    QString GetCategory();
    TDateTime GetSpecialDate(); // 0 when null
};

class TSpecialDateManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TSpecialDateManager(TComponent* AOwner = nullptr) : TQuorvelBusinessObjectManager(AOwner, staticMetaObject)
    {}

    static TSpecialDateManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TSpecialDate(); }
    std::unique_ptr<TSpecialDate> NewSpecialDate();
};
