/*
 * Works out net, VAT and gross for a list of charges. Adding an item links it to the rate group of
 * its percent, and the groups and totals are summed afresh from the items on each call, so nothing
 * needs refreshing after a change. The calculator owns items and groups, which point back to it
 * and to each other with raw pointers. Rounded item VAT can differ from the total VAT, and one
 * adjust item carries that difference.
 */
#include "uVatCalculator.h"

#include "Common/qmUtils.h"
#include "Pricing/uMoneyRounding.h"

#include <QScopeGuard>

#include <functional>

// --- TVatCalculatorRate ---

TVatCalculatorRate::TVatCalculatorRate(TVatCalculator* ACalculator, Currency APercent) : m_calculator(ACalculator)
{
    if (!ACalculator)
        throw EVatCalculatorException(QStringLiteral("A valid VatCalculator is required when creating VatRate's"));
    SetPercent(APercent);
}

void TVatCalculatorRate::SetPercent(Currency AValue)
{
    // The check runs before the assignment, so a refused percent leaves the old one in place.
    TVatCalculator::CheckPercent(AValue);
    m_percent = AValue;
}

Currency TVatCalculatorRate::GetNetTotal() const
{
    Currency total;
    for (const auto& item : m_calculator->m_items)
        if (item->GetRate() == this)
            total += item->GetNet(true);
    return total;
}

Currency TVatCalculatorRate::GetVat() const
{
    // VAT is taken once on the group's net, not per item. Three nets of 0.33 at 17.5 give 0.99 and
    // VAT of 0.17 after rounding, while the items round to 0.06 each, 0.18 in all; the adjust item
    // takes the -0.01.
    if (m_percent != -1)
        return PercentOf(GetNetTotal(), m_percent);
    Currency total;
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

void TVatItem::SetQuantity(Currency AValue)
{
    if (AValue < 0)
        throw EVatCalculatorException(QStringLiteral("ItemQty cannot be a negative value"));
    m_quantity = AValue;
}

Currency TVatItem::GetRatePercent() const
{
    return m_rate ? m_rate->GetPercent() : m_ratePercent;
}

void TVatItem::SetRatePercent(Currency APercent)
{
    // The group is found first, so a refused percent throws before the item changes.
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
    if (AOn) {
        // Moving to group -1 leaves m_ratePercent alone, so switching the override off can return
        // the item to its former percent, such as 17.5.
        SetRatePercent(-1);
        // This must follow setting m_vatOverridden, because the search for a new adjust item
        // prefers items without an override.
        if (m_isAdjustItem)
            m_calculator->ReassignAdjustItem(this);
    } else
        SetRatePercent(m_ratePercent);
}

Currency TVatItem::GetNet(bool ARounded) const
{
    // A gross item gets its net from its VAT and a net item its VAT from its net, so the two
    // methods do not call each other in a circle. The rounding difference is left out here: it
    // changes an item's VAT, not its net.
    const Currency net = m_isGross ? m_grossAmount * m_quantity - GetVat(false, ARounded) : m_netPerItem * m_quantity;
    return ARounded ? m_calculator->RoundValue(net) : net;
}

Currency TVatItem::GetVat(bool AIncludeAdjust, bool ARounded) const
{
    const Currency p = GetRatePercent();
    Currency v;
    // The override is tested first because such an item's percent reads -1, which is a group
    // marker and not a rate to calculate with.
    if (m_vatOverridden)
        v = m_overrideVat;
    else if (m_isGross)
        v = PercentInGross(m_grossAmount * m_quantity, p);
    else
        v = PercentOf(GetNet(ARounded), p);
    if (AIncludeAdjust && m_isAdjustItem)
        v += m_calculator->GetRoundingDifference();
    return ARounded ? m_calculator->RoundValue(v) : v;
}

Currency TVatItem::GetGross(bool AIncludeAdjust, bool ARounded) const
{
    // A gross item normally returns the amount as entered. Once it carries the rounding
    // difference, its gross has to be rebuilt from net and adjusted VAT.
    if (!m_isGross || (AIncludeAdjust && m_isAdjustItem))
        return GetNet(ARounded) + GetVat(true, ARounded);
    return m_grossAmount * m_quantity;
}

// --- TVatCalculator ---

void TVatCalculator::CheckPercent(Currency APercent)
{
    // -1 is the group of typed VAT amounts; a missing rate fails the range test too.
    if (APercent != -1 && !(APercent >= 0 && APercent <= 100))
        throw EVatCalculatorException(QStringLiteral("VatRatePercent must be between 0% and 100%"));
}

Currency TVatCalculator::RoundValue(Currency AValue) const
{
    return Decimals == 2 ? RoundToPennies(AValue) : RoundCurrency(AValue, -Decimals);
}

TVatCalculatorRate* TVatCalculator::RateForPercent(Currency APercent)
{
    // Percents match exactly. Groups are held by unique_ptr, so the pointers kept in items stay
    // valid when the vector grows; a group left without items stays in the list and adds 0.
    for (const auto& rate : m_rates)
        if (rate->GetPercent() == APercent)
            return rate.get();
    try {
        m_rates.push_back(std::make_unique<TVatCalculatorRate>(this, APercent));
    } catch (const Exception& e) {
        throw EVatCalculatorException(QStringLiteral("Unable to create VatRate: ") + e.Message());
    }
    return m_rates.back().get();
}

int TVatCalculator::Append(std::unique_ptr<TVatItem> AItem)
{
    m_items.push_back(std::move(AItem));
    return int(m_items.size()) - 1;
}

int TVatCalculator::AddGrossItem(const QString& AItemRef, Currency APercent, Currency AGross)
{
    // Left at -1, the item would land in the group of typed VAT amounts.
    if (APercent == -1)
        APercent = DefaultRatePercent;
    std::unique_ptr<TVatItem> item;
    try {
        item = std::make_unique<TVatItem>(this);
        item->m_grossAmount = AGross;
        item->m_isGross = true;
        item->SetRatePercent(APercent);
        item->m_itemRef = AItemRef;
    } catch (const Exception& e) {
        throw EVatCalculatorException(QStringLiteral("Unable to create VatItem: ") + e.Message());
    }
    // The first item with a positive percent and an amount takes the rounding difference. A gross
    // holder is also remembered in m_adjustGrossItem, so that a later net item can relieve it and
    // the entered gross stays as typed.
    const bool takesRole = !m_hasAdjustItem && APercent > 0 && AGross != 0;
    if (takesRole) {
        item->m_isAdjustItem = true;
        m_hasAdjustItem = true;
    }
    TVatItem* added = item.get();
    const int index = Append(std::move(item));
    if (takesRole)
        m_adjustGrossItem = added;
    return index;
}

int TVatCalculator::AddNetItem(const QString& AItemRef, Currency APercent, Currency AQuantity, Currency ANetPerItem)
{
    if (APercent == -1)
        APercent = DefaultRatePercent;
    std::unique_ptr<TVatItem> item;
    try {
        item = std::make_unique<TVatItem>(this);
        item->m_netPerItem = ANetPerItem;
        item->SetQuantity(AQuantity);
        item->SetRatePercent(APercent);
        item->m_itemRef = AItemRef;
    } catch (const Exception& e) {
        throw EVatCalculatorException(QStringLiteral("Unable to create VatItem: ") + e.Message());
    }
    // A charged net item takes the rounding difference away from a gross one.
    if (APercent != 0 && m_adjustGrossItem) {
        m_adjustGrossItem->m_isAdjustItem = false;
        m_hasAdjustItem = false;
        m_adjustGrossItem = nullptr;
    }
    if (!m_hasAdjustItem && APercent > 0 && AQuantity != 0 && ANetPerItem != 0) {
        item->m_isAdjustItem = true;
        m_hasAdjustItem = true;
    }
    return Append(std::move(item));
}

void TVatCalculator::Clear()
{
    // Pointers obtained from GetItem or GetRate are invalid after this. The settings and the fixed
    // gross total are kept.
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
        const Currency p = i.GetRatePercent();
        return (p > 0 || p == -1) && i.m_quantity != 0 && (i.m_netPerItem != 0 || i.m_grossAmount != 0);
    };
    auto netWithoutOverride = [](const TVatItem& i) { return !i.m_isGross && !i.m_vatOverridden; };
    auto withoutOverride = [](const TVatItem& i) { return !i.m_vatOverridden; };
    auto any = [](const TVatItem&) { return true; };
    const std::function<bool(const TVatItem&)> passes[] = {netWithoutOverride, withoutOverride, any};
    // Each pass accepts more than the one before. If net item A gets an override beside gross B
    // and net C, all at 17.5, C takes the role; without C it is B, and A alone takes it back. With
    // no candidate, nobody holds the role.
    for (const auto& pass : passes)
        for (const auto& item : m_items)
            if (candidate(*item) && pass(*item)) {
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

Currency TVatCalculator::GetTotalNet() const
{
    Currency total;
    for (const auto& item : m_items)
        total += item->GetNet(true);
    return RoundValue(total);
}

Currency TVatCalculator::GetGrossFromItems() const
{
    Currency total;
    for (const auto& item : m_items) {
        const Currency p = item->GetRatePercent();
        if (item->m_isGross || p == 0 || p == -1)
            total += item->GetGross(false, true);
    }
    return RoundValue(total);
}

Currency TVatCalculator::GetTotalVat() const
{
    // A fixed total makes VAT the remainder: net 100.00 with a fixed gross of 117.51 gives 17.51.
    if (UseFixedGrossTotal)
        return RoundValue(m_fixedGrossTotal) - GetTotalNet();
    // Subtracting keeps the entered gross intact. Six gross items of 1.00 at 17.5 have nets of
    // 0.85, so 5.10 and VAT 0.90; VAT on the group's net would be 0.89 and the gross 5.99.
    if (DeriveFromGross && IsAllGross())
        return GetTotalGross() - GetTotalNet();
    Currency total;
    for (const auto& rate : m_rates)
        total += rate->GetVat();
    return RoundValue(total);
}

Currency TVatCalculator::GetTotalGross() const
{
    if (UseFixedGrossTotal)
        return RoundValue(m_fixedGrossTotal);
    // These tests must match those in GetTotalVat. Each method calls the other in one branch, and
    // differing conditions could make them recurse without end.
    if (DeriveFromGross && IsAllGross())
        return GetGrossFromItems();
    return GetTotalNet() + GetTotalVat();
}

Currency TVatCalculator::GetSumOfItemVat() const
{
    Currency total;
    for (const auto& item : m_items)
        total += item->GetVat(false, true);
    return total;
}

Currency TVatCalculator::GetRoundingDifference() const
{
    if (m_inRoundingDifference)
        return Currency(0);
    // A nested call returns 0 while this is set. The scope guard resets it even when a total
    // throws.
    m_inRoundingDifference = true;
    const auto reset = qScopeGuard([this] { m_inRoundingDifference = false; });
    return GetTotalVat() - GetSumOfItemVat();
}
