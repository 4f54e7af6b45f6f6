/*
 * Builds the note list windows over the data module's list query. The base form creates the grid
 * and buttons and connects them to the data module, and the derived forms change it by overriding
 * ViewEdit and by adjusting the grid once the base constructor is done. The grid and the data
 * module share one current row, so the row selected in the grid is the one that is edited, printed
 * or e-mailed.
 */
#include "Source/records/UNotes_frmDisplayCustom.h"

#include "Source/records/UNotes_dmCustom.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TNotes_frmDisplayCustom::TNotes_frmDisplayCustom(TNotes_dmCustom* ADataModule, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_dm(ADataModule)
{
    setObjectName(QStringLiteral("Notes_frmDisplayCustom"));
    SetCaption(QStringLiteral("Notes"));
    grdNotes = new TDataGrid(this);
    grdNotes->setObjectName(QStringLiteral("grdNotes"));
    grdNotes->SetEditing(false);
    grdNotes->AddColumn(QStringLiteral("note_type"), QStringLiteral("Note Type"), 100);
    grdNotes->AddColumn(QStringLiteral("dateentered"), QStringLiteral("Date"), 110);
    grdNotes->AddColumn(QStringLiteral("note"), QStringLiteral("Note"), 300);
    grdNotes->AddColumn(QStringLiteral("alert_on_enter_object"), QStringLiteral("Alert on Entity"), 60);
    grdNotes->AddColumn(QStringLiteral("alert_on_enter_booking"), QStringLiteral("Alert on Booking"), 60);
    grdNotes->AddColumn(QStringLiteral("reference_no"), QStringLiteral("Ref No"), 70);
    grdNotes->AddColumn(QStringLiteral("username"), QStringLiteral("User Name"), 100);
    grdNotes->AddColumn(QStringLiteral("sitename"), QStringLiteral("Site Name"), 100);
    // The data source belongs to the data module, which therefore has to outlive this form.
    grdNotes->SetDataSource(m_dm->dsNotes());
    edtSearchRefNo = new QLineEdit(this);
    edtSearchRefNo->setObjectName(QStringLiteral("edtSearchRefNo"));
    btnDone = new QPushButton(QStringLiteral("Done"), this);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    btnViewEdit = new QPushButton(QStringLiteral("View / Edit"), this);
    btnViewEdit->setObjectName(QStringLiteral("btnViewEdit"));
    btnPrint = new QPushButton(QStringLiteral("Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnEmail = new QPushButton(QStringLiteral("&Email"), this);
    btnEmail->setObjectName(QStringLiteral("btnEmail"));
    // Searches again at each change of the text; clearing the box returns to the first row. The
    // result is dropped, so a miss shows no message.
    connect(edtSearchRefNo, &QLineEdit::textChanged, this, [this](const QString& AText) { m_dm->LocateRefNo(AText); });
    connect(btnDone, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    // The virtual call is made at the click, not during construction, so the derived form's
    // override runs although the connection is made here. In the base form it does nothing.
    connect(btnViewEdit, &QPushButton::clicked, this, [this] { ViewEdit(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { m_dm->PrintCurrentNote(); });
    connect(btnEmail, &QPushButton::clicked, this, [this] { m_dm->EmailCurrentNote(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Search Ref No"), this));
    bottom->addWidget(edtSearchRefNo);
    bottom->addStretch();
    for (QPushButton* b : {btnViewEdit, btnPrint, btnEmail, btnDone})
        bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdNotes);
    layout->addLayout(bottom);
    resize(900, 480);
}

TNotes_frmDisplayEntity::TNotes_frmDisplayEntity(TNotes_dmCustom* ADataModule, QWidget* AOwner)
    : TNotes_frmDisplayCustom(ADataModule, AOwner)
{
    setObjectName(QStringLiteral("Notes_frmDisplayEntity"));
    // Connected here and not in the base, so a plain TNotes_frmDisplayCustom ignores double-clicks
    // while the booking form inherits them.
    connect(grdNotes, &TDataGrid::RecordDoubleClicked, this, [this] { ViewEdit(); });
}

void TNotes_frmDisplayEntity::ViewEdit()
{
    // The data module also reopens the list and returns to the edited row, so the grid needs no
    // refresh here.
    m_dm->EditCurrentNote();
}

// The base constructors have already filled the grid, so this one edits the finished columns: the
// entity alert goes and the status is added at the end.
TNotes_frmDisplayBooking::TNotes_frmDisplayBooking(TNotes_dmCustom* ADataModule, QWidget* AOwner)
    : TNotes_frmDisplayEntity(ADataModule, AOwner)
{
    setObjectName(QStringLiteral("Notes_frmDisplayBooking"));
    SetCaption(QStringLiteral("Booking Notes"));
    if (TGridColumn* entity = grdNotes->ColumnForField(QStringLiteral("alert_on_enter_object")))
        grdNotes->RemoveColumn(entity);
    grdNotes->AddColumn(QStringLiteral("NOTE_STATUS"), QStringLiteral("Status"), 80);
    // The list's SQL has no "order by"; the newest-first order comes from this column's sort
    // setting.
    if (TGridColumn* date = grdNotes->ColumnForField(QStringLiteral("dateentered")))
        date->SetSortOrder(soDescending);
}
