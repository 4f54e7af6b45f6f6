#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QPushButton;
class TDBCheckBox;
class TDBEdit;
class TDBMemo;
class TDataGrid;
class TDataSet;
class TDataSource;

// "Maintenance Job": one maintenance job type of the set-up with its schedule lines; saving
// is the host's.
class TfrmJobView : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // ALines: the lines of the shown type; a new line takes its keys from their owner.
    TfrmJobView(TDataSet* AJobTypes, TDataSet* ALines, QWidget* AOwner = nullptr);
    ~TfrmJobView() override;

    void AddLine();
    void DeleteLine();

    TDBEdit* edtDescription;
    TDBCheckBox* chkChargeVAT;
    TDBMemo* memNotes;
    TDataGrid* grdSchedule;
    QPushButton* btnNew;
    QPushButton* btnDelete;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    TDataSet* m_lines;
    std::unique_ptr<TDataSource> m_types, m_lineSource;
};
