/*
 * Lets the user pick one rental agreement layout and returns its file name.
 * ChooseRentalAgreementLayout shows the grid modally, then ChosenFileName moves the dataset to the
 * focused row and reads the name there. An empty string comes back when there are no layouts or
 * the user does not confirm. After a choice the caller's dataset is left standing on the chosen
 * row.
 */
#include "Source/booking-screens/ufrmRAChoice.h"

#include "Source/booking-screens/uBookingScreenControls.h"
#include "Source/controls/uQuorvelButton.h"
#include "memtable/FieldAccess.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace BookingScreenControls;

TfrmRAChoice::TfrmRAChoice(TDataSet* ALayouts, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_layouts(ALayouts), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmRAChoice"));
    SetCaption(QStringLiteral("RA Choice"));
    m_source->SetDataSet(ALayouts);
    grdLayouts = new TDataGrid(this);
    grdLayouts->setObjectName(QStringLiteral("grdLayouts"));
    grdLayouts->SetEditing(false);
    grdLayouts->SetFilterRowVisible(false);
    TGridColumn* description =
        grdLayouts->AddColumn(QStringLiteral("RENTAL_AGREEMENT_DESCRIPTION"), QStringLiteral("RA Description"), 300);
    // Sorting can make display order differ from record order, which is why display row 0 is
    // translated to a record before it is focused.
    description->SetSortOrder(soAscending);
    grdLayouts->SetDataSource(m_source.get());
    btnOK = NewButton(this, "btnOK", QStringLiteral("OK"));
    btnOK->setDefault(true);
    btnCancel = NewButton(this, "btnCancel", QStringLiteral("Cancel"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdLayouts, 1);
    layout->addLayout(buttons);
    connect(btnOK, &TQuorvelButton::Click, this, [this] { SetModalResult(mrOk); });
    // The record passed in is ignored, as ChosenFileName reads the grid's focused record instead.
    connect(grdLayouts, &TDataGrid::RecordDoubleClicked, this, [this](int) { SetModalResult(mrOk); });
    connect(btnCancel, &TQuorvelButton::Click, this, [this] { SetModalResult(mrCancel); });
    resize(360, 260);
    // The first layout as listed is the one offered.
    if (grdLayouts->DisplayRowCount() > 0)
        grdLayouts->SetFocusedRecord(grdLayouts->DisplayRowRecord(0));
}

TfrmRAChoice::~TfrmRAChoice()
{
    // The layouts belong to the caller, so the source lets go of them before it is destroyed.
    m_source->SetDataSet(nullptr);
}

QString TfrmRAChoice::ChosenFileName()
{
    if (!HasRows(m_layouts))
        return QString();
    // Grid records count from 0 and RecNo from 1, so focused record 2 becomes RecNo 3. With no
    // focus (below 0) the dataset's current row is used.
    const int record = grdLayouts->FocusedRecord();
    if (record >= 0)
        m_layouts->SetRecNo(record + 1);
    return FieldText(m_layouts, QStringLiteral("RENTAL_AGREEMENT_FILENAME"));
}

QString ChooseRentalAgreementLayout(TDataSet* ALayouts)
{
    // With nothing to list, no window opens.
    if (!HasRows(ALayouts))
        return QString();
    TfrmRAChoice form(ALayouts);
    if (DialogPresenter().ShowModalForm(form) != mrOk)
        return QString();
    return form.ChosenFileName();
}
