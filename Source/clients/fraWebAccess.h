#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TDataSet;
class TResolveBatch;
class TWebUser;

// "Web Access": the client's log-in to the online booking pages. Saving creates or updates
// the web user, sets a new random password when access is first given (or asked for), and
// e-mails that password to the client.
class TframeWebAccess : public QWidget
{
    Q_OBJECT
public:
    explicit TframeWebAccess(QWidget* AParent = nullptr);

    void Bind(TWebUser* AWebUser, TDataSet* AClient);
    void SetAccountAccessOffered(bool AOffered);
    bool HasChanges();
    // The checks of Save without writing anything: the e-mail address when a password is due
    // and the user name. Raises their messages.
    void CheckSave(const QString& APassword);
    // Stores the web user at once; APassword may be empty. The access e-mail goes out when
    // access is allowed and the user is new or a password was set since Bind.
    bool Save(const QString& APassword);
    // As Save, the web user joining a save of several parts; the e-mail waits until it is stored.
    void AddToSave(TResolveBatch& ABatch, const QString& APassword);
    // "Reset Password": a save with a new random password, then "Password Reset".
    void ResetPassword();

    // Six characters of digits and letters from the system's cryptographic random source.
    static QString NewPassword();
    static QString AccessEmailText(const QString& APassword);

    // How the access e-mail is sent (the server's mail service unless replaced); the error
    // text is shown when it fails.
    std::function<bool(const QString& AFrom, const QString& ATo, const QString& ASubject, const QString& AText,
                       QString& AError)>
        SendMail;

    QLineEdit* edtUsername = nullptr;
    QCheckBox* chkAllowAccess = nullptr;
    QCheckBox* chkAllowAccountAccess = nullptr;
    QPushButton* btnResetPassword = nullptr;

private:
    bool HasWebUser();
    bool PasswordDue(const QString& APassword);
    QString ClientText(const char* AField) const;
    void CheckUserName();

    TWebUser* m_webUser = nullptr;
    TDataSet* m_client = nullptr;
    QString m_newPassword;
    // What a save not yet stored carries.
    bool m_pending = false;
    bool m_pendingNew = false;
    QString m_pendingPassword;
};
