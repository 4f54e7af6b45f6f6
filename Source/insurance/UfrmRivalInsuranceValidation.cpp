/*
 * Displays a message and takes an authorisation code, which may be mandatory. Present must come
 * first, as it sets the text and whether a code is demanded; OK then checks the entry and copies
 * it to m_code. Code returns that copy, so typed text does not reach the caller after Cancel.
 */
#include "UfrmRivalInsuranceValidation.h"
#include "uDialogButtons.h"

#include "ui/ControlColor.h"
#include "ui/Dialogs.h"
#include "vcl/Graphics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmRivalInsuranceValidation::TfrmRivalInsuranceValidation(QWidget* AOwner) : TfrmBaseFormClass(AOwner)
{
    setObjectName(QStringLiteral("frmRivalInsuranceValidation"));
    SetCaption(QStringLiteral("Rival Insurance Validation"));
    memMessage = new QPlainTextEdit(this);
    memMessage->setObjectName(QStringLiteral("memMessage"));
    memMessage->setReadOnly(true);
    edCode = new QLineEdit(this);
    edCode->setObjectName(QStringLiteral("edCode"));
    SetControlColor(edCode, clYellow);
    auto* code = new QHBoxLayout;
    code->addWidget(new QLabel(QStringLiteral("Authorisation Code"), this));
    code->addWidget(edCode, 1);
    const TOkCancelRow row = OkCancelRow(this);
    QPushButton *ok = row.Ok, *cancel = row.Cancel;
    QHBoxLayout* buttons = row.Layout;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memMessage, 1);
    layout->addLayout(code);
    layout->addLayout(buttons);
    resize(460, 260);
    connect(ok, &QPushButton::clicked, this, [this] { OK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

// The flag drives three things that must agree: the check in OK, whether the box accepts input,
// and its colour, yellow for a required entry and button grey otherwise.
void TfrmRivalInsuranceValidation::Present(const QString& AMessage, bool ACodeRequired)
{
    m_codeRequired = ACodeRequired;
    memMessage->setPlainText(AMessage);
    edCode->setEnabled(ACodeRequired);
    SetControlColor(edCode, ACodeRequired ? clYellow : clBtnFace);
}

void TfrmRivalInsuranceValidation::OK()
{
    // Trimmed before the check, so blanks alone count as no code and a stored code has no outer
    // spaces.
    const QString code = edCode->text().trimmed();
    if (code.isEmpty() && m_codeRequired) {
        ShowMessage(QStringLiteral("Please enter authorisation code."));
        return;
    }
    m_code = code;
    SetModalResult(mrOk);
}
