// The site, company and supplier entries, and the broker network's set-up entries.
#include "uOrganisationNeighbours.h"

#include "Source/shell/uRegistrations.h"

#include "Common/uKTNSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/organisation/UdmSite.h"
#include "Source/organisation/UfrmCompanyDetails.h"
#include "Source/organisation/UfrmSiteDetails.h"
#include "Source/organisation/uSupplierUIManager.h"
#include "Source/vehicles/UfrmAcrissCodes.h"

void RegisterOrganisationNeighbours(TRegistrations& registrations)
{
    registrations.Entry(QStringLiteral("acSetup_SiteDetails"), [](QWidget*) { ShowSiteDetails(); });
    registrations.Entry(QStringLiteral("acSetup_ManageSites"), [](QWidget*) { TdmSite().ManageSites(); });
    // Both company-details entries open the broker-network registration form of the details.
    registrations.Entry(QStringLiteral("actSetup_CompanyDetails"), [](QWidget*) { ShowCompanyDetails(2); });
    // The broker network's own program manages these unless its flag leaves them here.
    registrations.Entry(QStringLiteral("acKTN_CompanyDetails"), [](QWidget*) {
        QuorvelConfigManager()->KTNSettingsConfigGroup()->RequireKTNManage(4);
        ShowCompanyDetails(2);
    });
    registrations.Entry(QStringLiteral("acKTN_GroupDetails"),
                        [](QWidget*) { QuorvelConfigManager()->KTNSettingsConfigGroup()->RequireKTNManage(5); });
    registrations.Entry(QStringLiteral("acKTN_Apply"), [](QWidget*) { ShowCompanyDetails(2); });
    registrations.Entry(QStringLiteral("acKTN_AcrissCodes"), [](QWidget*) {
        QuorvelConfigManager()->KTNSettingsConfigGroup()->RequireKTNManage(10);
        TfrmAcrissCodes::Execute();
    });
    registrations.Entry(QStringLiteral("actViewSuppliers"),
                        [](QWidget*) { SupplierUIManager()->SelectSupplier(false, QString()); });
}
