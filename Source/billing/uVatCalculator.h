#pragma once

#include "vcl/Currency.h"
#include "vcl/Exceptions.h"

#include <QString>

#include <limits>
#include <memory>
#include <vector>

VCL_DECLARE_EXCEPTION(EVatCalculatorException, Exception)

class TVatCalculator;

// One rate group: the items of one VAT percent. Percent -1 holds items whose VAT is fixed
// by the user.
class TVatCalculatorRate
{
public:
    TVatCalculatorRate(TVatCalculator* ACalculator, Currency APercent);

    TVatCalculator* GetCalculator() const { return m_calculator; }
    Currency GetPercent() const { return m_percent; }
    // EVatCalculatorException outside 0..100 (other than -1) and for a missing percent.
    void SetPercent(Currency AValue);
    // The sum of the group's rounded item nets.
    Currency GetNetTotal() const;
    // VAT on the group's net, not rounded; for the -1 group the sum of the fixed amounts.
    Currency GetVat() const;

private:
    TVatCalculator* m_calculator = nullptr;
    Currency m_percent;
};

// One charge, given as a net price per unit with a quantity or as a gross amount.
class TVatItem
{
public:
    explicit TVatItem(TVatCalculator* ACalculator);

    TVatCalculator* GetCalculator() const { return m_calculator; }
    TVatCalculatorRate* GetRate() const { return m_rate; }

    Currency GetQuantity() const { return m_quantity; }
    // EVatCalculatorException "ItemQty cannot be a negative value".
    void SetQuantity(Currency AValue);
    Currency GetNetPerItem() const { return m_netPerItem; }
    Currency GetGrossAmount() const { return m_grossAmount; }
    bool IsGross() const { return m_isGross; }
    bool IsAdjustItem() const { return m_isAdjustItem; }
    const QString& GetItemRef() const { return m_itemRef; }
    void SetItemRef(const QString& AValue) { m_itemRef = AValue; }

    // The percent of the item's rate group.
    Currency GetRatePercent() const;
    // Moves the item to the group of the percent; any percent but -1 is remembered.
    void SetRatePercent(Currency APercent);

    bool GetVatOverridden() const { return m_vatOverridden; }
    Currency GetOverrideVat() const { return m_overrideVat; }
    void SetOverrideVat(Currency AValue) { m_overrideVat = AValue; }
    // Write OverrideVat first; refused on a gross item.
    void SetVatOverride(bool AOn);

    Currency GetNet(bool ARounded) const;
    Currency GetVat(bool AIncludeAdjust, bool ARounded) const;
    Currency GetGross(bool AIncludeAdjust, bool ARounded) const;
    Currency GetNetTotal() const { return GetNet(true); }
    Currency GetVatTotal() const { return GetVat(true, true); }
    Currency GetGrossTotal() const { return GetGross(true, true); }

private:
    friend class TVatCalculator;

    TVatCalculator* m_calculator = nullptr;
    TVatCalculatorRate* m_rate = nullptr;
    Currency m_quantity = Currency(1);
    Currency m_netPerItem;
    Currency m_ratePercent;
    Currency m_grossAmount;
    bool m_isGross = false;
    bool m_vatOverridden = false;
    Currency m_overrideVat;
    QString m_itemRef;
    bool m_isAdjustItem = false;
};

// Net, VAT and gross totals of a set of charges, grouped by VAT percent and rounded to
// money, with the rounding difference carried by one item so the item VAT adds up. Amounts,
// percents and quantities are exact to four places; money rounds by the shared rules.
class TVatCalculator
{
public:
    TVatCalculator() = default;
    TVatCalculator(const TVatCalculator&) = delete;
    TVatCalculator& operator=(const TVatCalculator&) = delete;

    // A rate that is not known; refused like a percent out of range.
    static constexpr Currency MissingPercent = Currency::FromRaw(std::numeric_limits<qint64>::min());
    // Raises the calculator's refusal of a percent outside 0..100 (other than -1), a missing
    // one included, for callers that price without a calculator.
    static void CheckPercent(Currency APercent);

    // Percent -1 means DefaultRatePercent. Both return the new item's index.
    int AddGrossItem(const QString& AItemRef, Currency APercent, Currency AGross);
    int AddNetItem(const QString& AItemRef, Currency APercent, Currency AQuantity, Currency ANetPerItem);
    void Clear();

    TVatItem* GetItem(int AIndex) const { return m_items.at(size_t(AIndex)).get(); }
    int GetItemCount() const { return int(m_items.size()); }
    int GetRateCount() const { return int(m_rates.size()); }
    TVatCalculatorRate* GetRate(int AIndex) const { return m_rates.at(size_t(AIndex)).get(); }

    Currency DefaultRatePercent = Currency::FromRaw(175000); // 17.5
    bool UseFixedGrossTotal = false;
    bool DeriveFromGross = true;
    int Decimals = 2;

    bool GetHasAdjustItem() const { return m_hasAdjustItem; }
    TVatItem* GetAdjustGrossItem() const { return m_adjustGrossItem; }
    Currency GetFixedGrossTotal() const { return m_fixedGrossTotal; }
    // Stores the value rounded to money.
    void SetFixedGrossTotal(Currency AValue) { m_fixedGrossTotal = RoundValue(AValue); }

    Currency GetTotalNet() const;
    Currency GetTotalVat() const;
    Currency GetTotalGross() const;
    Currency GetRoundingDifference() const;
    Currency GetSumOfItemVat() const;
    bool IsAllGross() const;
    // To four decimals (halves to even), then to Decimals, halves away from zero.
    Currency RoundValue(Currency AValue) const;

private:
    friend class TVatItem;
    friend class TVatCalculatorRate;

    // The group of the percent, created and appended when absent.
    TVatCalculatorRate* RateForPercent(Currency APercent);
    void ReassignAdjustItem(TVatItem* AItem);
    Currency GetGrossFromItems() const;
    int Append(std::unique_ptr<TVatItem> AItem);

    std::vector<std::unique_ptr<TVatItem>> m_items;
    std::vector<std::unique_ptr<TVatCalculatorRate>> m_rates;
    bool m_hasAdjustItem = false;
    TVatItem* m_adjustGrossItem = nullptr;
    Currency m_fixedGrossTotal;
    // Breaks the cycle when the adjust item's own gross feeds the totals it adjusts to.
    mutable bool m_inRoundingDifference = false;
};
