#pragma once

#include "ui/Forms.h"

class QLineEdit;
class QPushButton;

// The permission policy's own log-in dialog. The policy's manager is never active and its
// users keep no password, so the dialog logs nobody on: what is typed is dropped when it
// closes, and only the rights model decides what a user may do.
class TuilLoginDlg : public TForm
{
    Q_OBJECT
public:
    explicit TuilLoginDlg(QWidget* AParent = nullptr);

    // True when closed with "Login"; the password edit is cleared either way.
    bool Execute();

    QLineEdit* edUserName;
    QLineEdit* edPassword;
    QPushButton* btnLogin;
    QPushButton* btnCancel;
};
