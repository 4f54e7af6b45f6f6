#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QCheckBox;
class QPushButton;
class TComboBox;
class TDataGrid;
class TDataSource;
class TDateTimePicker;
class TDBLookupComboBox;
class TkbmMemTable;
class TPageControl;
class TTabSheet;
class TdmSecuritySetup;

// The administrator's window over the rights model: security items, roles, the grants of a
// role, users and the audit. A tab's changes reach the server when the tab is left, on
// "&Save" and on "Done", each after a Yes to the save question; a No keeps them unsaved.
class TfrmSecuritySetup : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    enum TTab { tabSetupItems = 0, tabRoleSetup = 1, tabRoleDefinitions = 2, tabUserSetup = 3, tabAudit = 4 };

    // Asked at closing while declined edits are still unsaved.
    static inline const QString ClosingQuestion =
        QStringLiteral("The changes made have not been saved. Do you wish to save them before closing?");

    explicit TfrmSecuritySetup(TdmSecuritySetup* ADataModule, QWidget* AOwner = nullptr);
    ~TfrmSecuritySetup() override;

    TdmSecuritySetup* DataModule() const { return m_dm; }

    TPageControl* pcSecurity;
    TDataGrid *tvSetupItems, *tvRoleSetup, *tvRoleDefs, *tvUserDefs, *tvAudit;
    TDBLookupComboBox *cbNoteType, *cbInheritsFrom, *cbUserRole, *cbUserSite;
    TComboBox *cbRoleName, *cbUserName, *cbItemName;
    QCheckBox* cbShowOnlyPassworded;
    TDateTimePicker *dtFrom, *dtTo;
    TkbmMemTable* mtUserLookup;
    QPushButton *pbDone, *btnSave, *pbNewRole, *pbRefresh, *pbNewUser, *Button1, *pbRefreshUsers, *pbManageOnlineUsers,
        *pbGo, *pbExportAudit;

    void FormShow();
    // Saves the tab being left.
    void pcSecurityChanging();
    void pcSecurityChange();
    void pbRefreshClick();
    void pbNewRoleClick();
    void pbNewUserClick();
    void Button1Click();
    void pbRefreshUsersClick();
    void pbManageOnlineUsersClick();
    void pbGoClick();
    void pbExportAuditClick();
    void btnSaveClick();
    void pbDoneClick();

protected:
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    void done(int AResult) override;

private:
    TTabSheet* AddTab(const QString& ACaption, const char* AName, TDataGrid*& AGrid, TDataSource* ASource);
    void SaveTab(int ATab);
    void TabChanged(int AIndex);
    void ReloadUserLookup();
    void FreeDesktopUsers();

    TdmSecuritySetup* m_dm;
    TDataSource* m_userSource;
    TDataSource* m_userLookupSource;
    int m_shownTab = -1;
    bool m_auditVisited = false;
    bool m_desktopUsersFreed = false;
};
