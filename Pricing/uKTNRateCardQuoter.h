#pragma once

#include "Pricing/uKTNTariffPeriodRules.h"

#include <QString>
#include <QStringList>

#include <vector>

// A rate card's item as a quote reads it.
struct TKTNQuoteItem
{
    QString ItemKey;
    QString DescItemRef;
    QString AcrissGroup; // empty: priced for all groups
    bool FiveDayWeek = false;
};

// A price of an item: a daily band when SpecificKey is empty, else the price of that period.
struct TKTNQuotePrice
{
    QString ItemKey;
    QString SpecificKey;
    int StartPeriod = 0;
    Currency AmountPerUnit;
    bool AmountFixed = false;
};

struct TKTNQuoteLine
{
    QString ItemRef;
    QString Rate;
    Currency UnitCost;
    int Units = 0;
    Currency TotalCost; // units x unit cost, exact
    QString Description;
};

// Prices a rate card for a hire and an ACRISS group: the items of the group and those for
// all groups ("MLS" never), each at its specific-period price when the hire falls in one of
// the card's periods and the item has a price for it, otherwise at its daily band. The grace
// shortens the day count only.
class TKTNRateCardQuoter
{
public:
    struct TResult
    {
        int Days = 0;
        int PeriodIndex = -1; // into the periods given, -1 for none
        std::vector<TKTNQuoteLine> Lines;
    };

    static TResult Quote(const std::vector<TKTNQuoteItem>& AItems, const std::vector<TKTNQuotePrice>& APrices,
                         const std::vector<TKTNSpecificPeriodShape>& APeriods, const QStringList& ACardPeriodKeys,
                         const QString& AAcrissGroup, TDateTime AStart, TDateTime AEnd, int AGraceMinutes = 0);
};
