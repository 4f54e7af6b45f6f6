#pragma once

#include "ui/Forms.h"

class QPushButton;
class TDataSet;
class TPageControl;
class TSecurityTableFrame;

// The tables of the permission policy's users and groups.
struct TSecurityPackTables
{
    TDataSet* Users = nullptr;       // SECURITY_SECUSER
    TDataSet* UserAccess = nullptr;  // SECURITY_USERACCESS
    TDataSet* Groups = nullptr;      // SECURITY_GROUPS
    TDataSet* GroupAccess = nullptr; // SECURITY_GROUPACCESS
    TDataSet* Members = nullptr;     // SECURITY_GROUPMEMBERS
};

// The users and groups editor of the permission policy: "Users" with their permissions,
// "Groups" with theirs, and "Membership". The policy's users carry no password here.
class TuilSecurityDlg : public TForm
{
    Q_OBJECT
public:
    explicit TuilSecurityDlg(const TSecurityPackTables& ATables, QWidget* AParent = nullptr);

    // True when closed with OK: the edits are in the tables then, for the caller to save.
    bool Execute();

    TPageControl* pcSecurity;
    TSecurityTableFrame* fraUsers;
    TSecurityTableFrame* fraUserAccess;
    TSecurityTableFrame* fraGroups;
    TSecurityTableFrame* fraGroupAccess;
    TSecurityTableFrame* fraMembers;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    QList<TSecurityTableFrame*> Frames() const;
};
