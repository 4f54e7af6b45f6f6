#pragma once

#include "ui/Forms.h"

class QLabel;
class QPushButton;
class TDataGrid;
class TDBEdit;
class TDBMemo;
class TUserDefinedQueryClient;

// "User Defined Queries" ("Custom Data Export"): the stored queries, edited in place, saved
// together, and run into the result window or, for a pivot query, the pivot cube.
class TfrmUserDefinedQueryList : public TForm
{
    Q_OBJECT
public:
    explicit TfrmUserDefinedQueryList(QWidget* AOwner = nullptr);
    ~TfrmUserDefinedQueryList() override;

    static void ShowQueries();
    TUserDefinedQueryClient* Client() const { return m_client; }

    // On success the rows go to the pivot cube (a pivot query, unless AGrid) or the grid.
    void Execute(bool AGrid);
    void SaveChanges();

    TDataGrid* grdQueries;
    QPushButton* btnNew;
    QPushButton* btnDelete;
    QPushButton* btnSave;
    QPushButton* btnExecute;
    QPushButton* btnCube;
    QPushButton* btnClose;
    QLabel* lblGroupBox;
    TDBEdit* edName;
    TDBEdit* edDescription;
    TDBEdit* edCategory;
    TDBMemo* memQuery;

private:
    void StateChanged();

    TUserDefinedQueryClient* m_client;
};
