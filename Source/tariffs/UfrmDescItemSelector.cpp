/*
 * Lets the user tick items in a small in-memory table and turns the ticks into comma text.
 * SelectDescItem fills that table from the loaded items, shows the dialog and returns its result,
 * which starts as the given selection and is replaced only by Ok.
 */
#include "Source/tariffs/UfrmDescItemSelector.h"

#include "Common/uMemTableDefinition.h"
#include "Source/tariffs/uDescItems.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Bars.h"
#include "ui/DataGrid.h"
#include "vcl/StringList.h"

#include <QAction>
#include <QVBoxLayout>

TfrmDescItemSelector::TfrmDescItemSelector(QWidget* AParent)
    : TfrmBaseFormClass(AParent), m_source(std::make_unique<TDataSource>())
{
    setObjectName(QStringLiteral("frmDescItemSelector"));
    SetCaption(QStringLiteral("Desc Item Selector"));
    // The table belongs to the dialog; its two fields must be defined before it is opened.
    m_items.reset(MemTableManager()->NewMemTable(false));
    MemTableManager()->AddFieldDef(m_items.get(), QStringLiteral("DESC_ITEM"), 10, ftString);
    MemTableManager()->AddFieldDef(m_items.get(), QStringLiteral("INCLUDE"), 0, ftBoolean);
    m_items->Open();

    actOK = new QAction(QStringLiteral("OK"), this);
    actOK->setObjectName(QStringLiteral("actOK"));
    actCancel = new QAction(QStringLiteral("Cancel"), this);
    actCancel->setObjectName(QStringLiteral("actCancel"));
    connect(actOK, &QAction::triggered, this, &TfrmDescItemSelector::Ok);
    connect(actCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });
    auto* bar = new TToolBar(this);
    bar->setObjectName(QStringLiteral("tbActions"));
    bar->AddToolButton(actOK);
    bar->AddToolButton(actCancel);

    grdItems = new TDataGrid(this);
    grdItems->setObjectName(QStringLiteral("grdItems"));
    grdItems->AddColumn(QStringLiteral("DESC_ITEM"), QStringLiteral("Desc Item"))->SetReadOnly(true);
    grdItems->AddColumn(QStringLiteral("INCLUDE"), QStringLiteral("Include"));
    m_source->SetDataSet(m_items.get());
    grdItems->SetDataSource(m_source.get());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(grdItems, 1);
}

TfrmDescItemSelector::~TfrmDescItemSelector()
{
    grdItems->SetDataSource(nullptr);
}

void TfrmDescItemSelector::Ok()
{
    // Finishes an edit still open in the grid, so that the last tick counts before the loop moves
    // the cursor.
    m_items->CheckBrowseMode();
    QStringList chosen;
    for (m_items->First(); !m_items->Eof(); m_items->Next())
        if (m_items->FieldByName(QStringLiteral("INCLUDE"))->AsBoolean())
            chosen << m_items->FieldByName(QStringLiteral("DESC_ITEM"))->AsString();
    m_result = chosen.join(u',');
    SetModalResult(mrOk);
}

QString SelectDescItem(TDescItem* AItems, const QString& ASelection)
{
    TStringList given;
    given.SetCommaText(ASelection);
    TfrmDescItemSelector dialog;
    // Set beforehand, so that cancelling returns the selection unchanged.
    dialog.SetResult(ASelection);
    TkbmMemTable* items = dialog.Items();
    // Walks the caller's cursor to the end and does not restore it.
    for (AItems->First(); !AItems->Eof(); AItems->Next()) {
        const QString ref = AItems->GetPkey();
        // With items AB1 and EF3 and the selection "ab1,CD2", AB1 is ticked and EF3 is not. CD2
        // gets no row, so OK would return just "AB1".
        bool included = false;
        for (int i = 0; i < given.Count(); ++i)
            included = included || given[i].compare(ref, Qt::CaseInsensitive) == 0;
        items->AppendRecord({ref, included});
    }
    items->First();
    dialog.ShowModal();
    return dialog.Result();
}
