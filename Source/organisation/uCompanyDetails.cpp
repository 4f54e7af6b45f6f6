/*
 * Loads and stores the company row together with its head office, bank address and registration
 * contact. Loading fills gaps as it goes: a missing address or contact is inserted and its key
 * written into the company row. The bank fields travel a separate path: enciphered columns of the
 * company row are deciphered into a one-row memory table, edited there, and enciphered back by
 * DoApplyUpdates(). LoadCompanyDetails() must therefore run before anything is applied.
 */
#include "Source/organisation/uCompanyDetails.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "Common/uSecretServiceHelper.h"
#include "Source/organisation/uAddress.h"
#include "Source/organisation/uContact.h"
#include "Source/organisation/uSite.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

namespace {

// Stored column -> the column the screens edit.
const std::pair<const char*, const char*> BankFields[] = {{"BANK_NAME", "BANK_NAME_DECODED"},
                                                          {"ACCOUNT_NAME", "ACCOUNT_NAME_DECODED"},
                                                          {"SORT_CODE", "SORT_CODE_DECODED"},
                                                          {"ACCOUNT_NO", "ACCOUNT_NO_DECODED"}};

// Does nothing for a null dataset or one that is only browsing, so it can be called without first
// checking for pending edits.
void postIfEditing(TDataSet* ADataSet)
{
    if (ADataSet && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert))
        ADataSet->Post();
}

void setRequired(TDataSet* ADataSet, std::initializer_list<const char*> ANames)
{
    for (const char* name : ANames)
        TQuorvelDataLayer::SetFieldRequired(ADataSet, QString::fromLatin1(name), true);
}

} // namespace

TCompanyDetails::TCompanyDetails(TqmBusinessComponent* AParent, TComponent* AOwner)
    : TQuorvelBusinessObject(AParent, AOwner),
      m_headOffice(std::make_unique<TSite>()),
      m_bankAddress(std::make_unique<TAddress>()),
      m_contact(std::make_unique<TContact>()),
      m_bankDetails(std::make_unique<TkbmMemTable>())
{
    // Only the layout is defined here; the table is opened and gets its row in
    // LoadCompanyDetails().
    m_bankDetails->setObjectName(QStringLiteral("mtBankDetails"));
    m_bankDetails->FieldDefs().Add(QStringLiteral("BANK_NAME_DECODED"), ftString, 50);
    m_bankDetails->FieldDefs().Add(QStringLiteral("ACCOUNT_NAME_DECODED"), ftString, 50);
    m_bankDetails->FieldDefs().Add(QStringLiteral("SORT_CODE_DECODED"), ftString, 20);
    m_bankDetails->FieldDefs().Add(QStringLiteral("ACCOUNT_NO_DECODED"), ftString, 20);
}

TCompanyDetails::~TCompanyDetails() = default;

void TCompanyDetails::LoadCompanyDetails(bool ABankFieldsRequired)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TCompanyDetails.CompanyDetails"), QString(), false);
        ds->Close();
        p->OpenWithParams(ds, {});
        // The company row must exist already, as it is never inserted here. The throw lands in the
        // catch below and leaves as ECompanyDetailsManager.
        if (ds->IsEmpty())
            throw Exception(QStringLiteral("Cannot create CompanyDetails rercord"));

        m_bankDetails->Close();
        m_bankDetails->Open();
        m_bankDetails->Append();
        // The server deciphers: the key never reaches a workstation.
        QStringList stored;
        // The values go over as a plain list, so position is the only link to a column: entry 2 is
        // SORT_CODE here and SORT_CODE_DECODED on the way back. BankFields fixes that order for
        // both directions.
        for (const auto& field : BankFields)
            stored.append(GetFieldAsString(QString::fromLatin1(field.first)));
        const QStringList plain = TSecretServiceHelper().DecipherBankFields(stored);
        for (int i = 0; i < plain.size(); ++i)
            m_bankDetails->FieldByName(QString::fromLatin1(BankFields[i].second))->SetAsString(plain[i]);
        m_bankDetails->Post();

        m_headOffice->LoadHeadOffice();
        m_bankAddress->LoadAddress(GetFieldAsString(QStringLiteral("BANK_ADDRESS_PKEY")));
        // An empty VAT number is taken from the head office's "Modem No" column, which is why the
        // site is loaded first.
        if (GetFieldAsString(QStringLiteral("VAT_NO")).isEmpty())
            SetFieldValue(QStringLiteral("VAT_NO"), m_headOffice->GetFieldAsString(QStringLiteral("Modem No")));
        // No bank address yet: insert one and link it to the company row. The key can be read only
        // after the insert.
        if (m_bankAddress->IsEmpty()) {
            TQuorvelDataLayer::InsertRecord(m_bankAddress->GetDataset(), QString());
            SetFieldValue(QStringLiteral("BANK_ADDRESS_PKEY"), m_bankAddress->GetPkey());
        }
        m_contact->LoadSingleContact(GetFieldAsString(QStringLiteral("KTN_REGISTRATION_CONTACT_PKEY")));
        if (m_contact->IsEmpty()) {
            // The new contact belongs to this company and is based at the head office, so both
            // must be loaded by now.
            m_contact->AddContact(GetPkey(), m_headOffice->GetKTNLocationUUID());
            SetFieldValue(QStringLiteral("KTN_REGISTRATION_CONTACT_PKEY"), m_contact->GetPkey());
        }

        // Set last, once the default VAT number and any new rows are in place.
        setRequired(ds, {"COMPANY_NAME", "VAT_NO", "COMPANY_EMAIL_ADDRESS"});
        setRequired(m_headOffice->GetDataset(), {"Address 1", "Address 3", "Address 5", "Telephone No"});
        setRequired(m_contact->GetDataset(), {"FIRST_NAME", "LAST_NAME", "PHONE_NO", "EMAIL_ADDRESS"});
        // The bank fields and the bank address are required together or not at all, as the caller
        // chooses.
        if (ABankFieldsRequired) {
            setRequired(m_bankDetails.get(),
                        {"BANK_NAME_DECODED", "ACCOUNT_NAME_DECODED", "SORT_CODE_DECODED", "ACCOUNT_NO_DECODED"});
            setRequired(m_bankAddress->GetDataset(),
                        {"ADDRESS_LINE1", "ADDRESS_LINE3", "ADDRESS_LINE5", "COUNTRY_PKEY"});
        }
    } catch (const Exception& e) {
        throw ECompanyDetailsManager(QStringLiteral("Unable to load Company Details: %1").arg(e.Message()));
    }
}

// Gathers the pending edits of all parts before sending them. The bank table is posted first so
// that a value still being typed is included in what gets enciphered.
void TCompanyDetails::DoApplyUpdates()
{
    TDataSet* company = GetDataset();
    postIfEditing(company);
    postIfEditing(m_bankDetails.get());
    QStringList plain;
    for (const auto& field : BankFields)
        plain.append(m_bankDetails->FieldByName(QString::fromLatin1(field.second))->AsString());
    const QStringList stored = TSecretServiceHelper().EncipherBankFields(plain);
    for (int i = 0; i < stored.size(); ++i)
        SetFieldValue(QString::fromLatin1(BankFields[i].first), stored[i]);
    // Posted a second time, because the enciphered values were written after the first post.
    postIfEditing(company);
    TDataSet* site = m_headOffice->GetDataset();
    TDataSet* address = m_bankAddress->GetDataset();
    TDataSet* contact = m_contact->GetDataset();
    for (TDataSet* ds : {site, address, contact})
        postIfEditing(ds);
    // The bank table isn't in the list: its content goes out as columns of the company row.
    GetDataProvider()->ResolveDatasets({company, site, address, contact});
}

TCompanyDetailsManager* TCompanyDetailsManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TCompanyDetailsManager>();
}

TQuorvelBusinessObject* TCompanyDetailsManager::CreateBusinessObject()
{
    return new TCompanyDetails();
}

// Creates the object directly, so no cast from TQuorvelBusinessObject is needed; the caller owns
// it and still has to load it.
std::unique_ptr<TCompanyDetails> TCompanyDetailsManager::NewCompanyDetails()
{
    return std::make_unique<TCompanyDetails>();
}

TCompanyDetailsManager* CompanyDetailsManager()
{
    return TCompanyDetailsManager::GetInstance();
}
