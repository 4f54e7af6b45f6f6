#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "vcl/DateTime.h"

#include <QStringList>

#include <memory>

class TkbmMemTable;

VCL_DECLARE_EXCEPTION(EGroupAvailabilityRulesManager, EQuorvelBusinessObject)

// The availability rules of the vehicle groups (GROUP_AVAILABILITY): for a group, or
// "DEFAULT" for every group, and a period ("d/m/yyyy|time" texts, "??" for every year, or
// "DEFAULT"), the status "NO", "YES" or "LIMITED" and the rule a hire has to meet for it.
class TGroupAvailabilityRules : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TGroupAvailabilityRules(TqmBusinessComponent* AParent = nullptr, TComponent* AOwner = nullptr);
    ~TGroupAvailabilityRules() override;

    QString GetKeyFieldName() override { return QStringLiteral("GROUP_AVAILABILITY_ID"); }

    // Every rule; with a pick-up date the dated periods that do not touch the hire are left
    // out of this copy (never saved). AGroups does not narrow the load.
    // EGroupAvailabilityRulesManager "Unable to load Group Availability Rules : %s".
    void RetrieveAll(const QStringList& AGroups, TDateTime APickupDate, TDateTime AReturnDate);
    void RetrieveAllRules() { RetrieveAll({}, 0, 0); }
    // One results row (GROUP_ID, GROUP_RULE_STATUS_NAME) per group, every vehicle group when
    // AGroups is empty.
    void EvaluateGroups(const QStringList& AGroups, TDateTime APickupDate, TDateTime AReturnDate);
    // "NO", "YES" or "LIMITED" for the group over the loaded rows.
    QString DetermineStatus(const QString& AGroup, TDateTime APickupDate, TDateTime AReturnDate);
    TkbmMemTable* Results();

    // The current row matches a row of the snapshot on period name, group, rule and status,
    // and that row is another one.
    bool IsDuplicateRule();
    void TakeSnapshot();
    // Saves with the after-save hook, then takes a new snapshot.
    void SaveRules();

    // "d/m/yyyy" with an optional "|time"; a text that is not one raises EConvertError.
    static TDateTime ParseRuleDate(const QString& AText);
    // Whether a dated row's period holds the pick-up or the return moment.
    static bool PeriodApplies(const QString& AStartDate, const QString& AEndDate, TDateTime APickupDate,
                              TDateTime AReturnDate);

    QString GetStartDate();
    void SetStartDate(const QString& AValue);
    QString GetEndDate();
    void SetEndDate(const QString& AValue);
    QString GetPeriodName();
    void SetPeriodName(const QString& AValue);
    QString GetGroupAvailabilityID();
    void SetGroupAvailabilityID(const QString& AValue);
    QString GetGroupID();
    QString GetRuleID();
    QString GetRuleStatusID();

protected:
    void DoAfterAppend() override;

private:
    bool PassesStatus(const QString& AGroup, const QString& AStatus, TDateTime APickupDate, TDateTime AReturnDate);
    void TieFieldsToColumns();
    void RemovePeriodsOutside(TDateTime APickupDate, TDateTime AReturnDate);

    std::unique_ptr<TkbmMemTable> m_results;
    std::unique_ptr<TkbmMemTable> m_snapshot;
};

class TGroupAvailabilityRulesManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TGroupAvailabilityRulesManager(TComponent* AOwner = nullptr);

    static TGroupAvailabilityRulesManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TGroupAvailabilityRules(); }
    // Owned by the caller.
    std::unique_ptr<TGroupAvailabilityRules> NewGroupAvailabilityRules();
};
