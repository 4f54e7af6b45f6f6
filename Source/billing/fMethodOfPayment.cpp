/*
 * Edits the name of one payment method in a modal dialog. The business object and its dataset are
 * shared with the caller, who puts the record into edit or append before calling EditMethod. OK
 * writes the name into the record, checks it there and saves; a failure is shown and the dialog
 * stays open. Leaving through reject cancels the dataset's pending edit.
 */
#include "Source/billing/fMethodOfPayment.h"

#include "Source/billing/uPayments.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "Source/billing/uBillingDialogs.h"
#include "ui/Dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMethodOfPayment::TfrmMethodOfPayment(QWidget* AOwner) : TfrmQuorvelForm(AOwner)
{
    setObjectName(QStringLiteral("frmMethodOfPayment"));
    SetCaption(QStringLiteral("Method Of Payment"));
    edtMethodOfPaymentName = new QLineEdit(this);
    edtMethodOfPaymentName->setObjectName(QStringLiteral("edtMethodOfPaymentName"));
    edtMethodOfPaymentName->setMaxLength(12);
    // The cursor position is read before setText, which would otherwise leave the cursor at the
    // end after a correction in the middle.
    connect(edtMethodOfPaymentName, &QLineEdit::textEdited, this, [this](const QString& AText) {
        const int at = edtMethodOfPaymentName->cursorPosition();
        edtMethodOfPaymentName->setText(AText.toUpper());
        edtMethodOfPaymentName->setCursorPosition(at);
    });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), edtMethodOfPaymentName);
    QHBoxLayout* buttons =
        DialogButtonRow(this, pbOK, "pbOK", QStringLiteral("OK"), pbCancel, "pbCancel", QStringLiteral("Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(pbOK, &QPushButton::clicked, this, [this] { pbOKClick(); });
    connect(pbCancel, &QPushButton::clicked, this, [this] { reject(); });
}

TModalResult TfrmMethodOfPayment::EditMethod(TMethodOfPayment* AMethodOfPayment)
{
    m_method = AMethodOfPayment;
    edtMethodOfPaymentName->setText(m_method->GetMethodOfPayment());
    return ShowModal();
}

void TfrmMethodOfPayment::CheckName()
{
    const QString name = m_method->GetMethodOfPayment();
    if (name.isEmpty())
        throw EPaymentManager(QStringLiteral("Please enter a Name"));
    // Another stored record of the name; the record being entered is not among the stored ones.
    TDataSet* ds = m_method->GetDataset();
    // The lookup gives the key of a record with this name. No match passes, and so does the
    // record's own key: if record K1 is called CHEQUE, finding K1 is fine, but finding K2 is a
    // duplicate.
    const QVariant other = ds->Lookup(QStringLiteral("Method of Payment"), name, QStringLiteral("MOD_IP"));
    if (other.isValid() && !other.isNull() && other.toString() != m_method->GetPkey())
        throw EPaymentManager(QStringLiteral("Method Of Payment \"%1\" already exists").arg(name));
}

void TfrmMethodOfPayment::pbOKClick()
{
    // CheckName reads the name from the record, not from the edit, so the name has to be set
    // first. Save runs only when the check has not thrown.
    try {
        m_method->SetMethodOfPayment(edtMethodOfPaymentName->text().trimmed().toUpper());
        CheckName();
        m_method->Save();
    } catch (const Exception& e) {
        MessageDlg(e.Message(), mtError, {mbOK});
        return;
    }
    SetModalResult(mrOk);
}

void TfrmMethodOfPayment::reject()
{
    // m_method is null until EditMethod has run. Only a dataset still in edit or insert has
    // something to cancel.
    if (m_method && m_method->GetDataset()) {
        TDataSet* ds = m_method->GetDataset();
        if (ds->State() == dsEdit || ds->State() == dsInsert)
            ds->Cancel();
    }
    SetModalResult(mrCancel);
}
