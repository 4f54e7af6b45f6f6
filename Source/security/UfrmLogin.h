#pragma once

#include "ui/Forms.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The log-on dialog: user name, password and site, authenticated by the portal's user service.
// It answers OK once a user is logged on (the rights model and the server session carry the
// user from then on) or Cancel when the person gives up or has used the last of three attempts.
class TfrmLogin : public TForm
{
    Q_OBJECT
public:
    static constexpr int MaxAttempts = 3;

    explicit TfrmLogin(QWidget* AOwner = nullptr);

    // The user name of the successful log-on; empty until then.
    QString LoggedUserName() const { return m_loggedUserName; }
    int Attempts() const { return m_attempts; }

    QLabel* imgLogo;
    QComboBox* cbUserNames;
    QLineEdit* edPassword;
    QComboBox* cbSite;
    QCheckBox* ckShowPassword;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;

protected:
    void showEvent(QShowEvent* AEvent) override;
    // Closing stores the typed user name and the chosen site, whatever the result.
    void hideEvent(QHideEvent* AEvent) override;

private:
    void FillSites();
    void FillUserNames();
    void RestoreLastLogon();
    void StoreLastLogon();
    void OKClick();
    // Empty when the user is logged on, else the failure text of a counted attempt; raises
    // what the authentication raises.
    QString TryLogon(const QString& AUserName, const QString& APassword, const QString& ASiteId);
    QString ChosenSite() const;

    int m_attempts = 0;
    QString m_loggedUserName;
    bool m_filled = false;
};

// The login forms' start-up: the rights check's password re-entry and the forced new password
// use these forms from now on. The shutdown drops them.
void RegisterLoginFormsUnit();
void UnregisterLoginFormsUnit();
