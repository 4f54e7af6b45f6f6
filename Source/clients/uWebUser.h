#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "vcl/Exceptions.h"

VCL_DECLARE_EXCEPTION(EWebUserManager, Exception)

// The log-ins of one client to the online booking pages.
class TWebUser : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("WEB_USER_ID"); }

    // EWebUserManager "Unable to load WebUser with RelatedItemID "%s": %s" on failure.
    void LoadByRelatedItemID(const QString& AClientNo);

    QString GetUserName();
    QString GetRoles();
    bool GetAllowAccess();
    void SetUserName(const QString& AValue);
    void SetPassword(const QString& AValue);
    void SetRelatedItemID(const QString& AValue);
    void SetRoles(const QString& AValue);
    void SetAllowAccess(bool AValue);

    // Whether ROLES, split at ";", names the role (whole names compared).
    bool HasRole(const QString& ARole);
    void AddRole(const QString& ARole);
    // Removes every entry of the role from ROLES; the other roles keep their order.
    void RemoveRole(const QString& ARole);
};

class TWebUserManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TWebUserManager(TComponent* AOwner = nullptr) : TQuorvelBusinessObjectManager(AOwner, staticMetaObject) {}

    static TWebUserManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TWebUser(); }
    TWebUser* NewWebUser() { return new TWebUser(); }
    // Whether another log-in than the client's own already has the user name.
    bool UserNameExists(const QString& AUserName, const QString& AClientNo);
};
