#pragma once

#include "Source/security/UfrmBaseFormClass.h"
#include "vcl/Graphics.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class TDataGrid;
class TDataSource;
class TQuorvelButton;
class TdmExtensions;

// "Extensions": the hires due back, a decision for each, saved together.
class TfrmExtensions : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmExtensions(TdmExtensions* AOwner, QWidget* AParent = nullptr);
    ~TfrmExtensions() override;

    void Refresh();
    void Save();
    // Closes unless the close question keeps the window open.
    void Exit();
    void Extend();
    void Return();
    // Return, Extend and View need rows.
    void UpdateActions();
    void ShowCurrentDetails();
    // The row colour: lime to extend, red to return, none while undecided.
    TColor RowColour(int ARecord) const;

    QString GetGridLayoutFileName() override { return QStringLiteral("gl_extensionlist.egd"); }
    QString GetGridLayoutFileFilter() override { return QStringLiteral("Extension List grid files (*.egd)|*.EGD"); }

    QDateEdit* dtDate;
    QCheckBox *cbCResOnly, *cbIncludeCashAccounts;
    QComboBox* cbSite;
    TQuorvelButton *pbRefresh, *pbCommit, *pbReports, *pbView, *pbExit, *pbExtend, *pbReturn;
    TDataGrid* grdExtensions;
    QLabel *lblGarage, *lblDriver, *lblClient, *lblContact, *lblReason;
    QMenu* pmGrid;

protected:
    void reject() override;

private:
    void KeepPosition(int AFocused);

    TdmExtensions* m_owner;
    std::unique_ptr<TDataSource> m_source;
};
