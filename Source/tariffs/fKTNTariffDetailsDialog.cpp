/*
 * Asks for the name, start date and region of a new rate card in a modal window. ShowDetails
 * copies the caller's values into the controls, runs the window and writes them back only when it
 * ends with OK. Confirm stands between the OK button and that result, so a missing name or region
 * never reaches the caller.
 */
#include "Source/tariffs/fKTNTariffDetailsDialog.h"

#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataProvider.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmKTNTariffDetailsDialog::TfrmKTNTariffDetailsDialog(QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_regions(std::make_unique<TQuorvelBusinessObject>())
{
    setObjectName(QStringLiteral("frmKTNTariffDetailsDialog"));
    SetCaption(QStringLiteral("New Rate Card Details"));
    edtName = new TEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    dtpStartDate = new TDateTimePicker(this);
    dtpStartDate->setObjectName(QStringLiteral("dtpStartDate"));
    cboRegion = new QComboBox(this);
    cboRegion->setObjectName(QStringLiteral("cboRegion"));
    TQuorvelDataProvider* p = m_regions->GetDataProvider();
    p->OpenWithParams(p->SelectDataset(QStringLiteral("TRegion.All"), QString(), false), {});
    // The blank entry sits at index 0 with an empty key: ShowDetails falls back to it and Confirm
    // refuses it.
    cboRegion->addItem(QString(), QString());
    for (m_regions->First(); !m_regions->Eof(); m_regions->Next())
        cboRegion->addItem(m_regions->GetFieldAsString(QStringLiteral("REGION_NAME")),
                           m_regions->GetFieldAsString(QStringLiteral("REGION_PKEY")));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Unlike Cancel, OK sets no modal result by itself, because Confirm must be able to refuse.
    connect(btnOK, &QPushButton::clicked, this, &TfrmKTNTariffDetailsDialog::Confirm);
    SetModalResultOnClick(btnCancel, mrCancel);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Rate Card Name"), edtName);
    form->addRow(QStringLiteral("Start Date"), dtpStartDate);
    form->addRow(QStringLiteral("Region"), cboRegion);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

TfrmKTNTariffDetailsDialog::~TfrmKTNTariffDetailsDialog() = default;

// Each failed check throws before the modal result is set. The trim serves the test alone:
// ShowDetails hands the name back as typed, outer blanks included.
void TfrmKTNTariffDetailsDialog::Confirm()
{
    if (edtName->text().trimmed().isEmpty())
        throw EfrmKTNTariffDetailsDialog(QStringLiteral("Tariff name cannot be empty."));
    if (cboRegion->currentData().toString().isEmpty())
        throw EfrmKTNTariffDetailsDialog(QStringLiteral("No region selected."));
    SetModalResult(mrOk);
}

int TfrmKTNTariffDetailsDialog::ShowDetails(QString& AName, QString& ARegionKey, TDateTime& AStartDate)
{
    TfrmKTNTariffDetailsDialog dialog;
    dialog.edtName->setText(AName);
    dialog.dtpStartDate->SetDateValue(AStartDate.Value());
    // findData gives -1 for a key that is not in the list; qMax turns that into 0, the blank
    // entry, so the user has to pick a region.
    dialog.cboRegion->setCurrentIndex(qMax(0, dialog.cboRegion->findData(ARegionKey)));
    const int result = dialog.ShowModal();
    if (result == mrOk) {
        AName = dialog.edtName->text();
        ARegionKey = dialog.cboRegion->currentData().toString();
        // The time of day is dropped, so a rate card starts on a whole day.
        AStartDate = TDateTime(dialog.dtpStartDate->DateValue()).DatePart();
    }
    return result;
}
