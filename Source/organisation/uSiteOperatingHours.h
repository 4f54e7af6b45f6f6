#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"
#include "vcl/DateTime.h"

#include <memory>

VCL_DECLARE_EXCEPTION(ESiteOperatingHoursManager, EqmBusinessComponentManager)

// A site's opening hours, one row per week day (1 Monday .. 7 Sunday).
class TSiteOperatingHours : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("SITE_ID"); }
    // ESiteOperatingHoursManager "Unable to load site operating hours for site id "%s": %s".
    void LoadSiteOperatingHoursForSite(const QString& ASiteID);

    TDateTime GetOpenTime();
    TDateTime GetCloseTime();
    bool GetIsOpen();
    int GetWeekDay();
    void SetOpenTime(TDateTime AValue);
    void SetCloseTime(TDateTime AValue);
    void SetIsOpen(bool AValue);
    void SetSiteID(const QString& AValue);
    void SetWeekDay(int AValue);

protected:
    // A good save renews the "SITE_OPERATING_HOURS" revision.
    void DoAfterSave() override;
    void DoAfterAppend() override;
};

class TSiteOperatingHoursManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TSiteOperatingHoursManager(TComponent* AOwner = nullptr)
        : TqmBusinessComponentManager(AOwner, staticMetaObject)
    {}

    static TSiteOperatingHoursManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TSiteOperatingHours(); }
    std::unique_ptr<TSiteOperatingHours> NewSiteOperatingHours();
    void UpdateRevision();
};
