/*
 * Builds a message dialog whose buttons come from two parallel lists, captions and results.
 * ShowCustomDialog checks the lists, adds one button per pair and shows the dialog; a click sets
 * that button's result as the modal result, which is what the caller gets back.
 */
#include "Source/controls/UfrmCustomDialog.h"

#include "Source/controls/uQuorvelButton.h"
#include "vcl/Exceptions.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmCustomDialog::TfrmCustomDialog(QWidget* AParent) : TForm(AParent)
{
    setObjectName(QStringLiteral("frmCustomDialog"));
    resize(595, 145);
    cxMemo1 = new QPlainTextEdit(this);
    cxMemo1->setObjectName(QStringLiteral("cxMemo1"));
    cxMemo1->setEnabled(false);
    // The memo is disabled, so its text would be drawn grey without this style.
    cxMemo1->setStyleSheet(QStringLiteral("QPlainTextEdit:disabled { color: black; }"));
    lcgButtons = new QWidget(this);
    lcgButtons->setObjectName(QStringLiteral("lcgButtons"));
    m_buttons = new QHBoxLayout(lcgButtons);
    // Two stretches, one on each side, keep the buttons between them centred.
    m_buttons->addStretch();
    m_buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cxMemo1, 1);
    layout->addWidget(lcgButtons);
}

void TfrmCustomDialog::AddButton(const QString& ACaption, TModalResult AResult)
{
    auto* button = new TQuorvelButton(lcgButtons);
    button->setText(ACaption);
    button->setObjectName(QString(ACaption).remove(u' '));
    button->setProperty("Tag", AResult);
    connect(button, &TQuorvelButton::Click, this, [this, AResult] { SetModalResult(AResult); });
    // Inserts before the closing stretch: the first button goes to index 1, the second to index 2,
    // so they stand in the order added.
    m_buttons->insertWidget(m_buttons->count() - 1, button);
}

TModalResult ShowCustomDialog(const QString& ACaption, const QString& AMessage, const QStringList& AButtonCaptions,
                              const QList<TModalResult>& AButtonResults)
{
    // Checked before the dialog exists, because the loop below reads both lists with the same
    // index.
    if (AButtonCaptions.size() != AButtonResults.size())
        throw Exception(QStringLiteral("Invalid Button Definitions"));
    TfrmCustomDialog dialog;
    dialog.SetCaption(ACaption);
    dialog.cxMemo1->setPlainText(AMessage);
    for (int i = 0; i < AButtonCaptions.size(); ++i)
        dialog.AddButton(AButtonCaptions.at(i), AButtonResults.at(i));
    return dialog.ShowModal();
}
