#include "UfrmClientLicencePicker.h"

#include "UdmClient.h"

#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmClientLicencePicker::TfrmClientLicencePicker(TdmClient* ADataModule, QWidget* AParent)
    : TfrmBaseFormClass(ADataModule, AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmClientLicencePicker"));
    SetCaption(QStringLiteral("Licence Picker"));
    m_source->SetDataSet(ADataModule->qLicenceType());
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    grdLicenceTypes = new TDataGrid(this);
    grdLicenceTypes->setObjectName(QStringLiteral("grdLicenceTypes"));
    grdLicenceTypes->SetEditing(false);
    grdLicenceTypes->SetFilterRowVisible(false);
    grdLicenceTypes->AddColumn(QStringLiteral("DESCRIPTION"), QStringLiteral("Licence Type"), 300);
    grdLicenceTypes->SetDataSource(m_source.get());
    auto* select = new QPushButton(QStringLiteral("Select"), this);
    select->setObjectName(QStringLiteral("btnSelect"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(select, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(grdLicenceTypes, &TDataGrid::RecordDoubleClicked, this, [this](int) { SetModalResult(mrOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Search"), this));
    search->addWidget(edtSearch, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(select);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(grdLicenceTypes, 1);
    layout->addLayout(buttons);
    resize(420, 400);
}

TfrmClientLicencePicker::~TfrmClientLicencePicker()
{
    m_source->SetDataSet(nullptr);
}
