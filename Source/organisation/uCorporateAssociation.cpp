/*
 * Loads and edits the outside companies that receive reports, together with the reports set up for
 * each. Both object types run their own named query through the shared loadData helper, and a row
 * appended to either gets a generated key. The manager hands out new, unloaded objects that the
 * caller owns.
 */
#include "Source/organisation/uCorporateAssociation.h"

#include "Common/uQuorvelDataProvider.h"

namespace {

void loadData(TQuorvelBusinessObject& AObject, const QString& AQuery, const QString& AKey)
{
    try {
        TQuorvelDataProvider* p = AObject.GetDataProvider();
        TDataSet* ds = p->SelectDataset(AQuery, QString(), false);
        p->OpenWithParams(ds, {AKey});
    } catch (const Exception& e) {
        // Both queries report with the association query's name.
        throw ECorporateAssociation(QStringLiteral("Unable to load TCorporateAssociation.Data : %1").arg(e.Message()));
    }
}

} // namespace

void TCorporateAssociation::LoadData(const QString& AKey)
{
    loadData(*this, QStringLiteral("TCorporateAssociation.Data"), AKey);
}

void TCorporateAssociation::AddAssociation()
{
    // The load opens the dataset so that Append has a set to put the new row in. DoAfterAppend
    // supplies the key, so callers need not.
    LoadData(QString());
    Append();
}

int TCorporateAssociation::GetPreferredContact()
{
    return GetFieldAsInteger(QStringLiteral("PREFERRED_CONTACT"));
}
void TCorporateAssociation::SetPreferredContact(int AValue)
{
    SetFieldValue(QStringLiteral("PREFERRED_CONTACT"), AValue);
}

void TCorporateAssociation::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    // GeneratePkey writes the new key into its argument, and SetPkey then stores it in the row.
    GeneratePkey(key);
    SetPkey(key);
}

void TCorporateAssociationReports::LoadData(const QString& AAssociationKey)
{
    loadData(*this, QStringLiteral("TCorporateAssociationReports.Data"), AAssociationKey);
}

void TCorporateAssociationReports::DoAfterAppend()
{
    TQuorvelBusinessObject::DoAfterAppend();
    QString key;
    GeneratePkey(key);
    SetPkey(key);
}

TCorporateAssociationManager* TCorporateAssociationManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TCorporateAssociationManager>();
}

std::unique_ptr<TCorporateAssociation> TCorporateAssociationManager::NewAssociation()
{
    return std::make_unique<TCorporateAssociation>();
}

std::unique_ptr<TCorporateAssociationReports> TCorporateAssociationManager::NewAssociationReports()
{
    return std::make_unique<TCorporateAssociationReports>();
}
