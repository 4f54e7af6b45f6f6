#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"
#include "Common/uValidationResult.h"

#include <memory>

class TContact;

VCL_DECLARE_EXCEPTION(ESiteManager, EQuorvelBusinessObjectManager)

// One branch of the hire company, a row of "Site Details", with the company's contacts that
// are edited together with the sites.
class TSite : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TSite(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TSite() override;

    QString GetKeyFieldName() override { return QStringLiteral("Site ID"); }

    // ESiteManager "Unable to load all sites: %s".
    void LoadAllSites(bool AFetch);
    // ESiteManager "Unable to Head Office: %s".
    void LoadHeadOffice();
    void SetMandatoryFields();
    // The rules the whole site list must meet before it is saved, one line per failed rule.
    TValidationResult Validate();

    TContact* Contact() const { return m_contact.get(); }

    QString GetSiteID();
    QString GetSiteName();
    QString GetAddress1();
    QString GetAddress2();
    QString GetAddress3();
    QString GetAddress4();
    QString GetAddress5();
    QString GetContactName();
    QString GetTelephoneNo();
    QString GetFaxNo();
    QString GetEmailAddress();
    QString GetSpecialDetails();
    bool GetHeadOffice();
    bool GetBillingOffice();
    bool GetVehicleSupply();
    bool GetMobileEnabled();
    QString GetRegionKey();
    QString GetDefaultTariffRate();
    QString GetDefaultWebRate();
    QString GetDeptCode();
    QString GetVATNomCode();
    QString GetCashChequeControlAccount();
    QString GetCreditCardControlAccount();
    QString GetDepositControlAccount();
    QString GetCashInvoiceCreditControlAccount();
    QString GetKTNLocationUUID();
    int GetKTNStatus();
    // "InActive", "Active" or "Suspended"; "Unknown" for any other status.
    QString GetKTNStatusName();

protected:
    // Resolves the sites, then the sites and the contacts together.
    void DoApplyUpdates() override;
    void DoAfterAppend() override;

private:
    std::unique_ptr<TContact> m_contact;
};
