#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class TDataGrid;
class TDataSource;
class TdmClientImport;
class TToolBar;

// "Client Import": loads a file into the import rows, checks and imports them.
class TfrmClientImport : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmClientImport(TdmClientImport* AImport, QWidget* AOwner = nullptr);
    ~TfrmClientImport() override;

    void OpenClients();
    void LoadClients(const QString& AFileName);
    // The check, then the import; a faulty file raises and leaves the memo's lines.
    void Import();
    void CreateEmptyCsv();
    void UpdateActions();

    TToolBar* tbActions = nullptr;
    QAction* actOpenClients = nullptr;
    QAction* actImportClients = nullptr;
    QAction* actCreateEmptyCsv = nullptr;
    QAction* actClose = nullptr;
    TDataGrid* grdClients = nullptr;
    QPlainTextEdit* mmoResults = nullptr;
    QLabel* lblStep = nullptr;
    QProgressBar* pbProgress = nullptr;

private:
    void SetStep(const QString& AText);

    TdmClientImport* m_import;
    std::unique_ptr<TDataSource> m_source;
};
