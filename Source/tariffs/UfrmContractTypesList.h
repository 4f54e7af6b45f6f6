/*
 * Declares a modal list window that works directly on a contract type object owned by the caller,
 * so that the grid, the editor and the viewer share one dataset and one current row.
 */
#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class TContractType;
class TContractTypeUIManager;
class TDataGrid;
class TDataSource;
class TToolBar;

// Every contract type; new, edit, view and save, and the question to save on closing.
class TfrmContractTypesList : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // Both are borrowed.
    TfrmContractTypesList(TContractTypeUIManager* AManager, TContractType* AContractTypes, QWidget* AOwner = nullptr);
    ~TfrmContractTypesList() override;

    void NewContractType();
    void EditContractType();
    void ViewContractType();
    // Stores the pending changes and leaves the window open.
    void SaveContractType();
    void CloseList();

    TToolBar* tbContractTypes = nullptr;
    TDataGrid* grdContractTypes = nullptr;
    QAction* actNewContractType = nullptr;
    QAction* actEditContractType = nullptr;
    QAction* actViewContractType = nullptr;
    QAction* actSaveContractType = nullptr;
    QAction* actClose = nullptr;

public slots:
    void reject() override;

private:
    TContractTypeUIManager* m_manager;
    // Its current row is the one that edit and view act on.
    TContractType* m_contractTypes;
    std::unique_ptr<TDataSource> m_source;
    // True once CloseList has asked its question, which lets reject() through to the base class.
    bool m_closing = false;
};
