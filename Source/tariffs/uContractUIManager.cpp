/*
 * Opens the contract type windows and prepares the in-memory tables they show. Lookup lists are
 * built from the constant names on first need and then kept, while the four stage lists are
 * refilled from the database rows whenever they are rebuilt. Each window is a local object shown
 * modally, so the business object behind it must live until the call returns. The window methods
 * return 0 whatever the user did.
 */
#include "Source/tariffs/uContractUIManager.h"

#include "Common/uMemTableDefinition.h"
#include "Source/tariffs/UfrmContractTypeRAs.h"
#include "Source/tariffs/UfrmContractTypesEdit.h"
#include "Source/tariffs/UfrmContractTypesList.h"
#include "Source/tariffs/uContractTypeConsts.h"
#include "Source/tariffs/uContractTypes.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"

namespace {

// A lookup list of kind AKind with ids 1 up to ACount - 1 and their names.
std::unique_ptr<TkbmMemTable> NameList(quint8 AKind, const QString& AIdField, const QString& ANameField,
                                       const QString* ANames, int ACount)
{
    std::unique_ptr<TkbmMemTable> list(MemTableManager()->CreateMemTable(AKind));
    // Starts at 1 so that "Unknown" at index 0 is never offered. With ACount 4 the list holds ids
    // 1, 2 and 3.
    for (int id = 1; id < ACount; ++id) {
        list->Append();
        list->FieldByName(AIdField)->SetAsInteger(id);
        list->FieldByName(ANameField)->SetAsString(ANames[id]);
        list->Post();
    }
    // Makes the rows just added the table's baseline, so they don't count as pending changes.
    list->CheckPoint();
    list->First();
    return list;
}

} // namespace

TContractTypeUIManager::TContractTypeUIManager(TComponent* AOwner) : TQuorvelUIManagerOf(AOwner) {}

// Defined here because the header only forward-declares TkbmMemTable, and the unique_ptr members
// need the complete type to delete it.
TContractTypeUIManager::~TContractTypeUIManager() = default;

void TContractTypeUIManager::EnsureLookupLists()
{
    using namespace ContractTypeConsts;
    // Each list is tested by itself, so repeated calls are cheap and pointers already handed out
    // by the getters stay valid.
    if (!m_tariffTypes)
        m_tariffTypes = NameList(21, QStringLiteral("CT_TARIFF_TYPE_ID"), QStringLiteral("CT_TARIFF_TYPE_NAME"),
                                 TariffTypeNames, TariffTypeCount);
    if (!m_vorStatuses)
        m_vorStatuses = NameList(23, QStringLiteral("CT_VOR_STATUS_ID"), QStringLiteral("CT_VOR_STATUS_NAME"),
                                 VORStatusNames, VORStatusCount);
    if (!m_rivalStatuses)
        m_rivalStatuses = NameList(22, QStringLiteral("CT_RIVAL_STATUS_ID"), QStringLiteral("CT_RIVAL_STATUS_NAME"),
                                   RivalStatusNames, RivalStatusCount);
}

TkbmMemTable* TContractTypeUIManager::RAList(int AStage)
{
    // Stage 1 lives at index 0. A stage outside 1 to 4 makes at() throw std::out_of_range; stage 0
    // wraps to a huge index and is caught the same way.
    std::unique_ptr<TkbmMemTable>& list = m_raLists.at(size_t(AStage - 1));
    if (!list)
        list.reset(MemTableManager()->CreateMemTable(20));
    return list.get();
}

int TContractTypeUIManager::ShowContractTypes()
{
    EnsureLookupLists();
    // Declared before the form, so it is destroyed after it and the form's pointer stays good
    // throughout.
    std::unique_ptr<TContractType> types(TContractTypeManager::GetInstance()->NewContractType());
    types->LoadAllContractTypes();
    TfrmContractTypesList form(this, types.get());
    DialogPresenter().ShowModalForm(form);
    return 0;
}

int TContractTypeUIManager::ShowEditor(TContractType* AContractType, bool AReadOnly)
{
    // Checked before anything is built, so a null object leads to an exception and no window.
    if (!AContractType)
        throw EContractTypeUIManager(QStringLiteral("Error : AContractType cannot be nil!"));
    EnsureLookupLists();
    TfrmContractTypesEdit form(this, AContractType, AReadOnly);
    DialogPresenter().ShowModalForm(form);
    return 0;
}

int TContractTypeUIManager::EditContractType(TContractType* AContractType)
{
    return ShowEditor(AContractType, false);
}

int TContractTypeUIManager::ViewContractType(TContractType* AContractType)
{
    return ShowEditor(AContractType, true);
}

int TContractTypeUIManager::ShowContractTypeRAs(TContractType* AContractType)
{
    if (!AContractType)
        throw EContractTypeUIManager(QStringLiteral("Error : AContractType cannot be nil!"));
    // Read from the current row, so the caller must have positioned AContractType on the wanted
    // type.
    const QString key = AContractType->GetFieldAsString(QStringLiteral("CONTRACT_TYPE_PKEY"));
    std::unique_ptr<TContractTypeRAs> ras(TContractTypeManager::GetInstance()->NewContractTypeRAs());
    ras->LoadContractTypeRAs(key);
    // The stage lists have to be filled before the window is shown, since they outlive it and
    // would otherwise still hold the rows of the type shown last.
    BuildRAStatusLists(ras.get());
    TfrmContractTypeRAs form(this, ras.get(), key);
    DialogPresenter().ShowModalForm(form);
    return 0;
}

void TContractTypeUIManager::BuildRAStatusLists(TContractTypeRAs* ARAs)
{
    for (int stage = 1; stage <= StageCount; ++stage) {
        TkbmMemTable* list = RAList(stage);
        // The filter of an earlier call is switched off so that the reload and the checkpoint work
        // on all rows, not just the visible ones.
        list->SetFiltered(false);
        list->LoadFromDataSet(ARAs->GetDataset());
        list->CheckPoint();
        // All four lists hold the same rows and differ only in this filter: stage 2 shows those
        // matching "RA_STATUS_TYPE = 2".
        list->SetFilter(QStringLiteral("RA_STATUS_TYPE = %1").arg(stage));
        list->SetFiltered(true);
        // Moves to the first row that passes the filter, which must therefore be on already.
        list->First();
    }
}
