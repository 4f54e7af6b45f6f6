#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <functional>

class QLineEdit;
class QPushButton;

// "Register Portal User": invites the client to the online portal, which creates a portal
// user for it from the contact details shown.
class TfrmRegisterPortalUser : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmRegisterPortalUser(const QString& AClientNo, const QString& AEmail, const QString& AMobile,
                           const QString& ALastName, const QString& AFirstName, QWidget* AParent = nullptr);

    // Shows the window with the values; true when the portal created the user.
    static bool Execute(const QString& AClientNo, const QString& AEmail, const QString& AMobile,
                        const QString& ALastName, const QString& AFirstName);
    // One word is the last name; of two or more the first is the first name and the second
    // the last name.
    static bool ExecuteWithContactName(const QString& AClientNo, const QString& AEmail, const QString& AMobile,
                                       const QString& AContactName);
    static void SplitContactName(const QString& AContactName, QString& AFirstName, QString& ALastName);

    // "Invite to Portal": the three yellow fields must be filled; the portal's error text is
    // shown and keeps the window open.
    void Invite();

    // The portal call: client key, e-mail, first name, last name, phone; the error text, empty
    // on success. The online portal client unless replaced.
    std::function<QString(const QString&, const QString&, const QString&, const QString&, const QString&)> CreateUser;

    QLineEdit* edtEmail = nullptr;
    QLineEdit* edtFirstName = nullptr;
    QLineEdit* edtLastName = nullptr;
    QLineEdit* edtMobile = nullptr;
    QPushButton* btnInvite = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    QString m_clientNo;
};
