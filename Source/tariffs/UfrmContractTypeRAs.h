#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <array>
#include <memory>

class QAction;
class QPushButton;
class TContractTypeRAs;
class TContractTypeUIManager;
class TDataGrid;
class TDataSource;
class TToolBar;

// The rental agreements of one contract type per booking stage, and the installation's
// agreements to copy to a stage. A copied agreement shows in its stage's list the next time
// the window opens.
class TfrmContractTypeRAs : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // Both are borrowed.
    TfrmContractTypeRAs(TContractTypeUIManager* AManager, TContractTypeRAs* ARAs, const QString& AContractTypePkey,
                        QWidget* AOwner = nullptr);
    ~TfrmContractTypeRAs() override;

    // Stage 1 (default) to 4 (post-hire): the current available agreement is added to it.
    void CopyTo(int AStage);
    void Save();
    void CloseRAs();

    TToolBar* tbRAs = nullptr;
    QAction* actSave = nullptr;
    QAction* actClose = nullptr;
    std::array<TDataGrid*, 4> grdStages{};
    TDataGrid* grdAvailableRAs = nullptr;
    QPushButton* btnCopyToDefault = nullptr;
    QPushButton* btnCopyToPreHire = nullptr;
    QPushButton* btnCopyToOnHire = nullptr;
    QPushButton* btnCopyToPostHire = nullptr;

public slots:
    void reject() override;

private:
    TContractTypeUIManager* m_manager;
    TContractTypeRAs* m_ras;
    QString m_contractTypePkey;
    std::array<std::unique_ptr<TDataSource>, 4> m_stageSources;
    std::unique_ptr<TDataSource> m_availableSource;
    bool m_closing = false;
};
