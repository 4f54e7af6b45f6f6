#pragma once

#include "ClientCommon/UdmBaseDataClass.h"
#include "Common/uQVExceptions.h"
#include "vcl/DateTime.h"

#include <QString>
#include <QStringList>

#include <functional>

class QComboBox;
class TDataSource;
class TkbmMemTable;
class TMWClientQuery;
class TMWPooledSimpleClient;
class TUser;

// The data of the security setup: the security items and what each demands, the roles and
// whom each inherits from, the grants of one role, the company's users and the audit search.
// Writes go to the server, which refuses them to a user without the security setup right.
class TdmSecuritySetup : public TdmBaseDataClass
{
    Q_OBJECT
public:
    static constexpr int MaxAuditRows = 500;

    explicit TdmSecuritySetup(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmSecuritySetup() override;

    TMWClientQuery* qSetupItems;
    TMWClientQuery* qRoleSetup;
    TkbmMemTable* mtRoleLookup; // a second cursor over qRoleSetup's rows
    TMWClientQuery* qRoleDefs;
    TkbmMemTable* mtRoleDefsDisplay; // the grant grid of one role
    TkbmMemTable* mtSiteList;
    TMWClientQuery* qAudit;
    TMWClientQuery* qNoteTypes;
    TDataSource *dsSetupItems, *dsRoleSetup, *dsRoleLookup, *dsRoleDefsDisplay, *dsSiteList, *dsAudit, *dsNoteTypes;

    // New SECROLE and SECROLEDEFS keys; the connection's next key unless replaced.
    std::function<QString()> NewKey;

    void OpenItems();
    void OpenRoles();
    void NewRole();
    // Posts the pending edit (null numbers 0); with unsaved changes asks "Do you wish to save
    // the changes made?": Yes sends them to the server, No keeps them on screen, unsaved.
    void SaveItems();
    void SaveRoles();
    // The items' and roles' edits not yet sent, for the question at closing.
    bool HasUnsavedChanges();
    void SaveUnsavedChanges();
    // The rows as the server holds them again.
    void DropUnsavedChanges();
    void FillRoleNames(QComboBox* ACombo);
    // EQVException "Error - Role Name not found".
    QString GetRoleIdByName(const QString& ARoleName);
    // The role and the roles it inherits from, as a filter of qRoleDefs.
    QString RoleChainFilter(const QString& ARoleName);
    void LoadRoleDefs(const QString& ARoleName, bool AOnlyPassworded);
    void SaveRoleDefs(const QString& ARoleName);
    // The role whose grants mtRoleDefsDisplay shows; empty before the first load.
    QString RoleDefsShown() const { return m_roleDefsShown; }

    void OpenUsers();
    TUser* GetUsers();
    // The user window over the current user of the list (view) or a new one, shown modally.
    void ShowUserForm(bool ANewUser);
    // A new random password for the current user of the list, set on the portal and returned
    // so that it is shown once. EQVException when the portal does not take it.
    QString ResetPassword();
    void FillAuditItems(QComboBox* ACombo);
    // "Item Name not found!" for an item choice that no security item has.
    void SearchAudit(const QString& AUserId, const QString& AItemChoice, TDateTime AFrom, TDateTime ATo);

    static QString RandomPassword();

private:
    void SaveTable(TMWClientQuery* ATable);
    void Resolve(TMWClientQuery* ATable);
    QList<TMWClientQuery*> Unsaved();
    void Reopen(TMWClientQuery* ATable);
    void RolePosting(TDataSet* ADataSet);
    void RolePosted(TDataSet* ADataSet);

    QString m_roleDefsShown;
    bool m_onlyPassworded = true;
    TUser* m_users = nullptr;
    bool m_checkingRole = false;
};
