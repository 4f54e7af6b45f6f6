#include "uVatCalculator.h"

#include "Common/qmUtils.h"
#include "vcl/Currency.h"

#include <QScopeGuard>

#include <functional>

// --- TVatCalculatorRate ---

TVatCalculatorRate::TVatCalculatorRate(TVatCalculator* ACalculator, double APercent)
    : m_calculator(ACalculator)
{
    if (!ACalculator)
        throw EVatCalculatorException(QStringLiteral("A valid VatCalculator is required when creating VatRate's"));
    SetPercent(APercent);
}

void TVatCalculatorRate::SetPercent(double AValue)
{
    // -1 is the group of typed VAT amounts; a missing rate (NaN) fails the range test too.
    if (AValue != -1 && !(AValue >= 0 && AValue <= 100))
        throw EVatCalculatorException(QStringLiteral("VatRatePercent must be between 0% and 100%"));
    m_percent = AValue;
}

double TVatCalculatorRate::GetNetTotal() const
{
    double total = 0;
    for (const auto& item : m_calculator->m_items)
        if (item->GetRate() == this)
            total += item->GetNet(true);
    return total;
}

double TVatCalculatorRate::GetVat() const
{
    if (m_percent != -1)
        return GetNetTotal() * (m_percent / 100);
    double total = 0;
    for (const auto& item : m_calculator->m_items)
        if (item->GetRate() == this)
            total += item->GetVat(false, true);
    return total;
}

// --- TVatItem ---

TVatItem::TVatItem(TVatCalculator* ACalculator) : m_calculator(ACalculator)
{
    if (!ACalculator)
        throw EVatCalculatorException(QStringLiteral("A valid VatCalculator is required when creating VatItem's"));
}

void TVatItem::SetQuantity(double AValue)
{
    if (AValue < 0)
        throw EVatCalculatorException(QStringLiteral("ItemQty cannot be a negative value"));
    m_quantity = AValue;
}

double TVatItem::GetRatePercent() const
{
    return m_rate ? m_rate->GetPercent() : m_ratePercent;
}

void TVatItem::SetRatePercent(double APercent)
{
    m_rate = m_calculator->RateForPercent(APercent);
    if (APercent != -1)
        m_ratePercent = APercent;
}

void TVatItem::SetVatOverride(bool AOn)
{
    if (AOn == m_vatOverridden)
        return;
    if (AOn && m_isGross)
        throw EVatCalculatorException(QStringLiteral("Cannot override vat amount on a gross amount."));
    m_vatOverridden = AOn;
    if (AOn)
    {
        SetRatePercent(-1);
        if (m_isAdjustItem)
            m_calculator->ReassignAdjustItem(this);
    }
    else
        SetRatePercent(m_ratePercent);
}

double TVatItem::GetNet(bool ARounded) const
{
    const double net = m_isGross ? m_grossAmount * m_quantity - GetVat(false, ARounded) : m_netPerItem * m_quantity;
    return ARounded ? m_calculator->RoundValue(net) : net;
}

double TVatItem::GetVat(bool AIncludeAdjust, bool ARounded) const
{
    const double p = GetRatePercent();
    double v;
    if (m_vatOverridden)
        v = m_overrideVat;
    else if (m_isGross)
        v = PercentOf(RemovePercent(m_grossAmount * m_quantity, p), p);
    else
        v = p / 100 * GetNet(ARounded);
    if (AIncludeAdjust && m_isAdjustItem)
        v += m_calculator->GetRoundingDifference();
    return ARounded ? m_calculator->RoundValue(v) : v;
}

double TVatItem::GetGross(bool AIncludeAdjust, bool ARounded) const
{
    if (!m_isGross || (AIncludeAdjust && m_isAdjustItem))
        return GetNet(ARounded) + GetVat(true, ARounded);
    return m_grossAmount * m_quantity;
}

// --- TVatCalculator ---

namespace {

// Differences of money amounts are taken on the four-decimal values, free of binary noise.
double MoneyDifference(double A, double B)
{
    return (Currency(A) - Currency(B)).ToDouble();
}

}  // namespace

double TVatCalculator::RoundValue(double AValue) const
{
    return RoundCurrency(Currency(AValue), -Decimals).ToDouble();
}

TVatCalculatorRate* TVatCalculator::RateForPercent(double APercent)
{
    for (const auto& rate : m_rates)
        if (rate->GetPercent() == APercent)
            return rate.get();
    try
    {
        m_rates.push_back(std::make_unique<TVatCalculatorRate>(this, APercent));
    }
    catch (const Exception& e)
    {
        throw EVatCalculatorException(QStringLiteral("Unable to create VatRate: ") + e.Message());
    }
    return m_rates.back().get();
}

int TVatCalculator::Append(std::unique_ptr<TVatItem> AItem)
{
    m_items.push_back(std::move(AItem));
    return int(m_items.size()) - 1;
}

int TVatCalculator::AddGrossItem(const QString& AItemRef, double APercent, double AGross)
{
    if (APercent == -1)
        APercent = DefaultRatePercent;
    std::unique_ptr<TVatItem> item;
    try
    {
        item = std::make_unique<TVatItem>(this);
        item->m_grossAmount = AGross;
        item->m_isGross = true;
        item->SetRatePercent(APercent);
        item->m_itemRef = AItemRef;
    }
    catch (const Exception& e)
    {
        throw EVatCalculatorException(QStringLiteral("Unable to create VatItem: ") + e.Message());
    }
    const bool takesRole = !m_hasAdjustItem && APercent > 0 && AGross != 0;
    if (takesRole)
    {
        item->m_isAdjustItem = true;
        m_hasAdjustItem = true;
    }
    TVatItem* added = item.get();
    const int index = Append(std::move(item));
    if (takesRole)
        m_adjustGrossItem = added;
    return index;
}

int TVatCalculator::AddNetItem(const QString& AItemRef, double APercent, double AQuantity, double ANetPerItem)
{
    if (APercent == -1)
        APercent = DefaultRatePercent;
    std::unique_ptr<TVatItem> item;
    try
    {
        item = std::make_unique<TVatItem>(this);
        item->m_netPerItem = ANetPerItem;
        item->SetQuantity(AQuantity);
        item->SetRatePercent(APercent);
        item->m_itemRef = AItemRef;
    }
    catch (const Exception& e)
    {
        throw EVatCalculatorException(QStringLiteral("Unable to create VatItem: ") + e.Message());
    }
    // A charged net item takes the rounding difference away from a gross one.
    if (APercent != 0 && m_adjustGrossItem)
    {
        m_adjustGrossItem->m_isAdjustItem = false;
        m_hasAdjustItem = false;
        m_adjustGrossItem = nullptr;
    }
    if (!m_hasAdjustItem && APercent > 0 && AQuantity != 0 && ANetPerItem != 0)
    {
        item->m_isAdjustItem = true;
        m_hasAdjustItem = true;
    }
    return Append(std::move(item));
}

void TVatCalculator::Clear()
{
    m_items.clear();
    m_rates.clear();
    m_hasAdjustItem = false;
    m_adjustGrossItem = nullptr;
}

void TVatCalculator::ReassignAdjustItem(TVatItem* AItem)
{
    m_hasAdjustItem = false;
    AItem->m_isAdjustItem = false;
    auto candidate = [](const TVatItem& i) {
        const double p = i.GetRatePercent();
        return (p > 0 || p == -1) && i.m_quantity != 0 && (i.m_netPerItem != 0 || i.m_grossAmount != 0);
    };
    auto netWithoutOverride = [](const TVatItem& i) { return !i.m_isGross && !i.m_vatOverridden; };
    auto withoutOverride = [](const TVatItem& i) { return !i.m_vatOverridden; };
    auto any = [](const TVatItem&) { return true; };
    const std::function<bool(const TVatItem&)> passes[] = {netWithoutOverride, withoutOverride, any};
    for (const auto& pass : passes)
        for (const auto& item : m_items)
            if (candidate(*item) && pass(*item))
            {
                item->m_isAdjustItem = true;
                m_hasAdjustItem = true;
                return;
            }
}

bool TVatCalculator::IsAllGross() const
{
    for (const auto& item : m_items)
        if (!item->m_isGross && item->GetRatePercent() != 0 && item->GetNet(true) != 0)
            return false;
    return true;
}

double TVatCalculator::GetTotalNet() const
{
    double total = 0;
    for (const auto& item : m_items)
        total += item->GetNet(true);
    return RoundValue(total);
}

double TVatCalculator::GetGrossFromItems() const
{
    double total = 0;
    for (const auto& item : m_items)
    {
        const double p = item->GetRatePercent();
        if (item->m_isGross || p == 0 || p == -1)
            total += item->GetGross(false, true);
    }
    return RoundValue(total);
}

double TVatCalculator::GetTotalVat() const
{
    if (UseFixedGrossTotal)
        return MoneyDifference(RoundValue(m_fixedGrossTotal), GetTotalNet());
    if (DeriveFromGross && IsAllGross())
        return MoneyDifference(GetTotalGross(), GetTotalNet());
    double total = 0;
    for (const auto& rate : m_rates)
        total += rate->GetVat();
    return RoundValue(total);
}

double TVatCalculator::GetTotalGross() const
{
    if (UseFixedGrossTotal)
        return RoundValue(m_fixedGrossTotal);
    if (DeriveFromGross && IsAllGross())
        return GetGrossFromItems();
    return (Currency(GetTotalNet()) + Currency(GetTotalVat())).ToDouble();
}

double TVatCalculator::GetSumOfItemVat() const
{
    Currency total;
    for (const auto& item : m_items)
        total += Currency(item->GetVat(false, true));
    return total.ToDouble();
}

double TVatCalculator::GetRoundingDifference() const
{
    if (m_inRoundingDifference)
        return 0;
    m_inRoundingDifference = true;
    const auto reset = qScopeGuard([this] { m_inRoundingDifference = false; });
    return MoneyDifference(GetTotalVat(), GetSumOfItemVat());
}
