/*
 * Collects a client's contact details in a modal window and asks the online portal to create a
 * user from them. A caller enters through one of the static methods, which fill the window and
 * return true only when it closes with mrOk. The button handler checks the mandatory fields,
 * builds the client key and calls the replaceable CreateUser function. An empty reply from that
 * function means success and closes the window, while any text is shown as an error and leaves it
 * open.
 */
#include "fRegisterPortalUser.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uWEX.h"
#include "Common/qmUtils.h"
#include "portal/uWEXPkey.h"
#include "ui/ControlColor.h"
#include "ui/Dialogs.h"

#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TfrmRegisterPortalUser::TfrmRegisterPortalUser(const QString& AClientNo, const QString& AEmail, const QString& AMobile,
                                               const QString& ALastName, const QString& AFirstName, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_clientNo(AClientNo)
{
    setObjectName(QStringLiteral("frmRegisterPortalUser"));
    SetCaption(QStringLiteral("Register Portal User"));
    // The yellow colour only marks a field as mandatory; Invite does the checking with its own
    // list of the same three fields. A change to one has to be made in the other as well.
    auto edit = [this](const char* AName, const QString& AText, bool AMandatory) {
        auto* e = new QLineEdit(AText, this);
        e->setObjectName(QString::fromLatin1(AName));
        SetControlColor(e, AMandatory ? clYellow : clWindow);
        return e;
    };
    edtEmail = edit("edtEmail", AEmail, true);
    edtFirstName = edit("edtFirstName", AFirstName, true);
    edtLastName = edit("edtLastName", ALastName, true);
    edtMobile = edit("edtMobile", AMobile, false);
    auto* note = new QLabel(
        QStringLiteral("The invitation lets the client see on the portal where the vehicle it has on hire is."), this);
    note->setWordWrap(true);
    auto* moreInfo = new QPushButton(QStringLiteral("More Info"), this);
    moreInfo->setObjectName(QStringLiteral("btnMoreInfo"));
    connect(moreInfo, &QPushButton::clicked, this, [] {
        TWEX portal;
        QDesktopServices::openUrl(QUrl(portal.PortalURL({})));
    });
    btnInvite = new QPushButton(QStringLiteral("Invite to Portal"), this);
    btnInvite->setObjectName(QStringLiteral("btnInvite"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnInvite, &QPushButton::clicked, this, &TfrmRegisterPortalUser::Invite);
    // Any result other than mrOk makes Execute return false, so cancelling tells the caller that
    // no user was created.
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* tools = new QHBoxLayout;
    tools->addWidget(btnInvite);
    tools->addWidget(btnCancel);
    tools->addStretch();
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Email Address"), edtEmail);
    form->addRow(QStringLiteral("First Name"), edtFirstName);
    form->addRow(QStringLiteral("Last Name"), edtLastName);
    form->addRow(QStringLiteral("Mobile No"), edtMobile);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(moreInfo, 0, Qt::AlignLeft);

    // The default portal call turns a thrown std::exception into reply text, so Invite has one
    // failure path for both a refusal by the portal and an exception. A replacement has to keep
    // the same contract: empty text on success, the error text otherwise.
    CreateUser = [](const QString& AClientKey, const QString& AEmailAddress, const QString& AFirst,
                    const QString& ALast, const QString& APhone) {
        TWEX portal;
        QString reply;
        try {
            portal.CreatePortalUser(AClientKey, AEmailAddress, AFirst, ALast, APhone, reply);
        } catch (const std::exception& e) {
            reply = ExceptionMessage(e);
        }
        return reply;
    };
}

void TfrmRegisterPortalUser::Invite()
{
    // The first empty mandatory field ends the attempt before a key is built or the portal is
    // called. The mobile number is left out of the list because it may be empty.
    for (QLineEdit* e : {edtEmail, edtFirstName, edtLastName})
        if (e->text().isEmpty()) {
            ShowMessage(QStringLiteral("Check Mandatory Fields"));
            return;
        }
    const QString key = TWEXPkey::EncodePkeyWithSuffix(m_clientNo, OnlineServiceSettings().GetCompanyDetailsPkey());
    const QString error =
        CreateUser(key, edtEmail->text(), edtFirstName->text(), edtLastName->text(), edtMobile->text());
    // Returning without a modal result keeps the window and the typed values, so the user can
    // correct them and press the button again.
    if (!error.isEmpty()) {
        MessageDlg(QStringLiteral("Failed to create user : ") + error, mtError, {mbOK});
        return;
    }
    SetModalResult(mrOk);
}

bool TfrmRegisterPortalUser::Execute(const QString& AClientNo, const QString& AEmail, const QString& AMobile,
                                     const QString& ALastName, const QString& AFirstName)
{
    TfrmRegisterPortalUser form(AClientNo, AEmail, AMobile, ALastName, AFirstName);
    return DialogPresenter().ShowModalForm(form) == mrOk;
}

void TfrmRegisterPortalUser::SplitContactName(const QString& AContactName, QString& AFirstName, QString& ALastName)
{
    // Skipping empty parts makes extra spaces harmless: "  Anna   Berg " gives the words "Anna"
    // and "Berg". A blank name gives no words and leaves both outputs empty, so the window then
    // asks for both names.
    const QStringList words = AContactName.split(u' ', Qt::SkipEmptyParts);
    AFirstName.clear();
    ALastName.clear();
    if (words.size() == 1) {
        ALastName = words[0];
    } else if (words.size() >= 2) {
        AFirstName = words[0];
        ALastName = words[1];
    }
}

bool TfrmRegisterPortalUser::ExecuteWithContactName(const QString& AClientNo, const QString& AEmail,
                                                    const QString& AMobile, const QString& AContactName)
{
    QString first, last;
    SplitContactName(AContactName, first, last);
    // Execute takes the last name before the first name, the reverse of SplitContactName. All the
    // arguments are strings, so the compiler would not notice a swap.
    return Execute(AClientNo, AEmail, AMobile, last, first);
}
