#include "UfrmClientOccupationPicker.h"

#include "UdmClient.h"

#include "Common/qmUtils.h"
#include "memtable/DataSource.h"
#include "middleware/mwClientQuery.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmClientOccuaptionPicker::TfrmClientOccuaptionPicker(TdmClient* ADataModule, QWidget* AParent)
    : TfrmBaseFormClass(ADataModule, AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmClientOccuaptionPicker"));
    SetCaption(QStringLiteral("Occupation"));
    m_source->SetDataSet(ADataModule->qOccupation());
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    grdOccupations = new TDataGrid(this);
    grdOccupations->setObjectName(QStringLiteral("grdOccupations"));
    grdOccupations->SetEditing(false);
    grdOccupations->SetFilterRowVisible(false);
    grdOccupations->AddColumn(QStringLiteral("Occupation"), QStringLiteral("Occupation"), 300);
    grdOccupations->SetDataSource(m_source.get());
    auto* select = new QPushButton(QStringLiteral("Select"), this);
    select->setObjectName(QStringLiteral("btnSelect"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(edtSearch, &QLineEdit::textChanged, this, [ADataModule](const QString& AText) {
        try {
            ADataModule->LocateOccupation(AText);
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    });
    connect(select, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(grdOccupations, &TDataGrid::RecordDoubleClicked, this, [this](int) { SetModalResult(mrOk); });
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
    layout->addWidget(grdOccupations, 1);
    layout->addLayout(buttons);
    resize(420, 480);
    edtSearch->setFocus();
}

TfrmClientOccuaptionPicker::~TfrmClientOccuaptionPicker()
{
    m_source->SetDataSet(nullptr);
}
