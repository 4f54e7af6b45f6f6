#pragma once

#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QString>

#include <memory>

class TVatCalculator;

// One fuel charge: litres, price per litre, net, VAT and gross kept consistent through the
// VAT calculator. With BOOKING_FUEL_RATE_IS_NET the price per litre is net, else gross.
class TFuelCharge
{
public:
    // The VAT rate and period of the "FUEL" item's tax code at the earlier of ADate and now;
    // 0 and empty without VAT.
    TFuelCharge(bool AChargeVat, TDateTime ADate);
    ~TFuelCharge();

    // Litres have four places, as a Currency holds them.
    void SetGrossTotal(Currency ALitres, Currency AGross);
    void SetNetTotal(Currency ALitres, Currency ANet);
    void SetPricePerLitre(Currency ALitres, Currency APrice);
    void SetGrossTotalAndPrice(Currency APrice, Currency AGross);
    void SetNetTotalAndPrice(Currency APrice, Currency ANet);
    void CalculateFromGross();
    void CalculateFromNet();

    Currency NetTotal() const { return m_net; }
    Currency GrossTotal() const { return m_gross; }
    Currency VatTotal() const { return m_vat; }
    Currency PricePerLitre() const { return m_price; }
    Currency Litres() const { return m_litres; }
    Currency VatRate() const { return m_vatRate; }
    QString VatPeriodId() const { return m_vatPeriodId; }
    bool ChargeVat() const { return m_chargeVat; }
    // Whether prices per litre are net; read from the booking settings unless a caller sets it.
    bool RateIsNet = false;

private:
    Currency PerUnit(Currency ADivisor) const;

    Currency m_net, m_gross, m_vat, m_price;
    Currency m_litres;
    bool m_chargeVat = true;
    Currency m_vatRate;
    QString m_vatPeriodId;
    std::unique_ptr<TVatCalculator> m_calculator;
};
