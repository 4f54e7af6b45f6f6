#pragma once

#include "Source/uimanagers/uQuorvelUIManager.h"
#include "vcl/DateTime.h"

#include <memory>

class TDataSet;
class TkbmMemTable;
class TMWClientQuery;
class TGroupAvailabilityRules;

VCL_DECLARE_EXCEPTION(EGroupAvailabilityUIManager, EQuorvelUIManager)

// The way into the group availability windows, with the lookups they share: the rule
// statuses, the vehicle groups (and a local "DEFAULT" row) and the rule definitions, each
// read once on first use.
class TGroupAvailabilityUIManager : public TQuorvelUIManagerOf<TGroupAvailabilityUIManager, EGroupAvailabilityUIManager>
{
    Q_OBJECT
public:
    explicit TGroupAvailabilityUIManager(TComponent* AOwner = nullptr);
    ~TGroupAvailabilityUIManager() override;

    // Every rule in the main window.
    void ShowGroupAvailability();
    // The rule editor on the current row, after a snapshot of the rows.
    void EditRule(TGroupAvailabilityRules* ARules);
    // The saved rules for every vehicle group; the result is the returned table.
    TkbmMemTable* EvaluateAllGroups(TDateTime APickupDate, TDateTime AReturnDate);

    // GROUP_RULE_STATUS_ID, GROUP_RULE_STATUS_NAME.
    TDataSet* GetRuleStatusList();
    // "Group", "DESCRIPTION".
    TDataSet* GetGroupList();
    // GROUP_RULES_ID, GROUP_RULES_NAME, GROUP_RULES_DESCRIPTION.
    TDataSet* GetRuleList();

private:
    std::unique_ptr<TMWClientQuery> OpenNamed(const QString& AQueryName);

    std::unique_ptr<TMWClientQuery> m_statusList;
    std::unique_ptr<TkbmMemTable> m_groupList;
    std::unique_ptr<TMWClientQuery> m_ruleList;
    std::unique_ptr<TGroupAvailabilityRules> m_testRules;
};
