#pragma once

#include <QFrame>

#include <memory>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TDataGrid;
class TDataSource;
class TMakeModel;
class TToolBar;

// The makes and models list: a search box, the old-rows tick and a read-only grid, with
// "New" and "View" opening the make/model window. The embedding window binds Select and Cancel.
class TframeMakeModelList : public QFrame
{
    Q_OBJECT
public:
    explicit TframeMakeModelList(QWidget* AParent = nullptr);
    ~TframeMakeModelList() override;

    // Loads the current makes and models and binds the grid.
    void Initialise(TMakeModel* AMakeModel);
    void actNewExecute();
    void actViewExecute();

    QLineEdit* edtSearch;
    QCheckBox* chkIncludeOld;
    TDataGrid* grdMakeModels;
    TToolBar* tbActions;
    QAction* actNew;
    QAction* actView;
    QAction* actSelect;
    QAction* actCancel;
    QPushButton* btnNew;
    QPushButton* btnView;

private:
    void Reload();
    void RefreshLookup();

    TMakeModel* m_makeModel = nullptr;
    std::unique_ptr<TDataSource> m_dataSource;
};
