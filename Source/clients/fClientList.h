#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QAction;
class QLabel;
class QTabWidget;
class TClientListUIHelper;
class TDataGrid;
class TDataSource;
class TToolBar;

// "Clients": the clients found by the "ClientSearch" criteria, to open, create or pick one.
class TfrmClientList : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmClientList(QWidget* AOwner = nullptr);
    ~TfrmClientList() override;

    // Shows the list modally; the client created in it, else the current row's "Client No"
    // ('' for an empty list). ATypeFilter "P", "C", "Both" or empty.
    QString ShowList(bool ASelectMode, const QString& ASearchText, const QString& ATypeFilter);

    void OpenClient();
    void NewClient(int AKind);
    void UpdateMarketingTags();
    void ImportClients();
    // Previews the grid's rows for printing.
    void PrintGrid();
    // The grid's rows as shown, as the HTML table of its export.
    QString PrintableGrid();
    QString CurrentClientNo() const;
    // The first column of the selected rows, joined by ", ".
    QString SelectedClientNumbers() const;

    TClientListUIHelper* Helper() const { return m_helper.get(); }

    TDataGrid* grdClients = nullptr;
    QTabWidget* pcSearch = nullptr;
    QWidget* pnlSearch = nullptr;
    QLabel* lblStatus = nullptr;
    TToolBar* tbActions = nullptr;
    QAction* actSearch = nullptr;
    QAction* actOpen = nullptr;
    QAction* actNewPrivate = nullptr;
    QAction* actNewCompany = nullptr;
    QAction* actClose = nullptr;
    QAction* actFind = nullptr;
    QAction* actImportClients = nullptr;
    QAction* actUpdateMarketingTags = nullptr;
    QAction* actPrintGrid = nullptr;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void UpdateActions();

    bool m_selectMode = false;
    QString m_createdClientNo;
    std::unique_ptr<TDataSource> m_source;
    std::unique_ptr<TClientListUIHelper> m_helper;
};
