/*
 * Loads, creates and saves suppliers, each with a contact address held in an object of its own.
 * LoadSupplier fetches only the supplier; LoadAddress must follow it if the address is wanted.
 * Posting and saving then include the address whenever it is active, and leave it out otherwise.
 * Load and save errors are passed on as ESupplierManager with the cause in the text.
 */
#include "Source/organisation/uSupplier.h"

#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Source/organisation/uAddress.h"
#include "memtable/DataSet.h"

namespace {

const QString SearchQuery = QStringLiteral("TSupplier.ResetSearchQuery");

// A null dataset counts as not being edited, so callers need no null test of their own.
bool editing(TDataSet* ADataSet)
{
    return ADataSet && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert);
}

} // namespace

TSupplier::TSupplier(TqmBusinessComponent* AParent, TComponent* AOwner)
    : TQuorvelBusinessObject(AParent, AOwner), m_address(std::make_unique<TAddress>())
{}

TSupplier::~TSupplier() = default;

void TSupplier::LoadSupplier(const QString& ASupplierKey)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TSupplier.LoadSupplier"), QString(), false);
        ds->Close();
        p->OpenWithParams(ds, {ASupplierKey});
    } catch (const Exception& e) {
        throw ESupplierManager(QStringLiteral("Unable to load Supplier \"%1\": %2").arg(ASupplierKey, e.Message()));
    }
}

void TSupplier::ResetSearchQuery()
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        // The old search dataset is removed first, so that the select starts from a new one and
        // not from what an earlier search left behind.
        p->RemoveDataset(SearchQuery);
        p->SelectDataset(SearchQuery, QString(), true);
    } catch (const Exception& e) {
        throw ESupplierManager(QStringLiteral("Unable to Reset Supplier Search Query: %1").arg(e.Message()));
    }
}

void TSupplier::LoadAddress()
{
    // The address id comes from the current supplier row, so the supplier must be loaded and on
    // the right row before this is called.
    m_address->LoadAddress(GetContactAddressID());
}

QString TSupplier::GetSupplierNo()
{
    return GetFieldAsString(QStringLiteral("Supplier No"));
}
QString TSupplier::GetAccountNo()
{
    return GetFieldAsString(QStringLiteral("Account No"));
}
QString TSupplier::GetName()
{
    return GetFieldAsString(QStringLiteral("Name"));
}
QString TSupplier::GetNotes()
{
    return GetFieldAsString(QStringLiteral("Notes"));
}
QString TSupplier::GetContactAddressID()
{
    return GetFieldAsString(QStringLiteral("CONTACT_ADDRESS_ID"));
}
bool TSupplier::GetNoVATSupplier()
{
    return GetFieldAsBoolean(QStringLiteral("NoVATSupplier"));
}
void TSupplier::SetSupplierNo(const QString& AValue)
{
    SetFieldValue(QStringLiteral("Supplier No"), AValue);
}
void TSupplier::SetAccountNo(const QString& AValue)
{
    SetFieldValue(QStringLiteral("Account No"), AValue);
}
void TSupplier::SetName(const QString& AValue)
{
    SetFieldValue(QStringLiteral("Name"), AValue);
}
void TSupplier::SetNotes(const QString& AValue)
{
    SetFieldValue(QStringLiteral("Notes"), AValue);
}
void TSupplier::SetContactAddressID(const QString& AValue)
{
    SetFieldValue(QStringLiteral("CONTACT_ADDRESS_ID"), AValue);
}
void TSupplier::SetNoVATSupplier(bool AValue)
{
    SetFieldValue(QStringLiteral("NoVATSupplier"), TQuorvelDataLayer::BoolToDBBool(AValue));
}

void TSupplier::AppendNewSupplier()
{
    Append();
    QString key;
    GeneratePkey(key);
    SetPkey(key);
    // The visible supplier number is drawn from the application's ID sequence and is separate from
    // the generated key. It is taken when the row is appended, not when it is saved.
    SetSupplierNo(QuorvelApplication()->GetNextID(QStringLiteral("#")));
    SetNoVATSupplier(false);
}

void TSupplier::DoPost()
{
    // An open edit of the address is posted before the supplier's own row, so one Post covers
    // both. The active test comes first because the address may never have been loaded.
    if (m_address->IsActive() && editing(m_address->GetDataset()))
        m_address->Post();
    TQuorvelBusinessObject::DoPost();
}

void TSupplier::DoApplyUpdates()
{
    try {
        TDataSet* supplier = GetDataset();
        // A row still being edited is posted first, so that its values are in the dataset when it
        // is resolved.
        if (editing(supplier))
            Post();
        // Address and supplier go in one call, address first, rather than as two separate saves.
        // An address that was never loaded is left out.
        if (m_address->IsActive())
            GetDataProvider()->ResolveDatasets({m_address->GetDataset(), supplier});
        else
            GetDataProvider()->ResolveDatasets({supplier});
    } catch (const Exception& e) {
        throw ESupplierManager(QStringLiteral("Unable to commit Supplier: ") + e.Message());
    }
}

TSupplierManager* TSupplierManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TSupplierManager>();
}

std::unique_ptr<TSupplier> TSupplierManager::NewSupplier()
{
    // The unchecked cast needs CreateBusinessComponent to go on making a TSupplier. The caller
    // owns the object.
    return std::unique_ptr<TSupplier>(static_cast<TSupplier*>(CreateBusinessComponent()));
}

TSupplierManager* SupplierManager()
{
    return TSupplierManager::GetInstance();
}
