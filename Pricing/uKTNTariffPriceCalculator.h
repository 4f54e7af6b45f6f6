#pragma once

#include "vcl/Classes.h"
#include "vcl/Currency.h"
#include "vcl/Exceptions.h"

#include <QString>

VCL_DECLARE_EXCEPTION(EKTNTariffPriceCalculator, Exception)

// The units a broker-network price charges for a number of days, and the price itself.
class TKTNTariffPriceCalculator : public TComponent
{
    Q_OBJECT
public:
    explicit TKTNTariffPriceCalculator(TComponent* AOwner = nullptr) : TComponent(AOwner) {}

    static TKTNTariffPriceCalculator* GetInstance();

    // A fixed price is one unit; otherwise at most ADaysInWeek of every 7 days are charged.
    // EKTNTariffPriceCalculator "Days in week must be between 0 and 7" outside 0..7.
    static int CalculateUnits(int ADays, bool AFixed, int ADaysInWeek);
    // Units x amount, exact (four places): the total of a line before it is rounded.
    static Currency CalculatePrice(int ADays, bool AFixed, int ADaysInWeek, Currency AAmountPerUnit);
    static Currency CalculatePriceFromAmount(int ADays, const QString& AAmount, int ADaysInWeek);
};
