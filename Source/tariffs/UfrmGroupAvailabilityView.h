#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QTimeEdit;
class TDBEdit;
class TDBLookupComboBox;
class TDBSpinEdit;
class TDataSource;
class TGroupAvailabilityRules;
class TGroupAvailabilityUIManager;
class TToolBar;

// Edits one availability rule: its period (day, month and year combos, or "Default"), the
// group, the rule definition with its value, and the status.
class TfrmGroupAvailabilityView : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // Both are borrowed; the editor works on the rules' current row.
    TfrmGroupAvailabilityView(TGroupAvailabilityUIManager* AManager, TGroupAvailabilityRules* ARules,
                              QWidget* AOwner = nullptr);
    ~TfrmGroupAvailabilityView() override;

    static constexpr const char* RepeatYearly = " Repeat Yearly";

    // Checks the row, writes the period dates and saves; EQVGroupAvailability with the
    // reason, and the window stays open.
    void SaveAndClose();
    // Asks to save unsaved changes; No cancels the row's pending edits.
    void CloseView();
    // The day list of the start (or end) date for its chosen month and year.
    void RebuildDayList(bool AStart);
    void DefaultChanged(bool AChecked);

    TToolBar* tbView = nullptr;
    QAction* actSaveAndClose = nullptr;
    QAction* actClose = nullptr;
    QGroupBox* gbPeriod = nullptr;
    QComboBox* cmbStartDay = nullptr;
    QComboBox* cmbStartMonth = nullptr;
    QComboBox* cmbStartYear = nullptr;
    QTimeEdit* tmStartTime = nullptr;
    QComboBox* cmbEndDay = nullptr;
    QComboBox* cmbEndMonth = nullptr;
    QComboBox* cmbEndYear = nullptr;
    QTimeEdit* tmEndTime = nullptr;
    TDBEdit* edtPeriodName = nullptr;
    QCheckBox* chkDefault = nullptr;
    TDBLookupComboBox* lcbRule = nullptr;
    QLabel* lblRuleDescription = nullptr;
    TDBSpinEdit* edtValue = nullptr;
    TDBLookupComboBox* lcbStatus = nullptr;
    TDBLookupComboBox* lcbGroup = nullptr;
    QLabel* lblGroupDescription = nullptr;

public slots:
    void reject() override;

private:
    struct TDateControls
    {
        QComboBox* Day;
        QComboBox* Month;
        QComboBox* Year;
        QTimeEdit* Time;
    };
    TDateControls Controls(bool AStart) const;
    void LoadFromRecord();
    void ShowDate(bool AStart, const QString& AText);
    void BlankDates();
    void SetDatesEnabled(bool AEnabled);
    void RebuildPeriodName();
    void StatusChanged();
    void ShowDescriptions();
    // Steps 1 and 2 of a save: the duplicate check and the period dates.
    void CheckAndWriteDates();
    QString DateString(bool AStart) const;
    bool AskToSave();

    TGroupAvailabilityUIManager* m_manager;
    TGroupAvailabilityRules* m_rules;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TDataSource> m_ruleSource;
    std::unique_ptr<TDataSource> m_statusSource;
    std::unique_ptr<TDataSource> m_groupSource;
    bool m_loading = false;
    bool m_closing = false;
};
