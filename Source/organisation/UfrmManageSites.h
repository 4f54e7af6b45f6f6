#pragma once

#include "Source/security/UfrmQuorvelForm.h"

#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class TDataGrid;
class TDataSource;
class TdmSite;

// Which sites each site manages: pick a master site on the left, mark its sites on the right.
class TfrmManageSites : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    explicit TfrmManageSites(TdmSite* ADataModule, QWidget* AOwner = nullptr);
    ~TfrmManageSites() override;

    // The site ids of the selected rows of the right grid.
    QStringList SelectedSiteIDs();
    void Manage(bool AManaged);
    void Save();

    TDataGrid* grdMasterSites = nullptr;
    TDataGrid* grdSites = nullptr;
    QLabel* lblMasterSite = nullptr;
    QRadioButton* rbAll = nullptr;
    QRadioButton* rbManaged = nullptr;
    QRadioButton* rbUnManaged = nullptr;
    QPushButton* btnManage = nullptr;
    QPushButton* btnUnManage = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    QString SiteIDOfMasterRow(int ARecord);
    void MasterSiteChanged(int APrevious, int ACurrent);
    void ShowMasterSiteName();

    TdmSite* m_dm;
    std::unique_ptr<TDataSource> m_masterSource;
    std::unique_ptr<TDataSource> m_sitesSource;
    bool m_focusHandlerAttached = false;
};
