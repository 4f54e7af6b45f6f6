#pragma once

#include "Pricing/uQuorvelDayCalculator.h"

class TGraceDayConfiguration;

// The client's grace-day rules: the configurations assigned to a client ("CLIENT"), read
// through the business objects, each turned into the day calculator's rule.
class TGraceDayConfigurationRuleSource : public IGraceDayRuleSource
{
public:
    std::vector<std::unique_ptr<TGraceDayRule>> CreateRulesForClient(const QString& AClientID) override;

    // The rule of the configuration's current record; nullptr for an unknown type or a
    // special date that no longer exists.
    static std::unique_ptr<TGraceDayRule> CreateRuleForConfiguration(TGraceDayConfiguration& AConfiguration);
};
