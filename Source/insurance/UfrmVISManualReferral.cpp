/*
 * Takes the policy number for a referred risk check and passes it to the TVISRiskCheck that the
 * caller supplied. The constructor builds the window, ShowReferral runs it modally, and the
 * Complete Referral button leads to CompleteReferral, which checks the input before calling the
 * check object. The window closes with mrOk only after that call has returned without an error; a
 * missing entry or a raised exception is shown and leaves the window open for another try. The
 * check object is used through a plain pointer, so it must outlive the window.
 */
#include "UfrmVISManualReferral.h"

#include "uVISRiskCheck.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "ui/ControlColor.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

TfrmVISManualReferral::TfrmVISManualReferral(TVISRiskCheck* ARiskCheck, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_check(ARiskCheck)
{
    setObjectName(QStringLiteral("frmVISManualReferral"));
    TVISSettingsConfigGroup* settings = QuorvelConfigManager()->VISSettingsConfigGroup();
    SetCaption(settings->GetVISProductName() + QStringLiteral(" Referral"));
    memInstructions = new QPlainTextEdit(this);
    memInstructions->setObjectName(QStringLiteral("memInstructions"));
    memInstructions->setReadOnly(true);
    memInstructions->setPlainText(QStringLiteral("Please contact Pellinor in order to proceed \n"
                                                 "with this Risk Check and obtain a Policy No.\n")
                                  + QStringLiteral("Call Pellinor on ") + settings->GetVISHelpLineNo());
    // Alignment is stored per text block, and the two newlines in the fixed text start new blocks,
    // so each one is visited. This has to come after setPlainText, which replaces the document's
    // blocks.
    for (QTextBlock block = memInstructions->document()->begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(format);
    }
    edtPolicyNo = new QLineEdit(this);
    edtPolicyNo->setObjectName(QStringLiteral("edtPolicyNo"));
    edtPolicyNo->setMaxLength(12);
    SetControlColor(edtPolicyNo, clYellow);
    edtRatePerDay = new QLineEdit(this);
    edtRatePerDay->setObjectName(QStringLiteral("edtRatePerDay"));
    SetControlColor(edtRatePerDay, clYellow);
    btnCompleteReferral = new QPushButton(QStringLiteral("Complete Referral"), this);
    btnCompleteReferral->setObjectName(QStringLiteral("btnCompleteReferral"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Policy No"), edtPolicyNo);
    fields->addRow(QStringLiteral("Rate Per Day"), edtRatePerDay);
    // The form layout creates this label itself in addRow, so it can only be fetched afterwards.
    // It is kept so that the caption can be hidden together with its box.
    lblRatePerDay = fields->labelForField(edtRatePerDay);
    // The rate is not asked for: a referral is completed back-dated at rate 0.
    edtRatePerDay->setVisible(false);
    lblRatePerDay->setVisible(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCompleteReferral);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memInstructions, 1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(420, 240);
    connect(btnCompleteReferral, &QPushButton::clicked, this, [this] { CompleteReferral(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

int TfrmVISManualReferral::ShowReferral()
{
    return DialogPresenter().ShowModalForm(*this);
}

void TfrmVISManualReferral::CompleteReferral()
{
    // isHidden reports an explicit setVisible(false) and does not depend on the window being on
    // screen, so the test also holds when this is called before the dialog is shown.
    const bool rateShown = !edtRatePerDay->isHidden();
    if (rateShown && edtRatePerDay->text().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Please fill in Rate Per Day."), mtError, {mbOK});
        return;
    }
    // The text is trimmed first, so a number made only of spaces counts as missing.
    if (!edtPolicyNo->isHidden() && edtPolicyNo->text().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Please fill in Policy No."), mtError, {mbOK});
        return;
    }
    // The message is carried out of the inner block so that the guard has already restored the
    // normal cursor when the error box opens.
    QString error;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            bool ok = false;
            const double rate = rateShown ? edtRatePerDay->text().trimmed().toDouble(&ok) : 0.0;
            // With the rate box hidden, the second argument is true and the rate is a default
            // Currency.
            m_check->CompleteReferral(edtPolicyNo->text().trimmed(), !rateShown,
                                      rateShown && ok ? Currency(rate) : Currency());
        } catch (const std::exception& e) {
            error = ExceptionMessage(e);
        }
    }
    if (!error.isEmpty()) {
        MessageDlg(error, mtError, {mbOK});
        return;
    }
    SetModalResult(mrOk);
}
