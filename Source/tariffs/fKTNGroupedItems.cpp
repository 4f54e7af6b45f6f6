/*
 * Sorts chargeable items into three lists: not on the rate card, on it for all groups, or charged
 * by group. Fill puts each item in one list according to the card's group items, and the buttons
 * move the selected row between neighbouring lists. Moves change the lists alone; SaveItems then
 * rebuilds the caller's dataset from the two right-hand lists, so Cancel leaves that dataset's
 * rows as they were. ShowGroupedItems is the checked way in.
 */
#include "Source/tariffs/fKTNGroupedItems.h"

#include "Source/tariffs/uDescItems.h"
#include "Source/tariffs/uKTNTariff.h"
#include "memtable/DataSet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Sorting stays on, so a row moved in from another list takes its place by description.
QListWidget* NewList(QWidget* AParent, const char* AName)
{
    auto* list = new QListWidget(AParent);
    list->setObjectName(QString::fromLatin1(AName));
    list->setSortingEnabled(true);
    return list;
}

// Giving the list to the constructor inserts the row. The item reference is kept in UserRole,
// where Move and SaveItems read it; the description is for display.
void AddItem(QListWidget* AList, const QString& AItemRef, const QString& ADescription)
{
    auto* row = new QListWidgetItem(ADescription, AList);
    row->setData(Qt::UserRole, AItemRef);
}

} // namespace

// The two objects are borrowed and must outlive the form. Fill runs at the end without testing
// them, so null or closed datasets have to be ruled out beforehand, as ShowGroupedItems does.
TfrmKTNGroupedItems::TfrmKTNGroupedItems(const QString& ARateCardKey, TKTNTariffGroupItems* AGroupItems,
                                         TDescItem* ADescItems, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_rateCardKey(ARateCardKey), m_groupItems(AGroupItems), m_descItems(ADescItems)
{
    setObjectName(QStringLiteral("frmKTNGroupedItems"));
    SetCaption(QStringLiteral("Rate Card Items"));
    lstQuorvelItems = NewList(this, "lstQuorvelItems");
    lstRateItems = NewList(this, "lstRateItems");
    lstChargedByGroup = NewList(this, "lstChargedByGroup");
    auto button = [this](const char* AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    btnAddRateItem = button("btnAddRateItem", QStringLiteral(">"));
    btnRemoveRateItem = button("btnRemoveRateItem", QStringLiteral("<"));
    btnAddGroupItem = button("btnAddGroupItem", QStringLiteral(">"));
    btnRemoveGroupItem = button("btnRemoveGroupItem", QStringLiteral("<"));
    btnSave = button("btnSave", QStringLiteral("&Save"));
    btnCancel = button("btnCancel", QStringLiteral("&Cancel"));
    connect(btnAddRateItem, &QPushButton::clicked, this, &TfrmKTNGroupedItems::AddRateItem);
    connect(btnRemoveRateItem, &QPushButton::clicked, this, &TfrmKTNGroupedItems::RemoveRateItem);
    connect(btnAddGroupItem, &QPushButton::clicked, this, &TfrmKTNGroupedItems::AddGroupItem);
    connect(btnRemoveGroupItem, &QPushButton::clicked, this, &TfrmKTNGroupedItems::RemoveGroupItem);
    connect(btnSave, &QPushButton::clicked, this, &TfrmKTNGroupedItems::SaveItems);
    SetModalResultOnClick(btnCancel, mrCancel);

    // The lists take columns 0, 2 and 4, with the buttons between them in 1 and 3.
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Quorvel Items"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Rate Items"), this), 0, 2);
    lists->addWidget(new QLabel(QStringLiteral("Charged By Group"), this), 0, 4);
    lists->addWidget(lstQuorvelItems, 1, 0);
    auto* first = new QVBoxLayout;
    first->addStretch(1);
    first->addWidget(btnAddRateItem);
    first->addWidget(btnRemoveRateItem);
    first->addStretch(1);
    lists->addLayout(first, 1, 1);
    lists->addWidget(lstRateItems, 1, 2);
    auto* second = new QVBoxLayout;
    second->addStretch(1);
    second->addWidget(btnAddGroupItem);
    second->addWidget(btnRemoveGroupItem);
    second->addStretch(1);
    lists->addLayout(second, 1, 3);
    lists->addWidget(lstChargedByGroup, 1, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    Fill();
}

int TfrmKTNGroupedItems::ShowGroupedItems(const QString& ARateCardKey, TKTNTariffGroupItems* AGroupItems,
                                          TDescItem* ADescItems)
{
    // The tests come before the form is made, because its constructor already walks both datasets.
    if (!AGroupItems || !AGroupItems->GetDataset() || !AGroupItems->GetDataset()->Active())
        throw EfrmKTNGroupedItems(QStringLiteral("KTNTariffGroupItems not initialised"));
    if (!ADescItems || !ADescItems->GetDataset() || !ADescItems->GetDataset()->Active())
        throw EfrmKTNGroupedItems(QStringLiteral("DescItem not initialised"));
    TfrmKTNGroupedItems form(ARateCardKey, AGroupItems, ADescItems);
    return form.ShowModal();
}

// Walks the chargeable items and looks each one up among the card's group items. Both cursors end
// up elsewhere, so callers must not count on their position.
void TfrmKTNGroupedItems::Fill()
{
    TDataSet* groupItems = m_groupItems->GetDataset();
    for (m_descItems->First(); !m_descItems->Eof(); m_descItems->Next()) {
        const QString ref = m_descItems->GetFieldAsString(QStringLiteral("Item_Ref"));
        QListWidget* target = lstQuorvelItems;
        // Locate also moves to the matching row, and GetGrouped then reads that row's flag.
        if (groupItems->Locate(QStringLiteral("DESC_ITEM_ID"), ref))
            target = m_groupItems->GetGrouped() ? lstChargedByGroup : lstRateItems;
        AddItem(target, ref, m_descItems->GetDescription());
    }
}

// ARefused is the reference of the item that may not leave AFrom. With no row selected nothing
// happens.
void TfrmKTNGroupedItems::Move(QListWidget* AFrom, QListWidget* ATo, const QString& ARefused)
{
    QListWidgetItem* row = AFrom->currentItem();
    if (!row || row->data(Qt::UserRole).toString() == ARefused)
        return;
    // takeItem hands the row over without deleting it, and addItem makes ATo its owner, so the
    // stored reference moves along.
    ATo->addItem(AFrom->takeItem(AFrom->row(row)));
}

void TfrmKTNGroupedItems::AddRateItem()
{
    Move(lstQuorvelItems, lstRateItems, QString());
}
void TfrmKTNGroupedItems::RemoveRateItem()
{
    // KTN_ADJ is refused here and in AddGroupItem, so once in the rate items it stays there.
    Move(lstRateItems, lstQuorvelItems, QStringLiteral("KTN_ADJ"));
}
void TfrmKTNGroupedItems::AddGroupItem()
{
    Move(lstRateItems, lstChargedByGroup, QStringLiteral("KTN_ADJ"));
}
void TfrmKTNGroupedItems::RemoveGroupItem()
{
    // RENT cannot leave the group list once it is there.
    Move(lstChargedByGroup, lstRateItems, QStringLiteral("RENT"));
}

// Works on the dataset in memory only; storing it is left to the caller.
void TfrmKTNGroupedItems::SaveItems()
{
    TDataSet* groupItems = m_groupItems->GetDataset();
    groupItems->First();
    // Empties the whole dataset, which must therefore hold this card's rows and no others. Delete
    // moves on to a remaining row, so the loop needs no Next.
    while (!groupItems->IsEmpty())
        groupItems->Delete();
    // With two rate items and three group items this appends five rows, the first two ungrouped
    // and the last three grouped.
    for (auto [list, grouped] : {std::pair{lstRateItems, false}, std::pair{lstChargedByGroup, true}})
        for (int i = 0; i < list->count(); ++i) {
            m_groupItems->Append();
            m_groupItems->SetTariffRateCardPkey(m_rateCardKey);
            m_groupItems->SetDescItemID(list->item(i)->data(Qt::UserRole).toString());
            m_groupItems->SetGrouped(grouped);
            m_groupItems->Post();
        }
    SetModalResult(mrOk);
}
