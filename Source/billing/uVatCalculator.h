#pragma once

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
    TVatCalculatorRate(TVatCalculator* ACalculator, double APercent);

    TVatCalculator* GetCalculator() const { return m_calculator; }
    double GetPercent() const { return m_percent; }
    // EVatCalculatorException outside 0..100 (other than -1) and for a missing percent.
    void SetPercent(double AValue);
    // The sum of the group's rounded item nets.
    double GetNetTotal() const;
    // VAT on the group's net, not rounded; for the -1 group the sum of the fixed amounts.
    double GetVat() const;

private:
    TVatCalculator* m_calculator = nullptr;
    double m_percent = 0;
};

// One charge, given as a net price per unit with a quantity or as a gross amount.
class TVatItem
{
public:
    explicit TVatItem(TVatCalculator* ACalculator);

    TVatCalculator* GetCalculator() const { return m_calculator; }
    TVatCalculatorRate* GetRate() const { return m_rate; }

    double GetQuantity() const { return m_quantity; }
    // EVatCalculatorException "ItemQty cannot be a negative value".
    void SetQuantity(double AValue);
    double GetNetPerItem() const { return m_netPerItem; }
    double GetGrossAmount() const { return m_grossAmount; }
    bool IsGross() const { return m_isGross; }
    bool IsAdjustItem() const { return m_isAdjustItem; }
    const QString& GetItemRef() const { return m_itemRef; }
    void SetItemRef(const QString& AValue) { m_itemRef = AValue; }

    // The percent of the item's rate group.
    double GetRatePercent() const;
    // Moves the item to the group of the percent; any percent but -1 is remembered.
    void SetRatePercent(double APercent);

    bool GetVatOverridden() const { return m_vatOverridden; }
    double GetOverrideVat() const { return m_overrideVat; }
    void SetOverrideVat(double AValue) { m_overrideVat = AValue; }
    // Write OverrideVat first; refused on a gross item.
    void SetVatOverride(bool AOn);

    double GetNet(bool ARounded) const;
    double GetVat(bool AIncludeAdjust, bool ARounded) const;
    double GetGross(bool AIncludeAdjust, bool ARounded) const;
    double GetNetTotal() const { return GetNet(true); }
    double GetVatTotal() const { return GetVat(true, true); }
    double GetGrossTotal() const { return GetGross(true, true); }

private:
    friend class TVatCalculator;

    TVatCalculator* m_calculator = nullptr;
    TVatCalculatorRate* m_rate = nullptr;
    double m_quantity = 1;
    double m_netPerItem = 0;
    double m_ratePercent = 0;
    double m_grossAmount = 0;
    bool m_isGross = false;
    bool m_vatOverridden = false;
    double m_overrideVat = 0;
    QString m_itemRef;
    bool m_isAdjustItem = false;
};

// Net, VAT and gross totals of a set of charges, grouped by VAT percent and rounded to
// money, with the rounding difference carried by one item so the item VAT adds up.
class TVatCalculator
{
public:
    TVatCalculator() = default;
    TVatCalculator(const TVatCalculator&) = delete;
    TVatCalculator& operator=(const TVatCalculator&) = delete;

    // A rate that is not known; refused like a percent out of range.
    static constexpr double MissingPercent = std::numeric_limits<double>::quiet_NaN();

    // Percent -1 means DefaultRatePercent. Both return the new item's index.
    int AddGrossItem(const QString& AItemRef, double APercent, double AGross);
    int AddNetItem(const QString& AItemRef, double APercent, double AQuantity, double ANetPerItem);
    void Clear();

    TVatItem* GetItem(int AIndex) const { return m_items.at(size_t(AIndex)).get(); }
    int GetItemCount() const { return int(m_items.size()); }
    int GetRateCount() const { return int(m_rates.size()); }
    TVatCalculatorRate* GetRate(int AIndex) const { return m_rates.at(size_t(AIndex)).get(); }

    double DefaultRatePercent = 17.5;
    bool UseFixedGrossTotal = false;
    bool DeriveFromGross = true;
    int Decimals = 2;

    bool GetHasAdjustItem() const { return m_hasAdjustItem; }
    TVatItem* GetAdjustGrossItem() const { return m_adjustGrossItem; }
    double GetFixedGrossTotal() const { return m_fixedGrossTotal; }
    // Stores the value rounded to money.
    void SetFixedGrossTotal(double AValue) { m_fixedGrossTotal = RoundValue(AValue); }

    double GetTotalNet() const;
    double GetTotalVat() const;
    double GetTotalGross() const;
    double GetRoundingDifference() const;
    double GetSumOfItemVat() const;
    bool IsAllGross() const;
    // To four decimals (halves to even), then to Decimals, halves away from zero.
    double RoundValue(double AValue) const;

private:
    friend class TVatItem;
    friend class TVatCalculatorRate;

    // The group of the percent, created and appended when absent.
    TVatCalculatorRate* RateForPercent(double APercent);
    void ReassignAdjustItem(TVatItem* AItem);
    double GetGrossFromItems() const;
    int Append(std::unique_ptr<TVatItem> AItem);

    std::vector<std::unique_ptr<TVatItem>> m_items;
    std::vector<std::unique_ptr<TVatCalculatorRate>> m_rates;
    bool m_hasAdjustItem = false;
    TVatItem* m_adjustGrossItem = nullptr;
    double m_fixedGrossTotal = 0;
    // Breaks the cycle when the adjust item's own gross feeds the totals it adjusts to.
    mutable bool m_inRoundingDifference = false;
};
