#pragma once

#include "Source/security/UfrmToolBarForm.h"

#include <memory>

class QAction;
class TAccountingPeriod;
class TDataSource;

// "Accounting Periods": the list of periods; new ones are added through the edit window, none
// is changed or removed here.
class TfrmAccountingPeriods : public TfrmToolBarForm
{
    Q_OBJECT
public:
    explicit TfrmAccountingPeriods(TAccountingPeriod* APeriods, QWidget* AOwner = nullptr);
    ~TfrmAccountingPeriods() override;

    void actNewExecute();
    void acSaveExecute();
    void acCancelExecute();

    QAction *actNew, *acSave, *acCancel;
    TDataGrid* grdPeriods;

private:
    TAccountingPeriod* m_periods;
    std::unique_ptr<TDataSource> m_source;
};

// Loads every period and shows them modally; the Postings window's periods action.
void ShowAccountingPeriods();
