/*
 * Shows one user's row in bound controls and sends it to the portal on Save. The controls share
 * m_userSource, which sits on the user list's own table, so edits land in the list's current row
 * and Cancel has to undo them there. In view mode that row is already current; in new mode the
 * constructor appends one, and saving gives it a first password, creates the user on the portal
 * and blanks the password again. Save and Cancel both finish by setting the modal result.
 */
#include "UfrmNewUser.h"

#include "UdmSecuritySetup.h"

#include "ClientCommon/uUser.h"
#include "ClientCommon/uWEX.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/ControlColor.h"
#include "ui/DBCtrls.h"
#include "ui/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Components a window keeps go with the window.
template <class T>
T* OwnedBy(T* AComponent, QObject* AOwner)
{
    // Qt deletes a child with its parent, so no destructor has to free the component. The pointer
    // comes back with its own type, so one expression can create, parent and assign it.
    AComponent->setParent(AOwner);
    return AComponent;
}

} // namespace

TfrmNewUser::TfrmNewUser(TdmSecuritySetup* ADataModule, bool ANewUser, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_dm(ADataModule), m_newUser(ANewUser)
{
    setObjectName(QStringLiteral("frmNewUser"));
    SetCaption(ANewUser ? QStringLiteral("New User") : QStringLiteral("View User"));
    resize(329, 369);
    TkbmMemTable* users = m_dm->GetUsers()->CurrentDataSet();
    m_userSource = OwnedBy(new TDataSource(), this);
    m_userSource->SetDataSet(users);

    // Reads m_newUser and m_userSource, so both have to be set before the first call.
    auto edit = [this](const char* AName, const char* AField) {
        auto* e = new TDBEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        e->SetDataSource(m_userSource);
        e->SetDataField(QString::fromLatin1(AField));
        e->SetReadOnly(!m_newUser);
        return e;
    };
    edUsername = edit("edUsername", "FULLNAME");
    edInitials = edit("edInitials", "INITIALS");
    // Hidden but still bound to INITIALS; a hidden widget takes no room in a Qt layout.
    edInitials->setVisible(false);
    edEmailAddress = edit("edEmailAddress", "EMAIL_ADDRESS");
    edMobilePhoneNo = edit("edMobilePhoneNo", "MOBILE_PHONE_NO");
    edMobilePhoneNo->setToolTip(QStringLiteral("This will allow text messages to be sent detailing bookings"));
    if (m_newUser)
        edUsername->SetColor(clYellow);

    // The combo stores the key of the chosen list row and shows its text: for cbRoles, SECROLEID
    // goes into the user's row while ROLENAME is displayed. Unlike the text fields, these combos
    // and the check boxes below are not made read-only when viewing, so there are edits to save in
    // that mode too.
    auto lookup = [this](const char* AName, const char* AField, TDataSource* AList, const char* AKey,
                         const char* AListField) {
        auto* c = new TDBLookupComboBox(this);
        c->setObjectName(QString::fromLatin1(AName));
        c->SetDataSource(m_userSource);
        c->SetDataField(QString::fromLatin1(AField));
        c->SetListSource(AList);
        c->SetKeyField(QString::fromLatin1(AKey));
        c->SetListField(QString::fromLatin1(AListField));
        return c;
    };
    cbRoles = lookup("cbRoles", "SECROLEID", m_dm->dsRoleLookup, "SECROLEID", "ROLENAME");
    cbHomeSite = lookup("cbHomeSite", "OWNSITE", m_dm->dsSiteList, "Site ID", "Site Name");

    auto check = [this](const char* AName, const char* AField, const char* ACaption) {
        auto* c = new TDBCheckBox(this);
        c->setObjectName(QString::fromLatin1(AName));
        c->setText(QString::fromLatin1(ACaption));
        c->SetDataSource(m_userSource);
        c->SetDataField(QString::fromLatin1(AField));
        return c;
    };
    cbRestrictLogonToHomeSite =
        check("cbRestrictLogonToHomeSite", "RESTRICT_LOGON_TO_HOME_SITE", "Restrict Logon to Home Site");
    cbMobileUser = check("cbMobileUser", "MOBILE_USER", "Mobile User");

    auto button = [this](const char* AName, const char* ACaption, void (TfrmNewUser::*AClick)()) {
        auto* b = new QPushButton(QString::fromLatin1(ACaption), this);
        b->setObjectName(QString::fromLatin1(AName));
        connect(b, &QPushButton::clicked, this, AClick);
        return b;
    };
    pbResetPassword = button("pbResetPassword", "Reset Password", &TfrmNewUser::pbResetPasswordClick);
    pbEditFullUserDetails =
        button("pbEditFullUserDetails", "Edit Full User Details", &TfrmNewUser::pbEditFullUserDetailsClick);
    pbSave = button("pbSave", "Save", &TfrmNewUser::pbSaveClick);
    pbCancel = button("pbCancel", "Cancel", &TfrmNewUser::pbCancelClick);
    connect(edUsername, &QLineEdit::editingFinished, this, &TfrmNewUser::edUsernameExit);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Full Name"), edUsername);
    form->addRow(QStringLiteral("Email Address"), edEmailAddress);
    form->addRow(QStringLiteral("Mobile Phone No"), edMobilePhoneNo);
    form->addRow(QStringLiteral("Roles"), cbRoles);
    form->addRow(QStringLiteral("Home Site"), cbHomeSite);
    form->addRow(cbRestrictLogonToHomeSite);
    form->addRow(cbMobileUser);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {pbResetPassword, pbEditFullUserDetails, pbSave, pbCancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(edInitials);
    layout->addLayout(buttons);

    if (m_newUser) {
        m_dm->OpenRoles();
        // Append puts the table in insert state, which pbCancelClick looks for to withdraw the
        // row.
        users->Append();
        users->FieldByName(QStringLiteral("USERID"))->SetAsString(m_dm->NewKey());
        // Gives the flags a definite false instead of leaving them null; ARCHIVED has no control
        // in this window to set it.
        for (const char* flag : {"MOBILE_USER", "RESTRICT_LOGON_TO_HOME_SITE", "ARCHIVED"})
            users->FieldByName(QString::fromLatin1(flag))->SetAsBoolean(false);
    }
}

void TfrmNewUser::showEvent(QShowEvent* AEvent)
{
    TfrmBaseFormClass::showEvent(AEvent);
    // A user still on the password it was created with has nothing to reset.
    TUser* users = m_dm->GetUsers();
    pbResetPassword->setVisible(!m_newUser && users->GetPword() != users->GetFullName());
}

void TfrmNewUser::edUsernameExit()
{
    // Skipped when viewing an empty list, where there is no row to work on.
    if (!m_dm->GetUsers()->CurrentDataSet()->IsEmpty() || m_newUser)
        m_dm->GetUsers()->MakeInitials();
}

void TfrmNewUser::pbSaveClick()
{
    if (!CheckMandatoryFields())
        return;
    TUser* users = m_dm->GetUsers();
    // Ends the pending edit first, so that the portal calls below work on a posted row.
    TdmBaseDataClass::PostDataset(users->CurrentDataSet());
    if (m_newUser) {
        // The first password is random and shown once; the user changes it at the first log-on.
        const QString password = TdmSecuritySetup::RandomPassword();
        // The password is set and posted before CreateOnPortal runs, then blanked and posted
        // again, so that afterwards the local variable still has it for the message. The message
        // comes last: it is not reached when creating the user throws.
        users->SetPword(password);
        TdmBaseDataClass::PostDataset(users->CurrentDataSet());
        users->CreateOnPortal();
        users->SetPword(QString());
        TdmBaseDataClass::PostDataset(users->CurrentDataSet());
        ShowMessage(QStringLiteral("The user's first password is: ") + password);
    } else {
        users->UpdateOnPortal();
    }
    SetModalResult(mrOk);
}

void TfrmNewUser::pbCancelClick()
{
    TkbmMemTable* users = m_dm->GetUsers()->CurrentDataSet();
    // Cancels a pending edit, or the row the constructor appended. In any other state there is
    // nothing to undo, and a row already posted stays as it is.
    if (users->State() == dsEdit || users->State() == dsInsert)
        users->Cancel();
    SetModalResult(mrCancel);
}

void TfrmNewUser::pbResetPasswordClick()
{
    // Throws when the portal does not take the new password, so the message is shown just for one
    // that was accepted.
    const QString password = m_dm->ResetPassword();
    MessageDlg(QStringLiteral("Password has been reset to: ") + password, mtInformation, {mbOK});
}

void TfrmNewUser::pbEditFullUserDetailsClick()
{
    TDisplayWEXUI::GetInstance()->DisplayPage(QStringLiteral("DISPLAY_USER"),
                                              QStringLiteral("Enter Password to View User Details"), QString(), {},
                                              {QStringLiteral("USER_ID"), m_dm->GetUsers()->GetUserId()});
}
