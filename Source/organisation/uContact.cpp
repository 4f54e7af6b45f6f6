/*
 * Loads contacts, either all those the query gives for a company or a single one by key, and adds
 * new ones. Both loads replace what the object's dataset shows and report failures as EContact
 * with the same prefix. AddContact() only prepares a row, which the caller still has to fill in
 * and store.
 */
#include "Source/organisation/uContact.h"

#include "Common/uQuorvelDataLayer.h"
#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"

void TContact::LoadForCompany(const QString& ACompanyKey)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TContact.LoadForCompany"), QString(), false);
        p->OpenWithParams(ds, {ACompanyKey});
        // Set after opening. LoadSingleContact() marks nothing, so its caller chooses:
        // TCompanyDetails requires the e-mail address but not the base address.
        for (const char* name : {"FIRST_NAME", "LAST_NAME", "PHONE_NO", "BASED_AT_ADDRESS_PKEY"})
            TQuorvelDataLayer::SetFieldRequired(ds, QString::fromLatin1(name), true);
    } catch (const Exception& e) {
        throw EContact(QStringLiteral("Unable to load Contact Details: %1").arg(e.Message()));
    }
}

// An unknown key leaves the dataset empty without an error, which TCompanyDetails takes as its cue
// to call AddContact().
void TContact::LoadSingleContact(const QString& AContactKey)
{
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(QStringLiteral("TContact.LoadSingleContact"), QString(), false);
        p->OpenWithParams(ds, {AContactKey});
    } catch (const Exception& e) {
        throw EContact(QStringLiteral("Unable to load Contact Details: %1").arg(e.Message()));
    }
}

void TContact::AddContact(const QString& ACompanyKey, const QString& ABasedAtKey)
{
    TDataSet* ds = GetDataset();
    // The insert comes first, since the fields below are written to the new row.
    TQuorvelDataLayer::InsertRecord(ds, QString());
    SetFieldValue(QStringLiteral("COMPANY_PKEY"), ACompanyKey);
    SetFieldValue(QStringLiteral("BASED_AT_ADDRESS_PKEY"), ABasedAtKey);
    // -1 stands for true, so a new contact starts active.
    SetFieldValue(QStringLiteral("CONTACT_ACTIVE"), -1);
}

QString TContact::GetEmailAddress()
{
    return GetFieldAsString(QStringLiteral("EMAIL_ADDRESS"));
}

TContactManager* TContactManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TContactManager>();
}

// The cast is unchecked, so CreateBusinessObject() must return a TContact. The caller owns it.
std::unique_ptr<TContact> TContactManager::NewContact()
{
    return std::unique_ptr<TContact>(static_cast<TContact*>(CreateBusinessObject()));
}

TContactManager* ContactManager()
{
    return TContactManager::GetInstance();
}
