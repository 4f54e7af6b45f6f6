#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QPushButton;
class TDataGrid;
class TDataSource;
class TdmSite;

// Picks one site from the managed sites of the current site or from all sites.
class TfrmSiteList : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    TfrmSiteList(TdmSite* ADataModule, bool AManagedOnly, bool AAllowSelectAll, QWidget* AOwner = nullptr);
    ~TfrmSiteList() override;

    QString ChosenSiteID() const { return m_chosenID; }
    QString ChosenSiteName() const { return m_chosenName; }

    // Takes the current row and closes with OK.
    void SelectCurrent();

    TDataGrid* grdSites = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnViewOtherSites = nullptr;
    QPushButton* btnSelectAllSites = nullptr;

private:
    bool m_managedOnly;
    std::unique_ptr<TDataSource> m_source;
    QString m_chosenID;
    QString m_chosenName;
};
