/*
 * Edits the comments and addresses of a booking's current vehicle row in two matching columns. The
 * row is the shared state: the constructor fills the widgets from it, and the copy and OK buttons
 * first write the widgets back and then let the booking module work on the row. After a copy the
 * widgets are read again, so they show what the module changed. The booking is held as a plain
 * pointer and must outlive the dialog.
 */
#include "Source/booking/UfrmDelCol.h"

#include "Source/booking/UCSBOOKING.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The index ties everything together: part i names the column suffix, the label and the edit at
// position i, so these two arrays and the edit arrays must keep the same order and length.
const char* const AddressParts[5] = {"LINE_1", "LINE_2", "TOWN", "COUNTY", "POSTCODE"};
const char* const AddressLabels[5] = {"Address", "", "Town", "County", "Postcode"};

// Builds the column name from its parts: "DELIVERY" with part 2 gives DELIVERY_ADDRESS_TOWN.
QString AddressField(const char* AKind, int APart)
{
    return QString::fromLatin1(AKind) + QStringLiteral("_ADDRESS_") + QLatin1String(AddressParts[APart]);
}

// Fills the caller's members: AComments is a reference to the pointer, and AEdits must point to an
// array of at least five. The widgets are children of the box, so Qt deletes them with it.
QGroupBox* AddressBox(const QString& ATitle, const char* AName, QPlainTextEdit*& AComments, QLineEdit** AEdits,
                      QWidget* AParent)
{
    auto* box = new QGroupBox(ATitle, AParent);
    auto* form = new QFormLayout(box);
    AComments = new QPlainTextEdit(box);
    AComments->setObjectName(QStringLiteral("mem%1Comments").arg(QLatin1String(AName)));
    AComments->setMaximumHeight(80);
    form->addRow(QStringLiteral("Comments"), AComments);
    for (int i = 0; i < 5; ++i) {
        AEdits[i] = new QLineEdit(box);
        // Object names count from 1 while the array counts from 0: edtDelivery[0] is named
        // edtDelivery1.
        AEdits[i]->setObjectName(QStringLiteral("edt%1%2").arg(QLatin1String(AName)).arg(i + 1));
        form->addRow(QString::fromLatin1(AddressLabels[i]), AEdits[i]);
    }
    return box;
}

} // namespace

TfrmDelCol::TfrmDelCol(TCSBOOKING* ABooking, QWidget* AParent) : TForm(AParent), m_booking(ABooking)
{
    setObjectName(QStringLiteral("frmDelCol"));
    SetCaption(QStringLiteral("Delivery and Collection Details"));
    auto* columns = new QHBoxLayout();
    columns->addWidget(
        AddressBox(QStringLiteral("Delivery Detail"), "Delivery", memDeliveryComments, edtDelivery, this));
    columns->addWidget(
        AddressBox(QStringLiteral("Collection Details"), "Collection", memCollectionComments, edtCollection, this));
    btnCopyToCollection = new QPushButton(QStringLiteral("Copy Delivery to Collection"), this);
    btnCopyToCollection->setObjectName(QStringLiteral("btnCopyToCollection"));
    btnCopyToDelivery = new QPushButton(QStringLiteral("Copy Collection to Delivery"), this);
    btnCopyToDelivery->setObjectName(QStringLiteral("btnCopyToDelivery"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(btnCopyToCollection);
    buttons->addWidget(btnCopyToDelivery);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    connect(btnCopyToCollection, &QPushButton::clicked, this, [this] {
        // The module copies from the row, not from the widgets, so text typed a moment ago has to
        // reach the row first.
        WriteToRow();
        m_booking->CopyDeliveryToCollection();
        ReadFromRow();
    });
    connect(btnCopyToDelivery, &QPushButton::clicked, this, [this] {
        WriteToRow();
        m_booking->CopyCollectionToDelivery();
        ReadFromRow();
    });
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // The flags follow from the comments in the row, so the row is written before they are
        // set.
        WriteToRow();
        m_booking->SyncDeliveryCollectionFlags();
        SetModalResult(mrOk);
    });
    SetModalResultOnClick(btnCancel, mrCancel);
    // Comes last because it fills widgets that must all exist by now.
    ReadFromRow();
}

void TfrmDelCol::ReadFromRow()
{
    TDataSet* row = m_booking->qryBookVehicle();
    memDeliveryComments->setPlainText(row->FieldByName(QStringLiteral("Delivery Comments"))->AsString());
    memCollectionComments->setPlainText(row->FieldByName(QStringLiteral("Collection Comments"))->AsString());
    for (int i = 0; i < 5; ++i) {
        edtDelivery[i]->setText(row->FieldByName(AddressField("DELIVERY", i))->AsString());
        edtCollection[i]->setText(row->FieldByName(AddressField("COLLECTION", i))->AsString());
    }
}

void TfrmDelCol::WriteToRow()
{
    TDataSet* row = m_booking->qryBookVehicle();
    // If the row is already being edited, that edit is left open for whoever began it; otherwise
    // this method opens and posts its own. Posting regardless would end the other edit early.
    const bool wasEditing = row->State() == dsEdit || row->State() == dsInsert;
    if (!wasEditing)
        row->Edit();
    row->FieldByName(QStringLiteral("Delivery Comments"))->SetAsString(memDeliveryComments->toPlainText());
    row->FieldByName(QStringLiteral("Collection Comments"))->SetAsString(memCollectionComments->toPlainText());
    for (int i = 0; i < 5; ++i) {
        // Addresses lose their outer spaces, so a field of blanks is stored as empty text; the
        // comments above are stored as typed.
        row->FieldByName(AddressField("DELIVERY", i))->SetAsString(edtDelivery[i]->text().trimmed());
        row->FieldByName(AddressField("COLLECTION", i))->SetAsString(edtCollection[i]->text().trimmed());
    }
    if (!wasEditing)
        row->Post();
}
