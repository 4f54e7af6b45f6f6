/*
 * Lists the item categories in a read-only grid and passes adding and editing to the module's
 * EditItemCategory. The grid sits on qItemCatList, the dataset that also feeds the category lookup
 * of the chargeable item editor. Nothing is reopened here after an edit, so the grid shows
 * whatever the module leaves in that dataset.
 */
#include "Source/tariffs/UfrmTariffItemCat.h"

#include "Source/tariffs/UdmTariffs.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTariffItemCat::TfrmTariffItemCat(TdmTariffs* AModule, QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_module(AModule), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmTariffItemCat"));
    SetCaption(QStringLiteral("Item Category"));
    grdCategories = new TDataGrid(this);
    grdCategories->setObjectName(QStringLiteral("grdCategories"));
    grdCategories->SetEditing(false);
    grdCategories->AddColumn(QStringLiteral("Category"), QStringLiteral("Category"))->SetSortOrder(soAscending);
    grdCategories->AddColumn(QStringLiteral("Description"), QStringLiteral("Description"));
    m_source->SetDataSet(m_module->qItemCatList());
    grdCategories->SetDataSource(m_source.get());
    // Double-clicking is the only way this form offers to edit an existing category; the button
    // beside the list only adds new ones.
    connect(grdCategories, &TDataGrid::RecordDoubleClicked, this,
            [this] { m_module->EditItemCategory(TdmTariffs::emEdit); });
    btnNew = new QPushButton(QStringLiteral("New"), this);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnDone = new QPushButton(QStringLiteral("Done"), this);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    connect(btnNew, &QPushButton::clicked, this, [this] { m_module->EditItemCategory(TdmTariffs::emNew); });
    connect(btnDone, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnNew);
    buttons->addStretch(1);
    buttons->addWidget(btnDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdCategories, 1);
    layout->addLayout(buttons);
}

TfrmTariffItemCat::~TfrmTariffItemCat()
{
    // The child grid is destroyed later than m_source, so it must drop the pointer first.
    grdCategories->SetDataSource(nullptr);
}
