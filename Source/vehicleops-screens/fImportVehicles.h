#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class QAction;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QSplitter;
class TDataGrid;
class TDataSource;
class TdmVehicleImport;
class TToolBar;

// "Update and Import Vehicles": the CSV files of the update and the import, the rows in a
// grid, the validation messages below and the run's status and progress.
class TfrmImportVehicles : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmImportVehicles(TdmVehicleImport* AImport, QWidget* AOwner = nullptr);
    ~TfrmImportVehicles() override;

    void CreatePopulatedUpdateCSV();
    void OpenUpdateCSV();
    void UpdateVehicles();
    void CreateEmptyImportCSV();
    void OpenImportFile();
    void ImportVehicles();
    // The grid's columns for the mode, and which run may start.
    void RebuildGrid(bool AImport);

    TToolBar* tbActions = nullptr;
    QAction *actClose = nullptr, *actUpdateMenu = nullptr, *actImportMenu = nullptr;
    QAction *actCreatePopulatedUpdateCSV = nullptr, *actOpenUpdateCSV = nullptr, *actUpdateVehicles = nullptr;
    QAction *actCreateEmptyImportCSV = nullptr, *actOpenImportFile = nullptr, *actImportVehicles = nullptr;
    TDataGrid* grdImport = nullptr;
    QSplitter* splitter = nullptr;
    QPlainTextEdit* mmoValidation = nullptr;
    QLabel* lblStatus = nullptr;
    QProgressBar* pbProgress = nullptr;

private:
    QString AskFile(bool ASave);
    TdmVehicleImport* m_import;
    std::unique_ptr<TDataSource> m_source;
};
