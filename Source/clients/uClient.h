#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

VCL_DECLARE_EXCEPTION(EClientManager, Exception)

// The read-side view of one "Client" row, for code that needs client facts without a window.
class TClient : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("Client No"); }

    // EClientManager "Unable to load Client "%s": %s" on any failure.
    void LoadClient(const QString& AClientNo);
    void ResetSearchConsolidatedInvoicingQuery();
    // Selects the client list's query: with attribute conditions the one over ATTRIBUTE_VALUES.
    void ResetSearchQuery(bool AWithAttributes);

    // A private client: title, forenames and surname with empty parts left out; else "Name".
    QString GetDisplayName();
    QString GetAccountNo();
    QString GetClientStatus();
    int GetClientType();
    bool GetConsolidatedInvoicingEnabled();
    QString GetContactAddress1();
    QString GetContactAddress2();
    QString GetContactCounty();
    QString GetContactMobileNo();
    QString GetContactPostCode();
    QString GetContactTelephoneNo();
    QString GetContactTown();
    TDateTime GetDOB();
    QString GetEMail();
    QString GetLicenceNo();
    QString GetName();
    QString GetName2();
    bool GetNoVATClient();
    QString GetTitle();
};

// The kinds of TClientManager.ClientTypeFromCode.
enum TClientType { ctPrivate = 0, ctCompany = 1, ctBoth = 2, ctAdditionalDriver = 3, ctUnknown = 4 };

class TClientManager : public TQuorvelBusinessObjectManager
{
    Q_OBJECT
public:
    explicit TClientManager(TComponent* AOwner = nullptr) : TQuorvelBusinessObjectManager(AOwner, staticMetaObject) {}

    static TClientManager* GetInstance();
    TQuorvelBusinessObject* CreateBusinessObject() override { return new TClient(); }

    TClient* NewClient() { return new TClient(); }
    // nullptr when the client is not found or cannot be loaded.
    TClient* LoadClient(const QString& AClientNo);
    bool IsConsolidatedInvoicingClient(const QString& AClientNo);
    // "P", "C", "Both", "AdditionalDriver" by position; any other code (also "p") is 4.
    static int ClientTypeFromCode(const QString& ACode);
};
