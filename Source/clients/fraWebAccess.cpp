#include "fraWebAccess.h"

#include "uHireCompanySender.h"
#include "uWebUser.h"

#include "Common/qmUtils.h"
#include "Common/uResolveBatch.h"
#include "Common/uQuorvelEmail.h"
#include "Common/uSendEmailServiceHelper.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>

namespace {

const QString AccountsRole = QStringLiteral("ACCOUNTS");

[[noreturn]] void RaiseEmailRequired()
{
    throw EWebUserManager(QStringLiteral("An email address is required to enable Web Access"));
}

} // namespace

TframeWebAccess::TframeWebAccess(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("frameWebAccess"));
    edtUsername = new QLineEdit(this);
    edtUsername->setObjectName(QStringLiteral("edtUsername"));
    chkAllowAccess = new QCheckBox(QStringLiteral("Allow Access"), this);
    chkAllowAccess->setObjectName(QStringLiteral("chkAllowAccess"));
    chkAllowAccountAccess = new QCheckBox(QStringLiteral("Allow Account Access"), this);
    chkAllowAccountAccess->setObjectName(QStringLiteral("chkAllowAccountAccess"));
    chkAllowAccountAccess->setVisible(false);
    btnResetPassword = new QPushButton(QStringLiteral("Reset Password"), this);
    btnResetPassword->setObjectName(QStringLiteral("btnResetPassword"));
    connect(btnResetPassword, &QPushButton::clicked, this, [this] {
        try {
            ResetPassword();
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    });
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Username"), edtUsername);
    form->addRow(chkAllowAccess);
    form->addRow(chkAllowAccountAccess);
    form->addRow(btnResetPassword);

    SendMail = [](const QString& AFrom, const QString& ATo, const QString& ASubject, const QString& AText,
                  QString& AError) {
        TQuorvelEmail email;
        email.SetFrom(AFrom);
        email.SetTo(ATo);
        email.SetSubject(ASubject);
        email.SetPlainContent(AText);
        return SendEmailServiceHelper()->SendEmailRecord(&email, AError);
    };
}

void TframeWebAccess::Bind(TWebUser* AWebUser, TDataSet* AClient)
{
    m_webUser = AWebUser;
    m_client = AClient;
    m_newPassword.clear();
    const bool existing = HasWebUser();
    edtUsername->setText(existing ? m_webUser->GetUserName() : QString());
    chkAllowAccess->setChecked(existing && m_webUser->GetAllowAccess());
    chkAllowAccountAccess->setChecked(existing && m_webUser->HasRole(AccountsRole));
}

void TframeWebAccess::SetAccountAccessOffered(bool AOffered)
{
    chkAllowAccountAccess->setVisible(AOffered);
}

bool TframeWebAccess::HasWebUser()
{
    return m_webUser && m_webUser->IsActive() && !m_webUser->IsEmpty();
}

QString TframeWebAccess::ClientText(const char* AField) const
{
    TField* field = m_client && m_client->Active() ? m_client->FindField(QString::fromLatin1(AField)) : nullptr;
    return field ? field->AsString() : QString();
}

bool TframeWebAccess::HasChanges()
{
    if (!HasWebUser())
        return !edtUsername->text().isEmpty() || chkAllowAccess->isChecked() || chkAllowAccountAccess->isChecked();
    return edtUsername->text() != m_webUser->GetUserName() || chkAllowAccess->isChecked() != m_webUser->GetAllowAccess()
           || chkAllowAccountAccess->isChecked() != m_webUser->HasRole(AccountsRole);
}

bool TframeWebAccess::PasswordDue(const QString& APassword)
{
    if (!HasWebUser())
        return true;
    return (chkAllowAccess->isChecked() && !m_webUser->GetAllowAccess()) || !APassword.isEmpty();
}

void TframeWebAccess::CheckUserName()
{
    const QString userName = edtUsername->text();
    if (userName.isEmpty()) {
        edtUsername->setFocus();
        throw EWebUserManager(QStringLiteral("Please provide a unique web username."));
    }
    if (TWebUserManager::GetInstance()->UserNameExists(userName, ClientText("Client No"))) {
        edtUsername->setFocus();
        throw EWebUserManager(QStringLiteral("Web username already exists. Please provide a unique web username."));
    }
}

void TframeWebAccess::CheckSave(const QString& APassword)
{
    if (!HasChanges() && APassword.isEmpty())
        return;
    const bool emailNeeded = HasWebUser() ? PasswordDue(APassword) : chkAllowAccess->isChecked();
    if (emailNeeded && ClientText("EMail").isEmpty())
        RaiseEmailRequired();
    CheckUserName();
}

bool TframeWebAccess::Save(const QString& APassword)
{
    TResolveBatch batch;
    AddToSave(batch, APassword);
    batch.Resolve();
    return true;
}

void TframeWebAccess::AddToSave(TResolveBatch& ABatch, const QString& APassword)
{
    if (!m_webUser || (!HasChanges() && APassword.isEmpty() && !m_pending))
        return;
    // Every check before the web user is touched, so a refusal stores nothing.
    CheckSave(APassword);
    // A save the database refused left the row unstored: its password and mail are still due.
    const bool isNew = !HasWebUser() || m_pendingNew;
    QString password = m_pendingPassword;
    if (PasswordDue(APassword))
        password = APassword.isEmpty() ? NewPassword() : APassword;
    if (!HasWebUser()) {
        m_webUser->Append();
        m_webUser->SetFieldValue(QStringLiteral("WEB_USER_ID"), CreateGUIDString(false, true));
        m_webUser->SetRelatedItemID(ClientText("Client No"));
    } else {
        m_webUser->Edit();
    }
    // The booking pages read the password as its MD5 digest in lower-case hexadecimal.
    if (!password.isEmpty())
        m_webUser->SetPassword(MD5Hex(password));
    m_webUser->SetUserName(edtUsername->text());
    m_webUser->SetAllowAccess(chkAllowAccess->isChecked());
    if (chkAllowAccountAccess->isChecked())
        m_webUser->AddRole(AccountsRole);
    else
        m_webUser->RemoveRole(AccountsRole);
    m_webUser->Post();
    m_pending = true;
    m_pendingNew = isNew;
    m_pendingPassword = password;
    ABatch.AddObject(m_webUser);
    ABatch.AfterStored([this] {
        const bool isNew = m_pendingNew;
        if (!m_pendingPassword.isEmpty())
            m_newPassword = m_pendingPassword;
        m_pending = m_pendingNew = false;
        m_pendingPassword.clear();
        if (chkAllowAccess->isChecked() && (isNew || !m_newPassword.isEmpty())) {
            // A failed e-mail leaves the stored web user as it is and says why.
            QString error;
            if (!SendMail(HireCompanySenderAddress(), ClientText("EMail"), QStringLiteral("Account Access Details"),
                          AccessEmailText(m_newPassword), error))
                ShowMessage(error);
        }
    });
}

void TframeWebAccess::ResetPassword()
{
    Save(NewPassword());
    ShowMessage(QStringLiteral("Password Reset"));
}

QString TframeWebAccess::NewPassword()
{
    static const QString alphabet = QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QString password;
    for (int i = 0; i < 6; ++i)
        password += alphabet.at(int(QRandomGenerator::system()->bounded(quint32(alphabet.size()))));
    return password;
}

QString TframeWebAccess::AccessEmailText(const QString& APassword)
{
    const QStringList lines = {
        QStringLiteral("Hello,"),
        QString(),
        QStringLiteral("You have been setup to access our online booking system."),
        QString(),
        QStringLiteral("Please use the password below along with your assigned username which you will be sent as a "
                       "separate email."),
        QString(),
        QStringLiteral("Your Password is: ") + APassword,
        QString(),
        QStringLiteral("You can change your password and contact details once you have logged into the system."),
        QString(),
        QStringLiteral("Many Thanks,"),
        QStringLiteral("The Account Reservation Team")};
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}
