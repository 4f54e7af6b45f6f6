/*
 * Opens the association window for an existing or a new association and supplies the lookup table
 * of report names. Each call builds its own association and reports objects, fills the association
 * before the form is made, and returns the form's result.
 */
#include "Source/organisation/uCorporateAssociationUIManager.h"

#include "Common/uMemTableDefinition.h"
#include "Source/organisation/UfrmCorporateAssociation.h"
#include "Source/organisation/uCorporateAssociation.h"
#include "memtable/kbmMemTable.h"

TCorporateAssociationUIManager::TCorporateAssociationUIManager(TComponent* AOwner) : TQuorvelUIManagerOf(AOwner) {}

TCorporateAssociationUIManager::~TCorporateAssociationUIManager() = default;

int TCorporateAssociationUIManager::EditAssociation(const QString& AKey)
{
    std::unique_ptr<TCorporateAssociation> association = TCorporateAssociationManager::GetInstance()->NewAssociation();
    std::unique_ptr<TCorporateAssociationReports> reports =
        TCorporateAssociationManager::GetInstance()->NewAssociationReports();
    association->LoadData(AKey);
    reports->LoadData(AKey);
    // The form gets only raw pointers to the two objects. Locals are destroyed in reverse order,
    // so objects declared above the form outlive it; keep them there.
    TfrmCorporateAssociation form;
    return form.ShowAssociation(association.get(), reports.get());
}

int TCorporateAssociationUIManager::NewAssociation()
{
    std::unique_ptr<TCorporateAssociation> association = TCorporateAssociationManager::GetInstance()->NewAssociation();
    std::unique_ptr<TCorporateAssociationReports> reports =
        TCorporateAssociationManager::GetInstance()->NewAssociationReports();
    association->AddAssociation();
    TfrmCorporateAssociation form;
    return form.ShowAssociation(association.get(), reports.get());
}

TkbmMemTable* TCorporateAssociationUIManager::GetReportNames()
{
    // The table is built once and the same pointer is returned from then on. The manager keeps
    // ownership, so callers must not delete it.
    if (!m_reportNames) {
        m_reportNames.reset(MemTableManager()->CreateMemTable(37));
        m_reportNames->AppendRecord({0, QStringLiteral("Unknown")});
        m_reportNames->AppendRecord({1, QStringLiteral("Tolvik On Hire")});
    }
    return m_reportNames.get();
}
