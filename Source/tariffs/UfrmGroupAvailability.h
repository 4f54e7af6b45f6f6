#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class QDateEdit;
class QMenu;
class QPushButton;
class QTimeEdit;
class TDataGrid;
class TDataSource;
class TGroupAvailabilityRules;
class TGroupAvailabilityUIManager;
class TPageControl;
class TTabSheet;
class TToolBar;

// Every availability rule, grouped by period, group and status, with New, Edit and Delete;
// the "Test Rules" tab evaluates the saved rules for a pick-up and a return.
class TfrmGroupAvailability : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // Both are borrowed.
    TfrmGroupAvailability(TGroupAvailabilityUIManager* AManager, TGroupAvailabilityRules* ARules,
                          QWidget* AOwner = nullptr);
    ~TfrmGroupAvailability() override;

    // Before showing: binds the loaded rules, expands every group and sets the test dates to today.
    void Prepare();
    TGroupAvailabilityRules* Rules() const { return m_rules; }

    void NewRule();
    void EditRule();
    // Asks, then deletes the row and saves at once.
    void DeleteRule();
    void Go();

    TPageControl* pcMain = nullptr;
    TTabSheet* tsRules = nullptr;
    TTabSheet* tsTestRules = nullptr;
    TToolBar* tbRules = nullptr;
    TDataGrid* grdRules = nullptr;
    QMenu* pmRules = nullptr;
    QAction* acNew = nullptr;
    QAction* acEdit = nullptr;
    QAction* actDelete = nullptr;
    QAction* acClose = nullptr;
    QDateEdit* dtpFrom = nullptr;
    QTimeEdit* tmCheckOut = nullptr;
    QDateEdit* dtpTo = nullptr;
    QTimeEdit* tmCheckIn = nullptr;
    QPushButton* btnGo = nullptr;
    TDataGrid* grdResults = nullptr;

private:
    TGroupAvailabilityUIManager* m_manager;
    TGroupAvailabilityRules* m_rules;
    std::unique_ptr<TDataSource> m_rulesSource;
    std::unique_ptr<TDataSource> m_resultsSource;
};
