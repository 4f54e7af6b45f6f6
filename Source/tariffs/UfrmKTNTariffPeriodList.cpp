/*
 * Chooses which specific periods belong to a rate card by moving them between two sorted lists.
 * The constructor puts each period in one list or the other and stores its key in the list item;
 * the arrow buttons then move only items. The dataset changes only in SavePeriods, which replaces
 * the assigned rows with the contents of the right list, so Cancel leaves them untouched.
 * ShowSpecificPeriods checks both datasets before the constructor reads them.
 */
#include "Source/tariffs/UfrmKTNTariffPeriodList.h"

#include "Source/tariffs/uKTNTariff.h"
#include "memtable/DataSet.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Moves the cursors of both borrowed datasets. Only the rate card's periods are kept for saving;
// the full list is read here and not needed again.
TfrmKTNTariffSpecificPeriods::TfrmKTNTariffSpecificPeriods(const QString& ARateCardKey,
                                                           TKTNTariffSpecificPeriods* ARateCardPeriods,
                                                           TKTNSpecificPeriods* AAllPeriods, QWidget* AOwner)
    : TfrmBaseFormClass(AOwner), m_rateCardKey(ARateCardKey), m_rateCardPeriods(ARateCardPeriods)
{
    setObjectName(QStringLiteral("frmKTNTariffSpecificPeriods"));
    SetCaption(QStringLiteral("Rate Card Specific Periods"));
    lstAvailable = new QListWidget(this);
    lstAvailable->setObjectName(QStringLiteral("lstAvailable"));
    lstRateCardPeriods = new QListWidget(this);
    lstRateCardPeriods->setObjectName(QStringLiteral("lstRateCardPeriods"));
    // Sorted lists place each moved item by its title, so a row number says nothing about which
    // period it is.
    for (QListWidget* list : {lstAvailable, lstRateCardPeriods})
        list->setSortingEnabled(true);
    auto button = [this](const char* AName, const QString& ACaption) {
        auto* b = new QPushButton(ACaption, this);
        b->setObjectName(QString::fromLatin1(AName));
        return b;
    };
    btnAdd = button("btnAdd", QStringLiteral(">"));
    btnRemove = button("btnRemove", QStringLiteral("<"));
    btnSave = button("btnSave", QStringLiteral("&Save"));
    btnCancel = button("btnCancel", QStringLiteral("&Cancel"));
    connect(btnAdd, &QPushButton::clicked, this, &TfrmKTNTariffSpecificPeriods::AddPeriod);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmKTNTariffSpecificPeriods::RemovePeriod);
    connect(btnSave, &QPushButton::clicked, this, &TfrmKTNTariffSpecificPeriods::SavePeriods);
    SetModalResultOnClick(btnCancel, mrCancel);

    TDataSet* assigned = ARateCardPeriods->GetDataset();
    TDataSet* all = AAllPeriods->GetDataset();
    for (all->First(); !all->Eof(); all->Next()) {
        const QString key = AAllPeriods->GetPkey();
        // The search only decides the side: a key found among the assigned rows goes right, any
        // other goes left.
        QListWidget* target =
            assigned->Locate(QStringLiteral("TARIFF_ITEM_SPECIFIC_PKEY"), key) ? lstRateCardPeriods : lstAvailable;
        // Giving the list as parent also adds the item to it. The key travels with the item, so
        // two periods with the same title stay distinct.
        auto* row = new QListWidgetItem(AAllPeriods->GetTitle(), target);
        row->setData(Qt::UserRole, key);
    }

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Available Specific Periods"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Rate Card Specific Periods"), this), 0, 2);
    lists->addWidget(lstAvailable, 1, 0);
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(btnAdd);
    moves->addWidget(btnRemove);
    moves->addStretch(1);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(lstRateCardPeriods, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
}

int TfrmKTNTariffSpecificPeriods::ShowSpecificPeriods(const QString& ARateCardKey,
                                                      TKTNTariffSpecificPeriods* ARateCardPeriods,
                                                      TKTNSpecificPeriods* AAllPeriods)
{
    // Tested from the outside in, so a null object or dataset is caught before Active is called on
    // it.
    if (!ARateCardPeriods || !ARateCardPeriods->GetDataset() || !ARateCardPeriods->GetDataset()->Active())
        throw EfrmKTNTariffSpecificPeriods(QStringLiteral("KTNTariffSpecificPeriods not initialised"));
    if (!AAllPeriods || !AAllPeriods->GetDataset() || !AAllPeriods->GetDataset()->Active())
        throw EfrmKTNTariffSpecificPeriods(QStringLiteral("KTNSpecificPeriods not initialised"));
    // The form lives on the stack, so it is gone when this returns; the caller gets only mrOk
    // after a save or mrCancel.
    TfrmKTNTariffSpecificPeriods form(ARateCardKey, ARateCardPeriods, AAllPeriods);
    return form.ShowModal();
}

void TfrmKTNTariffSpecificPeriods::AddPeriod()
{
    // With no current item nothing happens. takeItem hands the item over and addItem gives it to
    // the other list, so the same object moves with its key and is neither copied nor lost.
    if (QListWidgetItem* row = lstAvailable->currentItem())
        lstRateCardPeriods->addItem(lstAvailable->takeItem(lstAvailable->row(row)));
}

void TfrmKTNTariffSpecificPeriods::RemovePeriod()
{
    if (QListWidgetItem* row = lstRateCardPeriods->currentItem())
        lstAvailable->addItem(lstRateCardPeriods->takeItem(lstRateCardPeriods->row(row)));
}

void TfrmKTNTariffSpecificPeriods::SavePeriods()
{
    TDataSet* assigned = m_rateCardPeriods->GetDataset();
    assigned->First();
    // Removes every row the dataset holds, so it must contain only this rate card's periods. Each
    // Delete leaves fewer rows, and an empty dataset skips the loop.
    while (!assigned->IsEmpty())
        assigned->Delete();
    // One new row for each item on the right; an empty list leaves the rate card without periods.
    // Each row is posted before the next is appended.
    for (int i = 0; i < lstRateCardPeriods->count(); ++i) {
        m_rateCardPeriods->Append();
        m_rateCardPeriods->SetTariffRateCardPkey(m_rateCardKey);
        m_rateCardPeriods->SetTariffItemSpecificPkey(lstRateCardPeriods->item(i)->data(Qt::UserRole).toString());
        m_rateCardPeriods->Post();
    }
    // Tells the caller that the rows were replaced. Here they are only posted to the dataset.
    SetModalResult(mrOk);
}
