/*
 * Turns a day count into charged units and multiplies them by the amount per unit; a price given
 * as text is first split into its fixed flag and value and then takes the same route.
 */
#include "Pricing/uKTNTariffPriceCalculator.h"

#include "Pricing/uKTNTariffPriceAmountInterpreter.h"

#include <algorithm>

TKTNTariffPriceCalculator* TKTNTariffPriceCalculator::GetInstance()
{
    static TKTNTariffPriceCalculator instance;
    return &instance;
}

int TKTNTariffPriceCalculator::CalculateUnits(int ADays, bool AFixed, int ADaysInWeek)
{
    // Checked before the fixed case, so a bad week length raises even where it would not affect
    // the units.
    if (ADaysInWeek > 7 || ADaysInWeek < 0)
        throw EKTNTariffPriceCalculator(QStringLiteral("Days in week must be between 0 and 7"));
    if (AFixed)
        return 1;
    // Ten days at 5 days a week are 5 + min(3, 5) = 8 units; thirteen are 5 + min(6, 5) = 10.
    return (ADays / 7) * ADaysInWeek + std::min(ADays % 7, ADaysInWeek);
}

Currency TKTNTariffPriceCalculator::CalculatePrice(int ADays, bool AFixed, int ADaysInWeek, Currency AAmountPerUnit)
{
    return Currency(CalculateUnits(ADays, AFixed, ADaysInWeek)) * AAmountPerUnit;
}

Currency TKTNTariffPriceCalculator::CalculatePriceFromAmount(int ADays, const QString& AAmount, int ADaysInWeek)
{
    return CalculatePrice(ADays, TKTNTariffPriceAmountInterpreter::IsFixed(AAmount), ADaysInWeek,
                          TKTNTariffPriceAmountInterpreter::GetValue(AAmount));
}
