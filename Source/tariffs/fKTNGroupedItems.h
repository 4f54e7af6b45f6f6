#pragma once

#include "Common/qmExceptions.h"
#include "Source/security/UfrmBaseFormClass.h"

class QListWidget;
class QPushButton;
class TDescItem;
class TKTNTariffGroupItems;

VCL_DECLARE_EXCEPTION(EfrmKTNGroupedItems, Exception)

// "Rate Card Items": which chargeable items a rate card prices, for all groups ("Rate Items")
// or per ACRISS group ("Charged By Group"). The objects are the caller's.
class TfrmKTNGroupedItems : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    TfrmKTNGroupedItems(const QString& ARateCardKey, TKTNTariffGroupItems* AGroupItems, TDescItem* ADescItems,
                        QWidget* AOwner = nullptr);

    // EfrmKTNGroupedItems "KTNTariffGroupItems not initialised" / "DescItem not initialised"
    // without the objects or their open datasets. The modal result.
    static int ShowGroupedItems(const QString& ARateCardKey, TKTNTariffGroupItems* AGroupItems, TDescItem* ADescItems);

    // The focused row of one list to another; a refused move does nothing.
    void AddRateItem();
    void RemoveRateItem();
    void AddGroupItem();
    void RemoveGroupItem();
    // Replaces the card's group items by the two lists and closes with OK.
    void SaveItems();

    QListWidget* lstQuorvelItems = nullptr;
    QListWidget* lstRateItems = nullptr;
    QListWidget* lstChargedByGroup = nullptr;
    QPushButton* btnAddRateItem = nullptr;
    QPushButton* btnRemoveRateItem = nullptr;
    QPushButton* btnAddGroupItem = nullptr;
    QPushButton* btnRemoveGroupItem = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void Fill();
    static void Move(QListWidget* AFrom, QListWidget* ATo, const QString& ARefused);

    QString m_rateCardKey;
    TKTNTariffGroupItems* m_groupItems;
    TDescItem* m_descItems;
};
