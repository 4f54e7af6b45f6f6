#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <memory>

VCL_DECLARE_EXCEPTION(EContact, EQuorvelBusinessObject)
VCL_DECLARE_EXCEPTION(EContactManager, EQuorvelBusinessObjectManager)

// A person of the hire company, tied to the company by its key and to a site by the site's
// broker-network location key.
class TContact : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("CONTACTS_PKEY"); }

    // The company's contacts, with the names, phone and based-at key required.
    // EContact "Unable to load Contact Details: %s".
    void LoadForCompany(const QString& ACompanyKey);
    void LoadSingleContact(const QString& AContactKey);
    // Appends an active contact with a new key for the company and site.
    void AddContact(const QString& ACompanyKey, const QString& ABasedAtKey);
    QString GetEmailAddress();
};

class TContactManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TContactManager(TComponent* AOwner = nullptr) : TQuorvelBusinessObjectManager(AOwner, staticMetaObject) {}

    static TContactManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TContact(); }
    std::unique_ptr<TContact> NewContact();
};

TContactManager* ContactManager();
