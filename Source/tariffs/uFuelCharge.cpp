/*
 * Works out a fuel charge from any two of litres, price per litre and total, and keeps net, VAT
 * and gross in step. Each setter stores its inputs, then one of the two Calculate methods derives
 * the other totals through the VAT calculator. RateIsNet decides whether the price per litre
 * relates to the net or the gross total. The VAT rate is looked up once, in the constructor, so
 * later setters all use the same one.
 */
#include "Source/tariffs/uFuelCharge.h"

#include "Common/uBookingConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Pricing/uMoneyRounding.h"
#include "Source/billing/uVatCalculator.h"
#include "Source/billing/uVatRate.h"
#include "Source/tariffs/uDescItems.h"

#include <algorithm>

TFuelCharge::TFuelCharge(bool AChargeVat, TDateTime ADate)
    : m_chargeVat(AChargeVat), m_calculator(std::make_unique<TVatCalculator>())
{
    TQuorvelConfigManager* config = QuorvelConfigManager();
    // Without a configuration manager the price is treated as gross.
    RateIsNet = config && config->BookingConfigGroup()->GetBookingFuelRateIsNet();
    if (AChargeVat) {
        // A future date is cut back to now, so the rate in force today is used.
        const TDateTime when = std::min(ADate.Value(), Now().Value());
        TVatRateManager::GetInstance()->GetVatRateAndPeriod(
            m_vatRate, m_vatPeriodId, QString(),
            TDescItemManager::GetInstance()->GetDescItemTaxCode(QStringLiteral("FUEL")), when);
    }
}

TFuelCharge::~TFuelCharge() = default;

void TFuelCharge::CalculateFromGross()
{
    // The calculator is reused, so items of an earlier calculation must be cleared or they would
    // add to the totals.
    m_calculator->Clear();
    m_calculator->AddGrossItem(QStringLiteral("FUEL"), m_vatRate, m_gross);
    m_vat = m_calculator->GetTotalVat();
    m_net = m_calculator->GetTotalNet();
}

void TFuelCharge::CalculateFromNet()
{
    m_calculator->Clear();
    // The whole net total goes in as a single item of quantity 1.
    m_calculator->AddNetItem(QStringLiteral("FUEL"), m_vatRate, 1, m_net);
    m_vat = m_calculator->GetTotalVat();
    m_gross = m_calculator->GetTotalGross();
}

// The per-litre amount (or the litres at a price) to four places, halves to even, on the
// exact quotient.
Currency TFuelCharge::PerUnit(Currency ADivisor) const
{
    // Reads m_net or m_gross, so a Calculate method must have run first. The divisor must not be
    // zero; the callers check that.
    return (RateIsNet ? m_net : m_gross) / ADivisor;
}

void TFuelCharge::SetGrossTotal(Currency ALitres, Currency AGross)
{
    m_gross = AGross;
    m_litres = ALitres;
    CalculateFromGross();
    // Zero litres give a price of 0 while the totals are kept.
    m_price = ALitres != Currency(0) ? PerUnit(ALitres) : Currency(0);
}

void TFuelCharge::SetNetTotal(Currency ALitres, Currency ANet)
{
    m_net = ANet;
    m_litres = ALitres;
    CalculateFromNet();
    m_price = ALitres != Currency(0) ? PerUnit(ALitres) : Currency(0);
}

// The total is rounded to pennies, and APrice is kept as given rather than recomputed from it: 40
// litres at 1.25 make 50.00, net or gross as RateIsNet says.
void TFuelCharge::SetPricePerLitre(Currency ALitres, Currency APrice)
{
    m_litres = ALitres;
    m_price = APrice;
    const Currency total = ProductToPennies(ALitres, APrice);
    if (RateIsNet) {
        m_net = total;
        CalculateFromNet();
    } else {
        m_gross = total;
        CalculateFromGross();
    }
}

void TFuelCharge::SetGrossTotalAndPrice(Currency APrice, Currency AGross)
{
    m_gross = AGross;
    m_price = APrice;
    CalculateFromGross();
    // The same division solved for litres: a gross of 50.00 at 1.25 gives 40 when the price is
    // gross. When it is net, the net total just calculated is divided instead.
    m_litres = APrice != Currency(0) ? PerUnit(APrice) : Currency(0);
}

void TFuelCharge::SetNetTotalAndPrice(Currency APrice, Currency ANet)
{
    m_net = ANet;
    m_price = APrice;
    CalculateFromNet();
    // With a gross price, the litres come from the gross total that CalculateFromNet has just
    // produced, not from ANet.
    m_litres = APrice != Currency(0) ? PerUnit(APrice) : Currency(0);
}
