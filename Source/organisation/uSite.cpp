/*
 * Reads, checks and saves the branches of the hire company. A TSite holds a dataset of sites and
 * its getters read the row the cursor is on, so a caller loads first and then moves to the wanted
 * row. It also owns a contact object; once that is loaded, a save sends sites and contacts
 * together. Validate judges the list as a whole and is not called by the save code here, so the
 * caller runs it beforehand. A successful save drops the site manager's cached list.
 */
#include "Source/organisation/uSite.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/organisation/uContact.h"
#include "Source/organisation/uSiteManager.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

#include <QStringList>

// The contact object is made with the site but holds no data until someone loads it, and
// DoApplyUpdates tests for that.
TSite::TSite(TqmBusinessComponent* AParent, TComponent* AOwner)
    : TQuorvelBusinessObject(AParent, AOwner), m_contact(std::make_unique<TContact>())
{}

TSite::~TSite() = default;

void TSite::LoadAllSites(bool AFetch)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TSite.LoadAllSites"), QString(), false);
        // With AFetch false the query's dataset is selected but not opened. TSiteManager::GetSite
        // relies on this to prepare an object that it then fills from the cached list instead of
        // asking the server again.
        if (AFetch) {
            ds->Close();
            p->OpenWithParams(ds, {});
        }
    } catch (const Exception& e) {
        throw ESiteManager(QStringLiteral("Unable to load all sites: %1").arg(e.Message()));
    }
}

void TSite::LoadHeadOffice()
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TSite.LoadHeadOffice"), QString(), false);
        // Closing first drops the rows of an earlier load, so the query is run afresh.
        ds->Close();
        p->OpenWithParams(ds, {});
    } catch (const Exception& e) {
        throw ESiteManager(QStringLiteral("Unable to Head Office: %1").arg(e.Message()));
    }
}

void TSite::SetMandatoryFields()
{
    // The flags are set on the object's current dataset, so a load must have selected one first.
    // Address 2 and Address 4 are not in the list and stay as they are.
    for (const char* name :
         {"Site ID", "Site Name", "Address 1", "Address 3", "Address 5", "Telephone No", "EMAIL_ADDRESS"})
        TQuorvelDataLayer::SetFieldRequired(GetDataset(), QString::fromLatin1(name), true);
}

TValidationResult TSite::Validate()
{
    int billing = 0, headOffice = 0, supply = 0;
    QStringList withoutRegion, withoutEmail;
    // The loop moves the dataset's own cursor and leaves it past the last site, so a caller that
    // needs its current row must go back to it. One site can count for several roles.
    for (First(); !Eof(); Next()) {
        if (GetBillingOffice())
            ++billing;
        if (GetHeadOffice())
            ++headOffice;
        // A region and an e-mail address are demanded only of vehicle supply sites; a head office
        // that supplies no vehicles may lack both.
        if (GetVehicleSupply()) {
            ++supply;
            if (GetRegionKey().isEmpty())
                withoutRegion << GetSiteName();
            if (GetEmailAddress().isEmpty())
                withoutEmail << GetSiteName();
        }
    }
    QStringList lines;
    // Exactly one billing site and one head office pass; none or two fail. For example, no billing
    // site, one head office and two supply sites, of which Leeds has no region, give two lines:
    // the billing message and "These sites need to be assigned to regions : Leeds". An empty list
    // fails all three count rules.
    if (billing != 1)
        lines << QStringLiteral("There must be one Billing Site.");
    if (headOffice != 1)
        lines << QStringLiteral("There must be one Head Office Site.");
    if (supply == 0)
        lines << QStringLiteral("There must be at least one Vehicle Supply Site.");
    if (!withoutRegion.isEmpty())
        lines << QStringLiteral("These sites need to be assigned to regions : ")
                     + withoutRegion.join(QStringLiteral(", "));
    if (!withoutEmail.isEmpty())
        lines << QStringLiteral("These sites need to be assigned email addresses : ")
                     + withoutEmail.join(QStringLiteral(", "));
    TValidationResult result;
    result.Message = lines.join(QStringLiteral("\r\n"));
    // Success is read from the message alone, so a new rule must add a line of text to make the
    // check fail.
    result.Ok = result.Message.isEmpty();
    return result;
}

QString TSite::GetSiteID()
{
    return GetFieldAsString(QStringLiteral("Site ID"));
}
QString TSite::GetSiteName()
{
    return GetFieldAsString(QStringLiteral("Site Name"));
}
QString TSite::GetAddress1()
{
    return GetFieldAsString(QStringLiteral("Address 1"));
}
QString TSite::GetAddress2()
{
    return GetFieldAsString(QStringLiteral("Address 2"));
}
QString TSite::GetAddress3()
{
    return GetFieldAsString(QStringLiteral("Address 3"));
}
QString TSite::GetAddress4()
{
    return GetFieldAsString(QStringLiteral("Address 4"));
}
QString TSite::GetAddress5()
{
    return GetFieldAsString(QStringLiteral("Address 5"));
}
QString TSite::GetContactName()
{
    return GetFieldAsString(QStringLiteral("Contact Name"));
}
QString TSite::GetTelephoneNo()
{
    return GetFieldAsString(QStringLiteral("Telephone No"));
}
QString TSite::GetFaxNo()
{
    return GetFieldAsString(QStringLiteral("Fax No"));
}
QString TSite::GetEmailAddress()
{
    return GetFieldAsString(QStringLiteral("EMAIL_ADDRESS"));
}
QString TSite::GetSpecialDetails()
{
    return GetFieldAsString(QStringLiteral("SPECIAL_DETAILS"));
}
bool TSite::GetHeadOffice()
{
    return GetFieldAsBoolean(QStringLiteral("HQ"));
}
bool TSite::GetBillingOffice()
{
    return GetFieldAsBoolean(QStringLiteral("BILLING_OFFICE"));
}
bool TSite::GetVehicleSupply()
{
    return GetFieldAsBoolean(QStringLiteral("VEHICLE_SUPPLY"));
}
bool TSite::GetMobileEnabled()
{
    return GetFieldAsBoolean(QStringLiteral("MOBILE_ENABLED"));
}
QString TSite::GetRegionKey()
{
    return GetFieldAsString(QStringLiteral("REGION_PKEY"));
}
QString TSite::GetDefaultTariffRate()
{
    return GetFieldAsString(QStringLiteral("Default_Tar_Rate"));
}
QString TSite::GetDefaultWebRate()
{
    return GetFieldAsString(QStringLiteral("DEFAULT_WEB_RATE"));
}
QString TSite::GetDeptCode()
{
    return GetFieldAsString(QStringLiteral("DeptCode"));
}
QString TSite::GetVATNomCode()
{
    return GetFieldAsString(QStringLiteral("VATNomCode"));
}
QString TSite::GetCashChequeControlAccount()
{
    return GetFieldAsString(QStringLiteral("CASH_CHEQUE_CONTROL_ACCOUNT"));
}
QString TSite::GetCreditCardControlAccount()
{
    return GetFieldAsString(QStringLiteral("CREDIT_CARD_CONTROL_ACCOUNT"));
}
QString TSite::GetDepositControlAccount()
{
    return GetFieldAsString(QStringLiteral("DEPOSIT_CONTROL_ACCOUNT"));
}
QString TSite::GetCashInvoiceCreditControlAccount()
{
    return GetFieldAsString(QStringLiteral("CASH_INVOICE_CREDIT_CONTROL_ACC"));
}
QString TSite::GetKTNLocationUUID()
{
    return GetFieldAsString(QStringLiteral("KTN_LOCATION_UUID"));
}
int TSite::GetKTNStatus()
{
    return GetFieldAsInteger(QStringLiteral("KTN_STATUS"));
}

QString TSite::GetKTNStatusName()
{
    switch (GetKTNStatus()) {
    case 0: return QStringLiteral("InActive");
    case 1: return QStringLiteral("Active");
    case 2: return QStringLiteral("Suspended");
    default: return QStringLiteral("Unknown");
    }
}

void TSite::DoApplyUpdates()
{
    // The dataset is asked for only when the contact object is active. Otherwise the pointer stays
    // null and the save takes the plain path of the base class.
    TDataSet* contacts = m_contact->IsActive() ? m_contact->GetDataset() : nullptr;
    if (contacts && contacts->Active()) {
        // The sites and their contacts in one transaction: a refused contact stores no site.
        // The sites' own rules are Validate's; the mandatory check of the current row is the contacts'.
        TDataSet* sites = GetDataset();
        TQuorvelDataLayer* layer = QuorvelDataLayer();
        TResolveArray array;
        // The sites join the array only when a row is being edited or inserted or the table holds
        // changes, so a change to the contacts alone sends only the contacts.
        if (auto* table = qobject_cast<TkbmCustomMemTable*>(sites);
            table && (sites->State() == dsEdit || sites->State() == dsInsert || table->HasChanges()))
            layer->AddChangedToResolveArray(sites, array, false);
        layer->AddToResolveArray(contacts, array);
        layer->ResolveDatasetArray(array);
    } else {
        TQuorvelBusinessObject::DoApplyUpdates();
    }
    // Whoever asks the site manager next sees the saved sites, not its 15-minute copy.
    SiteManager()->DropCachedSites();
}

void TSite::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    // This runs after the base class, so only the numeric fields it left null become zero and
    // values it has set are kept.
    TQuorvelDataLayer::ZeroNullNumericFields(GetDataset());
}
