/*
 * Asks one user of a given list to identify by password in a modal dialog. The static Execute
 * builds the form, presets a user, runs it and hands the results out only after OK. The
 * constructor wires both inputs to UpdateOK, which keeps the OK button disabled until a name and a
 * password are present. The OK handler copies the typed text into m_password before it ends the
 * modal run, so Password() is empty until then.
 */
#include "UfrmPassword.h"

#include "ui/ControlColor.h"
#include "vcl/Graphics.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmPassword::TfrmPassword(const QStringList& AUserNames, const QString& AMessage, QWidget* AOwner)
    : TfrmQuorvelForm(AOwner), m_message(AMessage.isEmpty() ? QStringLiteral("Please Enter Password: ") : AMessage)
{
    setObjectName(QStringLiteral("frmPassword"));
    SetCaption(QStringLiteral("Password"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(276, 171);
    setStyleSheet(QStringLiteral("TfrmPassword { background: white; }"));

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    cbUserNames = new QComboBox(this);
    cbUserNames->setObjectName(QStringLiteral("cbUserNames"));
    QStringList names = AUserNames;
    // The sorted copy no longer matches the caller's order, so a combo index must not be used as
    // an index into AUserNames; Execute works with the name's text instead.
    names.sort(Qt::CaseInsensitive);
    cbUserNames->addItems(names);
    // Filling an empty combo box selects its first entry, so the selection is cleared to keep a
    // user from being taken as chosen by default.
    cbUserNames->setCurrentIndex(-1);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName(QStringLiteral("edPassword"));
    edPassword->setEchoMode(QLineEdit::Password);
    SetControlColor(edPassword, clYellow);
    ckShowPassword = new QCheckBox(QStringLiteral("Show Password"), this);
    ckShowPassword->setObjectName(QStringLiteral("ckShowPassword"));
    connect(ckShowPassword, &QCheckBox::toggled, this,
            [this](bool AOn) { edPassword->setEchoMode(AOn ? QLineEdit::Normal : QLineEdit::Password); });
    pkOK = new QPushButton(QStringLiteral("&OK"), this);
    pkOK->setObjectName(QStringLiteral("pkOK"));
    pkOK->setDefault(true);
    pkOK->setEnabled(false);
    pbCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    pbCancel->setObjectName(QStringLiteral("pbCancel"));
    connect(pkOK, &QPushButton::clicked, this, [this] {
        m_password = edPassword->text();
        SetModalResult(mrOk);
    });
    connect(pbCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(edPassword, &QLineEdit::textChanged, this, &TfrmPassword::UpdateOK);
    connect(cbUserNames, &QComboBox::currentIndexChanged, this, &TfrmPassword::UpdateOK);

    auto* fields = new QFormLayout();
    fields->addRow(QStringLiteral("Username"), cbUserNames);
    fields->addRow(QStringLiteral("Password"), edPassword);
    fields->addRow(QString(), ckShowPassword);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(pkOK);
    buttons->addWidget(pbCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

void TfrmPassword::showEvent(QShowEvent* AEvent)
{
    TfrmQuorvelForm::showEvent(AEvent);
    lblMessage->setText(m_message);
    // With a preset user only the password is left to type, so the cursor goes there at once.
    if (cbUserNames->currentIndex() >= 0)
        edPassword->setFocus();
}

void TfrmPassword::UpdateOK()
{
    pkOK->setEnabled(!cbUserNames->currentText().isEmpty() && !edPassword->text().isEmpty());
}

bool TfrmPassword::Execute(const QStringList& AUserNames, const QString& AMessage, QString& APassword,
                           QString& AUserName)
{
    TfrmPassword form(AUserNames, AMessage);
    // An exact, case-sensitive search: "bob" does not preset "Bob". A name that is not in the list
    // gives -1, which leaves the box without a selection and OK disabled until a user is picked.
    form.cbUserNames->setCurrentIndex(form.cbUserNames->findText(AUserName));
    // On cancel both output arguments keep the caller's values.
    if (form.ShowModal() != mrOk)
        return false;
    AUserName = form.cbUserNames->currentText();
    APassword = form.Password();
    return true;
}
