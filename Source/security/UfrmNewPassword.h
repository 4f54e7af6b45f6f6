#pragma once

#include "UfrmQuorvelForm.h"

#include "ClientCommon/uUser.h"
#include "vcl/Interfaces.h"

#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

// Asks a user whose password equals the user name for a new one and stores it on the portal.
class TfrmNewPassword : public TfrmQuorvelForm
{
    Q_OBJECT
public:
    TfrmNewPassword(const TIntf<IUser>& AUser, QWidget* AOwner = nullptr);

    // True when the portal took a new password; the user carries it (valid for 30 minutes).
    static bool Execute(const TIntf<IUser>& AUser, QWidget* AOwner = nullptr);

    QLineEdit* edUsername;
    QLineEdit* edNewPassword;
    QLineEdit* edConNewPassword;
    QCheckBox* ckShowPassword;
    QPushButton* pbOK;
    QPushButton* pbCancel;

private:
    void OKClick();

    TIntf<IUser> m_user;
    QString m_userKey;
};
