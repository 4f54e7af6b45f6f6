#pragma once

#include "Common/uQuorvelBusinessObject.h"

#include <memory>

class TDescItem;
class TkbmMemTable;
class TTariff;

// Rows of TARCELL: the priced cells of a tariff (one item in one period), and the price
// grid that shows them as a matrix of items by periods.
class TTariffItem : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TTariffItem(TTariff* ATariff = nullptr);
    ~TTariffItem() override;

    QString GetKeyFieldName() override { return QStringLiteral("Tarcell_ID"); }

    // Drops the price grid. ETariffTemplate "Unable to load Tariff Item: %s".
    void LoadTariffItemByTariffID(const QString& AID, bool AOpen);

    // Built on first use and again when the tariff's key is not the one it was built for.
    TkbmMemTable* GetPriceGrid();
    void BuildPriceGrid();
    // Replaces the tariff's cells with the grid's non-empty values (sent with the next save).
    void ApplyPriceGrid();
    QString GetItemDescription(const QString& AItemRef);

    bool HasDescItem() const { return bool(m_descItem); }
    TDescItem* GetDescItem();

    QString GetItemRef() { return GetFieldAsString(QStringLiteral("Item_Ref")); }
    void SetItemRef(const QString& AValue) { SetFieldAsString(QStringLiteral("Item_Ref"), AValue); }
    QString GetPeriodRecID() { return GetFieldAsString(QStringLiteral("Period_Rec_ID")); }
    void SetPeriodRecID(const QString& AValue) { SetFieldAsString(QStringLiteral("Period_Rec_ID"), AValue); }
    QString GetDOW() { return GetFieldAsString(QStringLiteral("DOW")); }
    void SetDOW(const QString& AValue) { SetFieldAsString(QStringLiteral("DOW"), AValue); }
    QString GetPrice1() { return GetFieldAsString(QStringLiteral("Price1")); }
    void SetPrice1(const QString& AValue) { SetFieldAsString(QStringLiteral("Price1"), AValue); }

protected:
    void DoAfterAppend() override;

private:
    TTariff* m_tariff;
    std::unique_ptr<TkbmMemTable> m_priceGrid;
    std::unique_ptr<TDescItem> m_descItem;
    QString m_gridKey;
};
