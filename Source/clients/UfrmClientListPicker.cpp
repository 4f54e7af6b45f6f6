/*
 * Shows one column of a dataset in a read-only grid and turns the user's choice into a modal
 * result. No row is handed back: the grid works on the caller's dataset through m_source, so the
 * choice is that dataset's current row. Derived pickers supply the dataset and column, and may
 * call SetSearch to give the search box an effect.
 */
#include "UfrmClientListPicker.h"

#include "UdmClient.h"

#include "Common/qmUtils.h"
#include "memtable/DataSource.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmClientListPicker::TfrmClientListPicker(TdmClient* ADataModule, TDataSet* AList, const TListColumn& AColumn,
                                           QWidget* AParent)
    : TfrmBaseFormClass(ADataModule, AParent), m_source(std::make_unique<TDataSource>())
{
    m_source->SetDataSet(AList);
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    m_grid = new TDataGrid(this);
    // Editing is off, so a double-click is left to mean "pick this row".
    m_grid->SetEditing(false);
    m_grid->SetFilterRowVisible(false);
    m_grid->AddColumn(QString::fromLatin1(AColumn.Field), QString::fromLatin1(AColumn.Caption), 300);
    m_grid->SetDataSource(m_source.get());
    auto* select = new QPushButton(QStringLiteral("Select"), this);
    select->setObjectName(QStringLiteral("btnSelect"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(select, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(m_grid, &TDataGrid::RecordDoubleClicked, this, [this](int) { SetModalResult(mrOk); });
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
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

TfrmClientListPicker::~TfrmClientListPicker()
{
    // The dataset is not owned here, so it is only detached, before m_source itself is destroyed
    // after this body.
    m_source->SetDataSet(nullptr);
}

void TfrmClientListPicker::SetSearch(std::function<void(const QString&)> AHandler)
{
    // The handler moves into the connection and lives as long as it does. A second call would add
    // a handler, not replace the first. Exceptions are caught here because they must not leave a
    // Qt slot.
    connect(edtSearch, &QLineEdit::textChanged, this, [AHandler = std::move(AHandler)](const QString& AText) {
        try {
            AHandler(AText);
        } catch (const std::exception& e) {
            ShowMessage(ExceptionMessage(e));
        }
    });
    edtSearch->setFocus();
}
