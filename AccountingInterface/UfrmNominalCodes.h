#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QAction;
class QPushButton;
class QTableWidget;
class TDataGrid;
class TDataSource;
class TdmNominalCodes;

// "Site Item Nominal Codes": the sites, and the nominal and tax codes of the focused site's
// items. Leaving a site saves its edits.
class TfrmNominalCodes : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    TfrmNominalCodes(TdmNominalCodes* AModule, QWidget* AParent = nullptr);
    ~TfrmNominalCodes() override;

    void ShowFirstSite();
    // Focuses a site by its row in tvSites.
    void FocusSite(int ARow);
    void CopyToAllSites();
    void ViewCustomNominals();

    QTableWidget* tvSites;
    TDataGrid* tvNominals;
    QPushButton *pbOK, *pbCancel, *btnCopyAllSites, *btnViewCustomNominals;
    QAction* acViewCustomNominals;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    TdmNominalCodes* m_module;
    std::unique_ptr<TDataSource> m_source;
};
