#pragma once

#include "ui/Forms.h"

#include <QString>

#include <memory>

class QLabel;
class QPushButton;
class TDataSet;
class TPostingConfiguration;
class TSQLPostingController;
class TTreeList;

// The parameters of a SQL template's three section queries and the export that uses them.
class TfrmSQLTemplateExport : public TForm
{
    Q_OBJECT
public:
    // The controller is the window's; the configuration outlives it.
    TfrmSQLTemplateExport(std::unique_ptr<TSQLPostingController> AController, QWidget* AParent = nullptr);
    ~TfrmSQLTemplateExport() override;

    // One row per parameter of each section's query.
    void FillParameters();
    // The typed values onto the queries by position (never typed: Null), then the run.
    void Export();
    TSQLPostingController* Controller() const { return m_controller.get(); }

    QLabel* lblExportTemplatePath;
    TTreeList* dxTLHeaderSQLParameters;
    TTreeList* dxTLDetailSQLParameters;
    TTreeList* dxTLFooterSQLParameters;
    QPushButton* btnExport;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    std::unique_ptr<TSQLPostingController> m_controller;
};

void ShowSQLTemplateExport(const QString& ATemplatePath);
