/*
 * Asks whether a booking may go over the account's credit limit, with the question in white on red
 * in a read-only, wrapping text box. The constructor puts in a default question, and showing the
 * window replaces it with MessageText when the caller has set one. The answer comes back as the
 * modal result, mrYes or mrNo.
 */
#include "Source/billing/UfrmAccountLimitWarning.h"

#include "Source/billing/uBillingDialogs.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAccountLimitWarning::TfrmAccountLimitWarning(QWidget* AParent) : TfrmBaseFormClass(AParent)
{
    setObjectName(QStringLiteral("frmAccountLimitWarning"));
    SetCaption(QStringLiteral("Account Limit Warning"));
    memWarning = new QPlainTextEdit(this);
    memWarning->setObjectName(QStringLiteral("memWarning"));
    memWarning->setReadOnly(true);
    memWarning->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memWarning->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memWarning->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: red; color: white; font: 13px \"Tahoma\"; }"));
    memWarning->setPlainText(
        QStringLiteral("This booking will take the Account over its Credit Limit. Do you wish to override?"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memWarning, 1);
    layout->addLayout(DialogButtonRow(this, pbYes, "pbYes", QStringLiteral("Yes"), pbNo, "pbNo", QStringLiteral("No")));
    SetModalResultOnClick(pbYes, mrYes);
    SetModalResultOnClick(pbNo, mrNo);
    resize(380, 180);
}

void TfrmAccountLimitWarning::showEvent(QShowEvent* AEvent)
{
    TfrmBaseFormClass::showEvent(AEvent);
    FormShow();
}

void TfrmAccountLimitWarning::FormShow()
{
    // The text is swapped at show time because MessageText is still empty while the constructor
    // runs.
    if (!MessageText.isEmpty())
        memWarning->setPlainText(MessageText);
}
