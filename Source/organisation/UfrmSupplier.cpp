/*
 * Edits one supplier and its contact address through a TSupplier that the caller passes in.
 * ShowSupplier copies the values into the editors, and they flow back only on OK, where
 * WriteToRows fills both rows before the name check and the save. The rows can already be in edit
 * or insert state when the window opens, so Cancel has to end that state on the address as well as
 * on the supplier. A postcode lookup changes the editors alone, so its result is kept or dropped
 * with the rest.
 */
#include "Source/organisation/UfrmSupplier.h"

#include "Source/organisation/UdmPostcodes.h"
#include "Source/organisation/uAddress.h"
#include "Source/organisation/uSupplier.h"
#include "Common/uQuorvelDataLayer.h"
#include "memtable/DataSet.h"
#include "ui/ControlColor.h"
#include "ui/Dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Upper-cases what is typed, as the supplier's number and name are kept.
void upperCase(QLineEdit* AEdit)
{
    // textEdited fires for the user's typing but not for setText, so the handler does not trigger
    // itself. setText moves the cursor to the end, which is why the position is put back: typing b
    // between A and C gives ABC with the cursor still at 2, after the B.
    QObject::connect(AEdit, &QLineEdit::textEdited, AEdit, [AEdit](const QString& AText) {
        const int at = AEdit->cursorPosition();
        AEdit->setText(AText.toUpper());
        AEdit->setCursorPosition(at);
    });
}

bool editing(TDataSet* ADataSet)
{
    // These are the two states with a pending change to cancel; a null data set counts as not
    // editing.
    return ADataSet && (ADataSet->State() == dsEdit || ADataSet->State() == dsInsert);
}

} // namespace

TfrmSupplier::TfrmSupplier(QWidget* AOwner) : TfrmBaseFormClass(AOwner), m_postcodes(std::make_unique<TDMPostcodes>())
{
    setObjectName(QStringLiteral("frmSupplier"));
    SetCaption(QStringLiteral("Supplier Details"));
    auto edit = [this](const char* AName) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        return e;
    };
    edtSupplierNo = edit("edtSupplierNo");
    // The user cannot change the number, yet WriteToRows writes this text back to the supplier, so
    // it has to keep what Fill put there.
    edtSupplierNo->setReadOnly(true);
    edtAccountNo = edit("edtAccountNo");
    edtAccountNo->setMaxLength(8);
    upperCase(edtAccountNo);
    edtName = edit("edtName");
    upperCase(edtName);
    SetControlColor(edtName, clYellow);
    chkChargeVat = new QCheckBox(QStringLiteral("Charge Vat"), this);
    chkChargeVat->setObjectName(QStringLiteral("chkChargeVat"));
    memNotes = new QPlainTextEdit(this);
    memNotes->setObjectName(QStringLiteral("memNotes"));
    edtAddressLine1 = edit("edtAddressLine1");
    edtAddressLine2 = edit("edtAddressLine2");
    edtTown = edit("edtTown");
    edtCounty = edit("edtCounty");
    edtPostCode = edit("edtPostCode");
    edtTelephoneNo = edit("edtTelephoneNo");
    edtExtensionNo = edit("edtExtensionNo");
    edtFaxNo = edit("edtFaxNo");
    edtEmailAddress = edit("edtEmailAddress");
    btnPostcode = new QPushButton(QStringLiteral("Lookup"), this);
    btnPostcode->setObjectName(QStringLiteral("btnPostcode"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnPostcode, &QPushButton::clicked, this, &TfrmSupplier::LookupPostcode);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // OK signals a missing name by throwing. Caught here, it becomes a message, and the
        // editors keep what was typed.
        try {
            OK();
        } catch (const Exception& e) {
            MessageDlg(e.Message(), mtError, {mbOK});
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSupplier::Cancel);

    auto* details = new QFormLayout;
    details->addRow(QStringLiteral("Supplier No"), edtSupplierNo);
    details->addRow(QStringLiteral("Account No"), edtAccountNo);
    details->addRow(QStringLiteral("Name"), edtName);
    details->addRow(QString(), chkChargeVat);
    details->addRow(QStringLiteral("Notes"), memNotes);
    auto* address = new QGroupBox(QStringLiteral("Contact Address"), this);
    auto* addressForm = new QFormLayout(address);
    addressForm->addRow(QStringLiteral("Address Line 1"), edtAddressLine1);
    addressForm->addRow(QStringLiteral("Address Line 2"), edtAddressLine2);
    addressForm->addRow(QStringLiteral("Town"), edtTown);
    addressForm->addRow(QStringLiteral("County"), edtCounty);
    auto* postcode = new QHBoxLayout;
    postcode->addWidget(edtPostCode);
    postcode->addWidget(btnPostcode);
    addressForm->addRow(QStringLiteral("Post Code"), postcode);
    addressForm->addRow(QStringLiteral("Telephone No."), edtTelephoneNo);
    addressForm->addRow(QStringLiteral("Extension No."), edtExtensionNo);
    addressForm->addRow(QStringLiteral("Fax No."), edtFaxNo);
    addressForm->addRow(QStringLiteral("Email Address"), edtEmailAddress);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(details);
    layout->addWidget(address);
    layout->addLayout(buttons);
}

TfrmSupplier::~TfrmSupplier() = default;

int TfrmSupplier::ShowSupplier(TSupplier* ASupplier)
{
    // The pointer is kept for Fill, OK and Cancel, so ASupplier must not be null and must outlive
    // the modal loop.
    m_supplier = ASupplier;
    Fill();
    return ShowModal();
}

void TfrmSupplier::Fill()
{
    edtSupplierNo->setText(m_supplier->GetSupplierNo());
    edtAccountNo->setText(m_supplier->GetAccountNo());
    edtName->setText(m_supplier->GetName());
    // The box shows the opposite of the stored flag: a supplier with NoVATSupplier set appears
    // unticked, and WriteToRows inverts the box again when storing.
    chkChargeVat->setChecked(!m_supplier->GetNoVATSupplier());
    memNotes->setPlainText(m_supplier->GetNotes());
    // The address has to be loaded before its fields are read into the editors below. A supplier
    // without one gets its address row later, in WriteToRows.
    m_supplier->LoadAddress();
    TAddress* a = m_supplier->Address();
    edtAddressLine1->setText(a->GetLine1());
    edtAddressLine2->setText(a->GetLine2());
    edtTown->setText(a->GetTown());
    edtCounty->setText(a->GetCounty());
    edtPostCode->setText(a->GetPostcode());
    edtTelephoneNo->setText(a->GetPhoneNumber());
    edtExtensionNo->setText(a->GetExtensionNumber());
    edtFaxNo->setText(a->GetFaxNumber());
    edtEmailAddress->setText(a->GetEmailAddress());
}

void TfrmSupplier::WriteToRows()
{
    TAddress* a = m_supplier->Address();
    // With no address row there is nothing for the setters to write into, so one is inserted
    // first. It must also exist before its key is read for the supplier's link further down.
    if (a->IsEmpty()) {
        TQuorvelDataLayer::InsertRecord(a->GetDataset(), QString());
    }
    a->SetLine1(edtAddressLine1->text());
    a->SetLine2(edtAddressLine2->text());
    a->SetTown(edtTown->text());
    a->SetCounty(edtCounty->text());
    a->SetPostcode(edtPostCode->text());
    a->SetPhoneNumber(edtTelephoneNo->text());
    a->SetExtensionNumber(edtExtensionNo->text());
    a->SetFaxNumber(edtFaxNo->text());
    a->SetEmailAddress(edtEmailAddress->text());
    m_supplier->SetSupplierNo(edtSupplierNo->text());
    // Upper-cased again here, as for the name, because text that Fill loaded and the user never
    // touched has not passed through the typing handler.
    m_supplier->SetAccountNo(edtAccountNo->text().toUpper());
    m_supplier->SetName(edtName->text().toUpper());
    m_supplier->SetNotes(memNotes->toPlainText());
    // Ties the supplier to the address row filled above, whether that row was already there or has
    // just been inserted.
    m_supplier->SetContactAddressID(a->GetPkey());
    m_supplier->SetNoVATSupplier(!chkChargeVat->isChecked());
}

void TfrmSupplier::OK()
{
    // The name is tested on the supplier after the editors have been written, so when the
    // exception is thrown the rows already carry the edits but nothing has been saved. A further
    // OK writes the editors again.
    WriteToRows();
    if (m_supplier->GetName().isEmpty())
        throw ESupplierManager(QStringLiteral("Please enter a Supplier Name"));
    m_supplier->Save();
    SetModalResult(mrOk);
}

void TfrmSupplier::Cancel()
{
    // The caller goes on holding this supplier after the window closes, so pending changes must
    // not stay behind in it. Each row is cancelled only if its data set is active and in edit or
    // insert state; a row that is merely being browsed is left alone.
    TAddress* a = m_supplier->Address();
    if (a->IsActive() && editing(a->GetDataset()))
        a->Cancel();
    if (m_supplier->IsActive() && editing(m_supplier->GetDataset()))
        m_supplier->Cancel();
    SetModalResult(mrCancel);
}

void TfrmSupplier::LookupPostcode()
{
    TPostcodeAddress address;
    // Any result but pcNoError leaves all the editors as typed. On success the postcode itself is
    // also replaced by the one the lookup returned, while the telephone, fax and e-mail editors
    // are not touched.
    if (m_postcodes->LookupPostcode(edtPostCode->text(), address) != pcNoError)
        return;
    edtAddressLine1->setText(address.Line1);
    edtAddressLine2->setText(address.Line2);
    edtTown->setText(address.Town);
    edtCounty->setText(address.County);
    edtPostCode->setText(address.Postcode);
}
