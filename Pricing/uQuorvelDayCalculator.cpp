/*
 * Counts the days of a hire in a calculator local to the call, then applies the client's grace-day
 * rules to it before reading the result.
 */
#include "Pricing/uQuorvelDayCalculator.h"

IGraceDayRuleSource::~IGraceDayRuleSource() = default;

int TQuorvelDayCalculator::CalculateChargeableDays(int AGraceMinutes, const QString& AClientID, TDateTime AStartDate,
                                                   TDateTime AEndDate)
{
    TDayCalculator calculator;
    calculator.Calculate(AGraceMinutes, AStartDate, AEndDate);
    if (!AClientID.isEmpty()) {
        // A missing source would count a client's free days as charged.
        if (!m_source)
            throw EQuorvelDayCalculator(QStringLiteral("No grace day rules for client %1").arg(AClientID));
        // The returned vector owns the rules and lives until the loop ends.
        for (const std::unique_ptr<TGraceDayRule>& rule : m_source->CreateRulesForClient(AClientID))
            calculator.ApplyRule(*rule);
    }
    return calculator.ChargeableDayCount();
}
