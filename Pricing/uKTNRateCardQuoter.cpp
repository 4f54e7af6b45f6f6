/*
 * Prices a hire from a rate card, one line for each item that fits the car group. The period and
 * the day count are settled once for the whole hire. Each item then takes its price for that
 * period if it has one, and otherwise a daily rate chosen from its bands.
 */
#include "Pricing/uKTNRateCardQuoter.h"

#include "Pricing/uKTNTariffPriceAmountInterpreter.h"
#include "Pricing/uKTNTariffPriceCalculator.h"

TKTNRateCardQuoter::TResult TKTNRateCardQuoter::Quote(const std::vector<TKTNQuoteItem>& AItems,
                                                      const std::vector<TKTNQuotePrice>& APrices,
                                                      const std::vector<TKTNSpecificPeriodShape>& APeriods,
                                                      const QStringList& ACardPeriodKeys, const QString& AAcrissGroup,
                                                      TDateTime AStart, TDateTime AEnd, int AGraceMinutes)
{
    using TInterpreter = TKTNTariffPriceAmountInterpreter;
    TResult result;
    result.PeriodIndex = TKTNTariffPeriodRules::FindSpecificPeriod(APeriods, &ACardPeriodKeys, AStart, AEnd);
    result.Days = TKTNTariffPeriodRules::CalculateDays(AGraceMinutes, AStart, AEnd);
    const QString periodKey = result.PeriodIndex >= 0 ? APeriods[size_t(result.PeriodIndex)].Key : QString();

    for (const TKTNQuoteItem& item : AItems) {
        // An item without a group applies to every group.
        if (!item.AcrissGroup.isEmpty() && item.AcrissGroup != AAcrissGroup)
            continue;
        if (item.DescItemRef == QLatin1String("MLS"))
            continue;
        TKTNQuoteLine line;
        line.ItemRef = item.DescItemRef;
        const TKTNQuotePrice* periodPrice = nullptr;
        // Daily prices have an empty SpecificKey, so without this test a hire outside any period
        // would take one of them as its period price.
        if (!periodKey.isEmpty())
            for (const TKTNQuotePrice& p : APrices)
                if (p.ItemKey == item.ItemKey && p.SpecificKey == periodKey) {
                    periodPrice = &p;
                    break;
                }
        if (periodPrice) {
            line.Rate = TInterpreter::FormatAmount(periodPrice->AmountFixed, periodPrice->AmountPerUnit);
            // A period price covers the whole hire, so the total equals the unit cost however many
            // days there are.
            line.Units = 1;
            line.Description = TInterpreter::Describe(line.Rate, 1, APeriods[size_t(result.PeriodIndex)].Title);
        } else {
            std::vector<TKTNDailyBand> bands;
            // The band takes the amount per unit before the fixed one, the reverse of FormatAmount
            // above.
            for (const TKTNQuotePrice& p : APrices)
                if (p.ItemKey == item.ItemKey && p.SpecificKey.isEmpty())
                    bands.push_back({p.StartPeriod, p.AmountPerUnit, p.AmountFixed});
            line.Rate = TKTNTariffPeriodRules::GetDailyAmount(bands, result.Days);
            // The units depend on whether the chosen rate is fixed, so the rate has to be found
            // first.
            line.Units = TKTNTariffPriceCalculator::CalculateUnits(result.Days, TInterpreter::IsFixed(line.Rate),
                                                                   item.FiveDayWeek ? 5 : 7);
            line.Description = TInterpreter::Describe(line.Rate, line.Units, QString());
        }
        // The cost is read back from the rate text, which keeps both kinds of price on one path;
        // 45 over 3 units totals 135.
        line.UnitCost = TInterpreter::GetValue(line.Rate);
        line.TotalCost = line.UnitCost * Currency(line.Units);
        result.Lines.push_back(line);
    }
    return result;
}
