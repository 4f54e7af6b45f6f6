/*
 * Asks for a user name and password in a modal dialog. The buttons only set the modal result, and
 * Execute turns it into true or false and empties the password edit.
 */
#include "uilLoginDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TuilLoginDlg::TuilLoginDlg(QWidget* AParent) : TForm(AParent)
{
    setObjectName(QStringLiteral("uilLoginDlg"));
    SetCaption(QStringLiteral("Login"));
    edUserName = new QLineEdit(this);
    edUserName->setObjectName(QStringLiteral("edUserName"));
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    btnLogin = new QPushButton(QStringLiteral("Login"), this);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    // Makes the Enter key press Login.
    btnLogin->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnLogin, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Username:"), edUserName);
    fields->addRow(QStringLiteral("Password:"), edPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

bool TuilLoginDlg::Execute()
{
    const bool ok = ShowModal() == mrOk;
    // Runs however the dialog was closed, so a caller can still read edUserName after Execute but
    // not the password.
    edPassword->clear();
    return ok;
}
