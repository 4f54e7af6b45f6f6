/*
 * Keeps one mapping row of nominal and tax codes for each site, contract type and vehicle
 * category, and fills in the combinations that have none. Loading opens the mapping, reads the
 * wanted combinations with a second query, appends a default row for each one not located and
 * saves the dataset. The mapping must be open before rows are located or appended. Locating and
 * appending move the current row, and the field accessors and AppliesTo work on whichever row that
 * is.
 */
#include "AccountingInterface/uNominalCodeCustom.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/StringList.h"

#include <QUuid>

namespace {

const QString LoadAllQuery = QStringLiteral("TNominalCodeCustom.LoadAll");

} // namespace

// Closes the dataset before opening it, so a repeated call reads the table again instead of
// keeping the rows already held. The retry after a failed save depends on this.
void TNominalCodeCustom::OpenMapping()
{
    TQuorvelDataProvider* p = GetDataProvider();
    TDataSet* ds = p->SelectDataset(LoadAllQuery, QString(), false);
    ds->Close();
    p->OpenWithParams(ds, {});
}

void TNominalCodeCustom::LoadAll()
{
    try {
        OpenMapping();
        EnsureAllCombinationsAreAvailable();
    } catch (const Exception& e) {
        throw ENominalCodeCustomManager(QStringLiteral("Unable to load Nominals : %1").arg(e.Message()));
    }
}

// Adds rows to the mapping dataset only; the caller saves them with ResolveDatasets.
bool TNominalCodeCustom::AppendMissingCombinations()
{
    std::unique_ptr<TMWClientQuery> combinations(QuorvelDataLayer()->CreateQuery(
        nullptr, QStringLiteral("TNominalCodeCustom.EnsureAllCombinationsAreAvailable")));
    QuorvelDataLayer()->OpenQuery(combinations.get(), {}, true, rlkTenThousand);
    TField* site = combinations->FieldByName(QStringLiteral("Site ID"));
    TField* contract = combinations->FieldByName(QStringLiteral("ID"));
    TField* category = combinations->FieldByName(QStringLiteral("VEHICLE_CATEGORY_TYPE_ID"));
    bool added = false;
    for (combinations->First(); !combinations->Eof(); combinations->Next()) {
        const QString siteID = site->AsString();
        const int contractType = contract->AsInteger();
        const QString categoryID = category->AsString();
        // With A/1/0 mapped and the query giving A/1/0 and A/2/0, the first is skipped and the
        // second gets a row.
        if (LocateMapping(siteID, contractType, categoryID))
            continue;
        Append();
        // The key is made here, as a lower-case GUID without braces, so the row has one before it
        // is saved.
        SetID(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower());
        SetSiteID(siteID);
        SetContractTypeID(contractType);
        SetVehicleCategoryTypeID(categoryID);
        SetTaxCodeCash(0);
        SetTaxCodePurchase(0);
        SetVatTaxCodeSales(1);
        SetVatTaxCodePurchase(1);
        // Comma text ignores the blank after the comma, so the items are "RENT" and "RENTCINS".
        SetDescItems(QStringLiteral("RENT, RENTCINS"));
        SetNominalCode(QStringLiteral(""));
        SetNominalCodePurchase(QStringLiteral(""));
        Post();
        added = true;
    }
    return added;
}

void TNominalCodeCustom::EnsureAllCombinationsAreAvailable()
{
    AppendMissingCombinations();
    TDataSet* mapping = GetDataProvider()->SelectDataset(LoadAllQuery, QString(), false);
    try {
        QuorvelDataLayer()->ResolveDatasets({mapping});
    } catch (const Exception&) {
        // Another workstation may have added the same combinations since the read (one row per
        // combination is the table's rule): read them and add what is still missing.
        OpenMapping();
        AppendMissingCombinations();
        // Outside the try, so a second failure goes to the caller; LoadAll turns it into its own
        // error.
        QuorvelDataLayer()->ResolveDatasets({mapping});
    }
}

bool TNominalCodeCustom::LocateMapping(const QString& ASiteID, int AContractType, const QString& AVehicleCategoryTypeID)
{
    // A hit makes the found row current. The values must stand in the order of the field names.
    return Locate(QStringLiteral("SITE_ID;CONTRACT_TYPE_ID;VEHICLE_CATEGORY_TYPE_ID"),
                  QVariantList{ASiteID, AContractType, AVehicleCategoryTypeID});
}

bool TNominalCodeCustom::AppliesTo(const QString& AItemRef)
{
    // With "RENT, RENTCINS" the ref "RENT" applies, while "REN" and "rent" do not.
    TStringList items;
    items.SetCommaText(GetDescItems());
    for (int i = 0; i < items.Count(); ++i)
        if (items.Strings(i) == AItemRef)
            return true;
    return false;
}

TNominalCodeCustomManager::TNominalCodeCustomManager(TComponent* AOwner)
    : TQuorvelBusinessObjectManager(AOwner, staticMetaObject,
                                    [](const QString& AMessage) { throw ENominalCodeCustomManager(AMessage); })
{}

TNominalCodeCustomManager* TNominalCodeCustomManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TNominalCodeCustomManager>();
}

// The cast relies on CreateBusinessObject making a TNominalCodeCustom. The caller owns the result.
std::unique_ptr<TNominalCodeCustom> TNominalCodeCustomManager::NewNominalCodeCustom()
{
    return std::unique_ptr<TNominalCodeCustom>(static_cast<TNominalCodeCustom*>(CreateBusinessObject()));
}

QString TNominalCodeCustomManager::GetContractTypeName(int ACode)
{
    switch (ACode) {
    case 0: return QStringLiteral("Unknown");
    case 1: return QStringLiteral("Contract Hire");
    case 2: return QStringLiteral("Clients Own Insurance");
    case 3: return QStringLiteral("Hire Companys Insurance");
    default: return QString();
    }
}

TNominalCodeCustomManager* NominalCodeCustomManager()
{
    return TNominalCodeCustomManager::GetInstance();
}
