/*
 * Asks twice for a new password and has it saved for the user it was given. The constructor takes
 * name and key from that user; OK compares the two entries, saves through TUser and, on success,
 * puts the password into the user object before closing with mrOk. A rejected entry or a failed
 * save leaves the dialog open for another try.
 */
#include "UfrmNewPassword.h"

#include "ClientCommon/uUser.h"
#include "Common/quorvel.common.logging.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmNewPassword::TfrmNewPassword(const TIntf<IUser>& AUser, QWidget* AOwner) : TfrmQuorvelForm(AOwner), m_user(AUser)
{
    setObjectName(QStringLiteral("frmNewPassword"));
    SetCaption(QStringLiteral("Enter New Password"));
    resize(288, 173);

    edUsername = new QLineEdit(this);
    edUsername->setObjectName(QStringLiteral("edUsername"));
    edUsername->setEnabled(false);
    edUsername->setStyleSheet(QStringLiteral("color: black"));
    edNewPassword = new QLineEdit(this);
    edNewPassword->setObjectName(QStringLiteral("edNewPassword"));
    edNewPassword->setEchoMode(QLineEdit::Password);
    edConNewPassword = new QLineEdit(this);
    edConNewPassword->setObjectName(QStringLiteral("edConNewPassword"));
    edConNewPassword->setEchoMode(QLineEdit::Password);
    ckShowPassword = new QCheckBox(QStringLiteral("Show Password"), this);
    ckShowPassword->setObjectName(QStringLiteral("ckShowPassword"));
    connect(ckShowPassword, &QCheckBox::toggled, this, [this](bool AOn) {
        for (QLineEdit* edit : {edNewPassword, edConNewPassword})
            edit->setEchoMode(AOn ? QLineEdit::Normal : QLineEdit::Password);
    });
    pbOK = new QPushButton(QStringLiteral("OK"), this);
    pbOK->setObjectName(QStringLiteral("pbOK"));
    pbOK->setDefault(true);
    pbCancel = new QPushButton(QStringLiteral("Cancel"), this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    connect(pbOK, &QPushButton::clicked, this, &TfrmNewPassword::OKClick);
    connect(pbCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* fields = new QFormLayout();
    fields->addRow(QStringLiteral("Username"), edUsername);
    fields->addRow(QStringLiteral("New Password"), edNewPassword);
    fields->addRow(QStringLiteral("Confirm Password"), edConNewPassword);
    fields->addRow(QString(), ckShowPassword);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(pbOK);
    buttons->addWidget(pbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    if (m_user) {
        edUsername->setText(m_user->GetUserName());
        m_userKey = m_user->GetId();
    }
}

// The form lives on the stack for the length of the modal run; true means the password was saved,
// since OKClick sets mrOk only after that.
bool TfrmNewPassword::Execute(const TIntf<IUser>& AUser, QWidget* AOwner)
{
    TfrmNewPassword form(AUser, AOwner);
    return form.ShowModal() == mrOk;
}

void TfrmNewPassword::OKClick()
{
    const QString password = edNewPassword->text();
    // Two empty entries match each other, so emptiness is tested separately. Both lines are
    // cleared, as with hidden text the person cannot see which one was mistyped.
    if (password.isEmpty() || password != edConNewPassword->text()) {
        edNewPassword->clear();
        edConNewPassword->clear();
        MessageDlg(QStringLiteral("Please ensure password match"), mtWarning, {mbOK});
        return;
    }
    // Stays false when ChangePassword raises, so an exception and a plain refusal lead to the same
    // message; only the log tells them apart.
    bool changed = false;
    try {
        // Right after log-on the log-on's own token authorises the change.
        changed = TUser::ChangePassword(m_userKey, password, m_user ? m_user->GetToken() : QString());
    } catch (const Exception& e) {
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("The new password was not saved: ") + e.Message());
    }
    if (!changed) {
        MessageDlg(QStringLiteral("Failed to save new password"), mtError, {mbOK});
        return;
    }
    // Keeps the user object in step with the saved password: TfrmLogin::TryLogon reads it from
    // there to open the session once this dialog has answered mrOk.
    if (m_user)
        m_user->SetPassword(password);
    SetModalResult(mrOk);
}
