/*
 * Opens the group availability windows and keeps the lookup datasets and the test evaluation they
 * draw on. Each window works on a rules object that outlives it: ShowGroupAvailability makes its
 * own, while EditRule borrows the caller's. The lookups and the test rules are created on first
 * request and stay owned by this manager, so callers get plain pointers they must not delete.
 */
#include "Source/tariffs/uGroupAvailabilityUIManager.h"

#include "Common/uMemTableDefinition.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/tariffs/UfrmGroupAvailability.h"
#include "Source/tariffs/UfrmGroupAvailabilityView.h"
#include "Source/tariffs/uGroupAvailabilityRules.h"
#include "memtable/Field.h"
#include "memtable/FieldDefs.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

TGroupAvailabilityUIManager::TGroupAvailabilityUIManager(TComponent* AOwner) : TQuorvelUIManagerOf(AOwner) {}

TGroupAvailabilityUIManager::~TGroupAvailabilityUIManager() = default;

void TGroupAvailabilityUIManager::ShowGroupAvailability()
{
    std::unique_ptr<TGroupAvailabilityRules> rules =
        TGroupAvailabilityRulesManager::GetInstance()->NewGroupAvailabilityRules();
    // Declared after the rules so that it is destroyed before them, as it holds a plain pointer to
    // them. The rows are loaded before Prepare runs.
    TfrmGroupAvailability form(this, rules.get());
    rules->RetrieveAllRules();
    form.Prepare();
    DialogPresenter().ShowModalForm(form);
}

void TGroupAvailabilityUIManager::EditRule(TGroupAvailabilityRules* ARules)
{
    // Taken before the editor opens, so IsDuplicateRule has the rows as they stood before this
    // edit.
    ARules->TakeSnapshot();
    TfrmGroupAvailabilityView form(this, ARules);
    DialogPresenter().ShowModalForm(form);
}

// Runs on a separate rules object, so dropping the periods outside the hire does not touch rows
// open in a window. The returned table belongs to that object, and the next call empties and
// refills it.
TkbmMemTable* TGroupAvailabilityUIManager::EvaluateAllGroups(TDateTime APickupDate, TDateTime AReturnDate)
{
    if (!m_testRules)
        m_testRules = TGroupAvailabilityRulesManager::GetInstance()->NewGroupAvailabilityRules();
    m_testRules->EvaluateGroups({}, APickupDate, AReturnDate);
    return m_testRules->Results();
}

std::unique_ptr<TMWClientQuery> TGroupAvailabilityUIManager::OpenNamed(const QString& AQueryName)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> query(dl->CreateRawQuery(true));
    dl->SetSQL(query.get(), dl->GetQueryText(AQueryName));
    dl->OpenQuery(query.get(), {}, true, rlkTenThousand);
    return query;
}

TDataSet* TGroupAvailabilityUIManager::GetRuleStatusList()
{
    if (!m_statusList)
        m_statusList = OpenNamed(QStringLiteral("TGroupAvailability.RuleStatus"));
    return m_statusList.get();
}

TDataSet* TGroupAvailabilityUIManager::GetGroupList()
{
    if (!m_groupList) {
        std::unique_ptr<TMWClientQuery> groups = OpenNamed(QStringLiteral("TGroupAvailability.AllGroups"));
        // A local copy, so that the "DEFAULT" row is never sent back; the group code is
        // widened from 5 to 10 to hold it.
        auto list = std::unique_ptr<TkbmMemTable>(MemTableManager()->NewMemTable(false));
        for (int i = 0; i < groups->FieldDefs().Count(); ++i) {
            const TFieldDef* def = groups->FieldDefs().Items(i);
            // "DEFAULT" has 7 characters and would not fit a size of 5; other fields keep their
            // size.
            const bool narrowGroup = def->Name() == QLatin1String("Group") && def->Size() == 5;
            list->FieldDefs().Add(def->Name(), def->DataType(), narrowGroup ? 10 : def->Size());
        }
        list->Open();
        list->LoadFromDataSet(groups.get(), mtcpoAppend);
        list->Append();
        list->FieldByName(QStringLiteral("Group"))->SetAsString(QStringLiteral("DEFAULT"));
        list->FieldByName(QStringLiteral("DESCRIPTION"))->SetAsString(QStringLiteral("DEFAULT"));
        list->Post();
        // Makes the loaded rows and the added one the unchanged state of the table.
        list->CheckPoint();
        list->First();
        // Stored only when complete, so a failure on the way leaves the member empty and the next
        // call starts again.
        m_groupList = std::move(list);
    }
    return m_groupList.get();
}

TDataSet* TGroupAvailabilityUIManager::GetRuleList()
{
    if (!m_ruleList)
        m_ruleList = OpenNamed(QStringLiteral("TGroupAvailability.GroupRules"));
    return m_ruleList.get();
}
