/*
 * Maintains the account types in a read-only grid with the current type's fields below it. Grid
 * and fields share one data source on the client module's account type query, so choosing a row in
 * the grid changes what the fields show and edit. New appends a record for the fields to fill, OK
 * checks the mandatory fields and closes, and Cancel drops the pending edit. Posting the record is
 * not done here.
 */
#include "UfrmClientAccountType.h"

#include "UdmClient.h"

#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/DBCtrls.h"
#include "ui/DataGrid.h"
#include "vcl/Graphics.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAccountType::TfrmAccountType(TdmClient* ADataModule, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_dm(ADataModule), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmAccountType"));
    SetCaption(QStringLiteral("Account Type"));
    m_source->SetDataSet(m_dm->qAccountType());
    // Typing in a field below the grid starts the edit of the current type without an Edit call.
    m_source->SetAutoEdit(true);
    grdAccountTypes = new TDataGrid(this);
    grdAccountTypes->setObjectName(QStringLiteral("grdAccountTypes"));
    // Changes go through the fields below; the grid serves to choose the current record.
    grdAccountTypes->SetEditing(false);
    grdAccountTypes->AddColumn(QStringLiteral("ACCOUNTTYPEDESC"), QStringLiteral("Name"));
    grdAccountTypes->AddColumn(QStringLiteral("CAT1"), QStringLiteral("Category 1"));
    grdAccountTypes->AddColumn(QStringLiteral("CAT2"), QStringLiteral("Category 2"));
    grdAccountTypes->AddColumn(QStringLiteral("DESCRIPTION"), QStringLiteral("Description"));
    grdAccountTypes->SetDataSource(m_source.get());
    // Each edit gets the window as its Qt parent and the shared source, so it follows the grid's
    // current row.
    auto edit = [this](const char* AName, const char* AField) {
        auto* e = new TDBEdit(this);
        e->setObjectName(QString::fromLatin1(AName));
        e->SetDataField(QString::fromLatin1(AField));
        e->SetDataSource(m_source.get());
        return e;
    };
    edtAccountType = edit("edtAccountType", "ACCOUNTTYPEDESC");
    edtAccountType->SetColor(clYellow);
    edtCat1 = edit("edtCat1", "CAT1");
    edtCat2 = edit("edtCat2", "CAT2");
    memDescription = new TDBMemo(this);
    memDescription->setObjectName(QStringLiteral("memDescription"));
    memDescription->SetDataField(QStringLiteral("DESCRIPTION"));
    memDescription->SetDataSource(m_source.get());
    btnNew = new QPushButton(QStringLiteral("New"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Append leaves the query in dsInsert, which is the state CancelChanges looks for to drop an
    // unfinished new type.
    connect(btnNew, &QPushButton::clicked, this, [this] { m_dm->qAccountType()->Append(); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmAccountType::Confirm);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmAccountType::CancelChanges);
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Account Type"), edtAccountType);
    fields->addRow(QStringLiteral("Category 1"), edtCat1);
    fields->addRow(QStringLiteral("Category 2"), edtCat2);
    fields->addRow(QStringLiteral("Description"), memDescription);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdAccountTypes);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    resize(640, 480);
}

// Placed here because unique_ptr needs the complete TDataSource, which the header only
// forward-declares.
TfrmAccountType::~TfrmAccountType() = default;

void TfrmAccountType::Confirm()
{
    // Brings text still held in the controls into the record, so that the mandatory check sees
    // what the user typed. A failed check leaves the window open with the entries kept.
    m_dm->qAccountType()->UpdateRecord();
    if (CheckMandatoryFields())
        SetModalResult(mrOk);
}

void TfrmAccountType::CancelChanges()
{
    TMWClientQuery* types = m_dm->qAccountType();
    // Cancel is called only when a record is being edited or inserted; in other states there is
    // nothing pending and the window just closes.
    if (types->State() == dsEdit || types->State() == dsInsert)
        types->Cancel();
    SetModalResult(mrCancel);
}
