/*
 * Asks the user for an invoice number and hands it back through a QString reference. Typing is
 * turned to upper case as it happens, and OK trims and checks the text before the dialog may end.
 * ShowManualInvoiceNumberDialog wraps the whole exchange, so callers need only the modal result
 * and their own string.
 */
#include "Source/billing/fManualInvoiceNumberDialog.h"

#include "Source/billing/uBillingDialogs.h"
#include "ui/ControlColor.h"
#include "ui/Dialogs.h"
#include "vcl/Graphics.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmManualInvoiceNumberDialog::TfrmManualInvoiceNumberDialog(QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    setObjectName(QStringLiteral("frmManualInvoiceNumberDialog"));
    SetCaption(QStringLiteral("Manual Invoice Number"));
    auto* prompt = new QLabel(QStringLiteral("Please enter an invoice number to use with this invoice:"), this);
    edtInvoiceNumber = new QLineEdit(this);
    edtInvoiceNumber->setObjectName(QStringLiteral("edtInvoiceNumber"));
    edtInvoiceNumber->setMaxLength(7);
    SetControlColor(edtInvoiceNumber, clYellow);
    // textEdited fires for user edits but not for setText, so the rewrite does not call this
    // handler again. setText moves the cursor to the end, hence the saved position: typing "b"
    // between "A" and "C" gives "ABC" with the cursor still after the B.
    connect(edtInvoiceNumber, &QLineEdit::textEdited, this, [this](const QString& AText) {
        const int at = edtInvoiceNumber->cursorPosition();
        edtInvoiceNumber->setText(AText.toUpper());
        edtInvoiceNumber->setCursorPosition(at);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(edtInvoiceNumber);
    layout->addLayout(DialogButtonRow(this, btnOK, "btnOK", QStringLiteral("&OK"), btnCancel, "btnCancel",
                                      QStringLiteral("&Cancel")));
    connect(btnOK, &QPushButton::clicked, this, &TfrmManualInvoiceNumberDialog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    setFixedSize(sizeHint());
}

void TfrmManualInvoiceNumberDialog::btnOKClick()
{
    // A number of blanks is no number; the number kept is the trimmed text.
    edtInvoiceNumber->setText(edtInvoiceNumber->text().trimmed());
    // Three blanks have become an empty text by now, so they are refused here like no input.
    if (edtInvoiceNumber->text().isEmpty()) {
        MessageDlg(QStringLiteral("Invoice number cannot be blank."), mtError, {mbOK});
        return;
    }
    SetModalResult(mrOk);
}

TModalResult ShowManualInvoiceNumberDialog(QString& ANumber)
{
    TfrmManualInvoiceNumberDialog dialog;
    dialog.edtInvoiceNumber->setText(ANumber);
    const TModalResult result = dialog.ShowModal();
    // The caller's string changes only on OK; after Cancel it still holds what was passed in.
    if (result == mrOk)
        ANumber = dialog.edtInvoiceNumber->text();
    return result;
}
