#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QPushButton;
class TDataSource;
class TDBCheckBox;
class TDBEdit;
class TDBLookupComboBox;
class TdmSecuritySetup;

// One user of the company's list: its role, home site and log-on flags, kept on the portal.
// The text fields are the portal's and read-only when viewing.
class TfrmNewUser : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // View mode shows the current user of the module's list; new mode appends a user.
    TfrmNewUser(TdmSecuritySetup* ADataModule, bool ANewUser, QWidget* AOwner = nullptr);

    TDBEdit *edUsername, *edInitials, *edEmailAddress, *edMobilePhoneNo;
    TDBLookupComboBox *cbRoles, *cbHomeSite;
    TDBCheckBox *cbRestrictLogonToHomeSite, *cbMobileUser;
    QPushButton *pbResetPassword, *pbEditFullUserDetails, *pbSave, *pbCancel;

    void edUsernameExit();
    void pbSaveClick();
    void pbCancelClick();
    void pbResetPasswordClick();
    void pbEditFullUserDetailsClick();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    TdmSecuritySetup* m_dm;
    bool m_newUser;
    TDataSource* m_userSource;
};
