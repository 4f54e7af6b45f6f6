#pragma once

#include "Pricing/uDayCalculator.h"
#include "vcl/Exceptions.h"

#include <QString>

#include <memory>
#include <vector>

VCL_DECLARE_EXCEPTION(EQuorvelDayCalculator, Exception)

// Where the grace-day configurations assigned to a client come from, as rules: the client
// reads them through its business objects, the server from its own tables.
class IGraceDayRuleSource
{
public:
    virtual ~IGraceDayRuleSource();
    // One rule per configuration assigned to the related item, in the order they are
    // stored; configurations that make no rule are left out. Load errors pass on.
    virtual std::vector<std::unique_ptr<TGraceDayRule>> CreateRulesForClient(const QString& AClientID) = 0;
};

// The chargeable days of a hire for a client: the plain day count with every grace-day
// configuration assigned to the client applied to it.
class TQuorvelDayCalculator
{
public:
    // Without a source only the plain count (an empty client) can be asked for.
    explicit TQuorvelDayCalculator(IGraceDayRuleSource* ASource = nullptr) : m_source(ASource) {}

    // EQuorvelDayCalculator "No grace day rules for client %s" when a client is given and
    // there is no source to read its configurations from.
    int CalculateChargeableDays(int AGraceMinutes, const QString& AClientID, TDateTime AStartDate, TDateTime AEndDate);

private:
    IGraceDayRuleSource* m_source;
};
