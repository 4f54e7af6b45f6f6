// The system set-up window's neighbours, built by the organisation and client subsystems.
#include "uSetupNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "Common/uQuorvelApplication.h"
#include "Source/attributes/uAttributeUIManager.h"
#include "Source/clients/fraClientAttachmentTypes.h"
#include "Source/securitysetup/uSecuritySetupUIManager.h"
#include "Source/setup/UfrmSetup.h"
#include "AccountingInterface/UfrmFODEDISetup.h"
#include "Source/organisation/UfrmSetupSiteDetails.h"
#include "Source/organisation/fraCorporateAssociationList.h"
#include "Source/setup/ISetupNeighbours.h"
#include "Source/uimanagers/uQuorvelUIManager.h"

namespace {

// Lets the set-up window open site details and host two pages while depending only on
// ISetupNeighbours, not on the organisation and client classes.
class TSetupNeighbours : public ISetupNeighbours
{
public:
    // The current site is asked for on each call, so a change of site needs no new registration.
    void EditSiteDetails() override { TfrmSetupSiteDetails::EditSite(QuorvelApplication()->GetCurrentSiteID()); }
    QWidget* NewCorporateAssociationsPage(QWidget* AParent) override
    {
        // The page is created as a child of AParent, and Qt deletes it with that parent. With a
        // null parent the caller has to delete it.
        return new TframeCorporateAssociationList(AParent);
    }
    QWidget* NewClientAttachmentTypesPage(QWidget* AParent) override
    {
        return new TframeClientAttachmentTypes(AParent);
    }
};

TSetupNeighbours setupNeighbours;

} // namespace

void RegisterSetupNeighbours(TRegistrations& registrations)
{
    // The object is at file scope, so the address stays valid after this function returns.
    registrations.Interface<ISetupNeighbours>([] { return &setupNeighbours; });
    // The manager is looked up on the click, not during registration.
    registrations.Entry(QStringLiteral("actAttributes"),
                        [](QWidget*) { TAttributeUIManager::GetInstance()->ShowAttributeList(); });
    registrations.Entry(QStringLiteral("acSetup_Security"),
                        [](QWidget*) { TSecuritySetupUIManager::GetInstance()->ShowSecuritySetup(); });
    // The system setup's fuel and VAT page.
    registrations.Entry(QStringLiteral("acSetup"), [](QWidget*) { TfrmSetup::ShowSetup(); });
    registrations.Entry(QStringLiteral("acFODEDISetup"), [](QWidget*) { ShowFODEDISetup(); });
}
