#pragma once

#include "Source/security/UfrmToolBarForm.h"

#include <memory>

class QAction;
class TAccountingPeriod;
class TDBDateTimeEdit;
class TDBEdit;
class TDataSource;

// "Accounting Period Edit": the name and start of the current period; Save stores it at once,
// Cancel drops its edits (an appended period with them).
class TfrmAccountingPeriodEdit : public TfrmToolBarForm
{
    Q_OBJECT
public:
    explicit TfrmAccountingPeriodEdit(TAccountingPeriod* APeriods, QWidget* AOwner = nullptr);
    ~TfrmAccountingPeriodEdit() override;

    void actSaveExecute();
    void acCancelExecute();

    QAction *actSave, *acCancel;
    TDBEdit* edtPeriodName;
    TDBDateTimeEdit* edtStartsDate;

private:
    TAccountingPeriod* m_periods;
    std::unique_ptr<TDataSource> m_source;
};
