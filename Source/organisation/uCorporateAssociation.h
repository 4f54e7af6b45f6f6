#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <memory>

VCL_DECLARE_EXCEPTION(ECorporateAssociation, EQuorvelBusinessObject)
VCL_DECLARE_EXCEPTION(ECorporateAssociationManager, EQuorvelBusinessObjectManager)

// An outside company that receives regular data reports.
class TCorporateAssociation : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("corporate_data_config_id"); }
    // ECorporateAssociation "Unable to load TCorporateAssociation.Data : %s".
    void LoadData(const QString& AKey);
    // An empty set with one new row.
    void AddAssociation();
    // 0 none, 1 e-mail, 2 fax, 3 e-mail and fax.
    int GetPreferredContact();
    void SetPreferredContact(int AValue);

protected:
    void DoAfterAppend() override;
};

// The reports configured for an association.
class TCorporateAssociationReports : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("CORPORATE_DATA_REPORT_CONFIG_ID"); }
    void LoadData(const QString& AAssociationKey);

protected:
    void DoAfterAppend() override;
};

class TCorporateAssociationManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TCorporateAssociationManager(TComponent* AOwner = nullptr)
        : TQuorvelBusinessObjectManager(AOwner, staticMetaObject)
    {}

    static TCorporateAssociationManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TCorporateAssociation(); }
    std::unique_ptr<TCorporateAssociation> NewAssociation();
    std::unique_ptr<TCorporateAssociationReports> NewAssociationReports();
};
