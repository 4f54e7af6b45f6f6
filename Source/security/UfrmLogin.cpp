/*
 * Takes a person from the dialog to an open server session. The first show fills the site and user
 * lists, then restores the last log-on; OK hands name, password and site to TryLogon, whose answer
 * decides between closing, another try and giving up. An empty answer means success, a text is a
 * counted refusal, and an exception is counted only when it reports an unauthorised user. The
 * lookup cache supplies the sites and the client that carries the session. The last two functions
 * hook the password dialogs into the security and user classes and unhook them.
 */
#include "UfrmLogin.h"

#include "UfrmNewPassword.h"
#include "UfrmPassword.h"

#include "ClientCommon/UdmSecurity.h"
#include "ClientCommon/uGlobalCC.h"
#include "ClientCommon/uLogonSettingsConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uSessionUser.h"
#include "ClientCommon/uUser.h"
#include "Common/quorvel.common.logging.h"
#include "Common/uQuorvelApplication.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"
#include "vcl/StringList.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString DesktopPrivilege = QStringLiteral("quorvel-desktop-access");
const QString NotFound = QStringLiteral("Username and Password not found.");
const QString MustChange =
    QStringLiteral("You are not allowed to log on until you have changed your password. This is a security issue.");

// Answers nullptr when the configuration raises, so remembering the last log-on is optional and a
// broken configuration does not by itself stop a log-on; both callers test for it.
TLogonSettingsConfigGroup* LogonSettings()
{
    try {
        return QuorvelAppClientConfigManager()->LogonSettingsConfigGroup();
    } catch (const Exception& e) {
        TQuorvelLogger::GetLogger()->Info(QStringLiteral("The log-on settings are not available: ") + e.Message());
        return nullptr;
    }
}

QString ApplicationTitle()
{
    return QuorvelApplicationClass() ? QuorvelApplication()->GetTitle() : QString();
}

} // namespace

TfrmLogin::TfrmLogin(QWidget* AOwner) : TForm(AOwner)
{
    setObjectName(QStringLiteral("frmLogin"));
    SetCaption(ApplicationTitle());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(320, 310);

    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAlignment(Qt::AlignCenter);
    const QIcon icon = QApplication::windowIcon();
    imgLogo->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(64, 64));
    imgLogo->setMinimumHeight(72);

    cbUserNames = new QComboBox(this);
    cbUserNames->setObjectName(QStringLiteral("cbUserNames"));
    cbUserNames->setEditable(true);
    cbUserNames->setInsertPolicy(QComboBox::NoInsert);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    cbSite = new QComboBox(this);
    cbSite->setObjectName(QStringLiteral("cbSite"));
    ckShowPassword = new QCheckBox(QStringLiteral("Show Password"), this);
    ckShowPassword->setObjectName(QStringLiteral("ckShowPassword"));
    connect(ckShowPassword, &QCheckBox::toggled, this,
            [this](bool AOn) { edPassword->setEchoMode(AOn ? QLineEdit::Normal : QLineEdit::Password); });

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::OKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* fields = new QFormLayout();
    fields->addRow(QStringLiteral("User Name"), cbUserNames);
    fields->addRow(QStringLiteral("Password"), edPassword);
    fields->addRow(QStringLiteral("Site"), cbSite);
    fields->addRow(QString(), ckShowPassword);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(status);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setMinimumWidth(150);
    StatusPanel1 = new QLabel(status);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setMinimumWidth(50);
    status->addWidget(StatusPanel0);
    status->addWidget(StatusPanel1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(imgLogo);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(status);
    layout->setContentsMargins(12, 12, 12, 0);
}

void TfrmLogin::showEvent(QShowEvent* AEvent)
{
    TForm::showEvent(AEvent);
    // A dialog shown again keeps what was typed and chosen, since filling would clear it.
    if (m_filled)
        return;
    m_filled = true;
    StatusPanel0->setText(QStringLiteral("Version: ") + TQuorvelApplication::GetVersion());
    // Both fills end by clearing the selection, so the restore has to come last; the other way
    // round the remembered name and site would be lost.
    FillSites();
    FillUserNames();
    RestoreLastLogon();
}

void TfrmLogin::FillSites()
{
    cbSite->clear();
    TGlobalCC* cache = GlobalCC();
    // Without an open site table the list stays empty, and OKClick then refuses to go on for want
    // of a site.
    if (!cache || !cache->mtSiteNonArchived->Active()
        || !cache->mtSiteNonArchived->FindField(QStringLiteral("Site ID")))
        return;
    // Walks the cache's own table, so its current record is left past the last row. An entry shows
    // name and id but carries the bare id: "North" with id "12" reads "North, 12" and ChosenSite
    // gives "12".
    TkbmMemTable* sites = cache->mtSiteNonArchived;
    for (sites->First(); !sites->Eof(); sites->Next()) {
        const QString id = sites->FieldByName(QStringLiteral("Site ID"))->AsString();
        const QString name = sites->FieldByName(QStringLiteral("Site Name"))->AsString();
        cbSite->addItem(name + QStringLiteral(", ") + id, id);
    }
    // A combo box selects its first entry when filled; taking that away makes the person choose a
    // site deliberately.
    cbSite->setCurrentIndex(-1);
}

void TfrmLogin::FillUserNames()
{
    QStringList names;
    try {
        // The returned list is owned here and freed with the pointer; a null answer simply yields
        // no names.
        std::unique_ptr<TStringList> list(TUserManager::GetInstance()->GetUserNamesByPrivilege(DesktopPrivilege));
        for (int i = 0; list && i < list->Count(); ++i)
            names.append(list->Strings(i));
    } catch (const Exception& e) {
        // The name can still be typed; the log-on itself says what is wrong.
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("The user names were not loaded: ") + e.Message());
    }
    names.sort(Qt::CaseInsensitive);
    cbUserNames->clear();
    cbUserNames->addItems(names);
    cbUserNames->setCurrentIndex(-1);
    cbUserNames->setEditText(QString());
}

void TfrmLogin::RestoreLastLogon()
{
    TLogonSettingsConfigGroup* settings = LogonSettings();
    if (!settings || !settings->GetUseLogon())
        return;
    const QString user = settings->GetUsername();
    if (user.isEmpty())
        return;
    cbUserNames->setEditText(user);
    // A remembered site that is no longer in the list gives -1 from findData, which leaves no site
    // chosen.
    cbSite->setCurrentIndex(cbSite->findData(settings->GetSite()));
    edPassword->setFocus();
}

// Also switches the remembered log-on on, because RestoreLastLogon ignores name and site while
// GetUseLogon is false. With no site chosen the earlier stored site is kept. A failure while
// storing is only logged.
void TfrmLogin::StoreLastLogon()
{
    TLogonSettingsConfigGroup* settings = LogonSettings();
    if (!settings)
        return;
    try {
        settings->SetUseLogon(true);
        settings->SetUsername(cbUserNames->currentText());
        if (!ChosenSite().isEmpty())
            settings->SetSite(ChosenSite());
    } catch (const Exception& e) {
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("The last log-on was not stored: ") + e.Message());
    }
}

QString TfrmLogin::ChosenSite() const
{
    return cbSite->currentIndex() < 0 ? QString() : cbSite->currentData().toString();
}

void TfrmLogin::hideEvent(QHideEvent* AEvent)
{
    StoreLastLogon();
    TForm::hideEvent(AEvent);
}

void TfrmLogin::OKClick()
{
    // Said before the portal is asked: without a site no log-on can succeed.
    if (ChosenSite().isEmpty()) {
        MessageDlg(QStringLiteral("Choose the site you are logging on at."), mtError, {mbOK});
        cbSite->setFocus();
        return;
    }
    QString failure;
    try {
        failure = TryLogon(cbUserNames->currentText(), edPassword->text(), ChosenSite());
    } catch (const Exception& e) {
        // A refused name or password is an attempt; anything else (no site chosen, the portal
        // not answering) is shown as it is and the person may put it right.
        if (e.Message() != QLatin1String("User not Authorised")) {
            TQuorvelLogger::GetLogger()->Error(QStringLiteral("Log-on failed: ") + e.Message());
            MessageDlg(e.Message(), mtError, {mbOK});
            return;
        }
        failure = NotFound;
    }
    if (failure.isEmpty()) {
        m_loggedUserName = cbUserNames->currentText();
        SetModalResult(mrOk);
        return;
    }
    // With MaxAttempts at 3, the first refusal makes the count 1 and the panel reads "2 attempts
    // left"; the third makes it 3 and closes the dialog with mrCancel, without a further message.
    ++m_attempts;
    TQuorvelLogger::GetLogger()->Info(
        QStringLiteral("Log-on refused (attempt %1 of %2)").arg(m_attempts).arg(MaxAttempts));
    if (m_attempts >= MaxAttempts) {
        SetModalResult(mrCancel);
        return;
    }
    StatusPanel1->setText(QString::number(MaxAttempts - m_attempts) + QStringLiteral(" attempts left"));
    edPassword->clear();
    MessageDlg(failure, mtError, {mbOK});
}

// The steps build on each other: authenticate, note the site, force a password change if due, open
// the session, load the lookups, then give the user to the rights model.
QString TfrmLogin::TryLogon(const QString& AUserName, const QString& APassword, const QString& ASiteId)
{
    TGlobalCC* cache = GlobalCC();
    // Raised rather than returned, so OKClick shows it without using up an attempt.
    if (!cache)
        throw Exception(QStringLiteral("The lookup tables are not loaded"));
    TIntf<IUser> user = TUserManager::GetInstance()->Authenticate(AUserName, APassword, ASiteId);
    if (!user)
        return NotFound;
    cache->SetThisSiteID(ASiteId);
    // A password equal to the user name must be replaced first. The dialog sets the new password
    // on this same user object, from which LogOn then takes it. Leaving without a change returns
    // MustChange and counts as an attempt.
    if (user->PasswordIsUserName()) {
        TfrmNewPassword form(user, this);
        if (form.ShowModal() != mrOk)
            return MustChange;
    }
    // The server session carries the user from now on, and with it the data the lookups need.
    TSessionUser::LogOn(cache->kbmmwPlClient(), user->GetUserName(), user->GetPassword(), user->GetToken());
    // Armed only once LogOn has returned: should loading the lookups or passing on the user raise,
    // the session is logged off before the exception reaches OKClick. The dismissal below keeps a
    // complete log-on open.
    auto logOff = qScopeGuard([cache] { TSessionUser::LogOff(cache->kbmmwPlClient()); });
    cache->LoadLookupTables();
    if (TdmSecurity* security = GetSecurity())
        security->SetLoggedInUser(user);
    logOff.dismiss();
    return QString();
}

void RegisterLoginFormsUnit()
{
    // TfrmPassword::Execute takes the password before the user name, the reverse of this hook, so
    // the two strings change places in the call.
    TdmSecurity::PasswordForm() = [](const QStringList& AUsers, const QString& AMessage, QString& AUserName,
                                     QString& APassword) {
        return TfrmPassword::Execute(AUsers, AMessage, APassword, AUserName);
    };
    TUser::NewPasswordPrompt() = [](const TIntf<IUser>& AUser) { return TfrmNewPassword::Execute(AUser); };
}

void UnregisterLoginFormsUnit()
{
    TdmSecurity::PasswordForm() = nullptr;
    TUser::NewPasswordPrompt() = nullptr;
}
