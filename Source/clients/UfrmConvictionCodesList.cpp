/*
 * Lists the conviction codes in a grid that cannot be edited in place and sends both adding and
 * changing to a separate edit window. That window works on the same TConvictionCode object, so
 * list and editor share one data set and its current row.
 */
#include "UfrmConvictionCodesList.h"

#include "uConvictionCodes.h"
#include "uConvictionCodesUIManager.h"

#include "memtable/DataSource.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// ACodes is kept as a bare pointer and not owned, so it must not be null and must outlive the
// window.
TfrmConvictionCodesList::TfrmConvictionCodesList(TConvictionCode* ACodes, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_codes(ACodes), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmConvictionCodesList"));
    SetCaption(QStringLiteral("Conviction Codes List"));
    m_source->SetDataSet(m_codes->GetDataset());
    grdCodes = new TDataGrid(this);
    grdCodes->setObjectName(QStringLiteral("grdCodes"));
    // Keeps changes out of the grid, so they go through the edit window with its own save and
    // cancel steps.
    grdCodes->SetEditing(false);
    grdCodes->AddColumn(QStringLiteral("Code"), QStringLiteral("Code"), 53);
    grdCodes->AddColumn(QStringLiteral("Description"), QStringLiteral("Description"), 539);
    grdCodes->AddColumn(QStringLiteral("Points"), QStringLiteral("Points"), 80);
    grdCodes->SetDataSource(m_source.get());
    btnNew = new QPushButton(QStringLiteral("&New"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnEdit = new QPushButton(QStringLiteral("&Edit"), this);
    btnEdit->setObjectName(QStringLiteral("btnEdit"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnNew, &QPushButton::clicked, this, &TfrmConvictionCodesList::NewCode);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmConvictionCodesList::EditCode);
    connect(btnClose, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(grdCodes, &TDataGrid::RecordDoubleClicked, this, &TfrmConvictionCodesList::EditCode);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addWidget(btnEdit);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdCodes);
    layout->addLayout(buttons);
    resize(720, 420);
}

// Defined here and not in the header, where TDataSource is only declared and the unique_ptr could
// not delete it.
TfrmConvictionCodesList::~TfrmConvictionCodesList() = default;

// The row is appended first because the edit window shows the current row, which is then the new
// one.
void TfrmConvictionCodesList::NewCode()
{
    m_codes->Append();
    TConvictionCodesUIManager::GetInstance()->ShowConvictionCode(m_codes);
}

// Also answers a double click in the grid. With no codes there is no row to show, so nothing
// opens.
void TfrmConvictionCodesList::EditCode()
{
    if (!m_codes->IsEmpty())
        TConvictionCodesUIManager::GetInstance()->ShowConvictionCode(m_codes);
}
