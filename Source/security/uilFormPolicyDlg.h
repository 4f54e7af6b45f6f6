#pragma once

#include "ui/Forms.h"

class QPushButton;
class TDataSet;
class TSecurityTableFrame;

// The editor of a window's permission policy: the rows of the permission table whose
// FORMNAME is the window's. The policy's manager is never active, so the policy restricts
// nothing; the editor keeps its table all the same.
class TuilFormPolicyDlg : public TForm
{
    Q_OBJECT
public:
    TuilFormPolicyDlg(TDataSet* APermissions, const QString& AFormName, QWidget* AParent = nullptr);
    ~TuilFormPolicyDlg() override;

    // True when closed with OK: the edits are in the table then, for the caller to save.
    bool Execute();

    TSecurityTableFrame* fraPermissions;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void ShowAllRows();

    TDataSet* m_permissions;
};
