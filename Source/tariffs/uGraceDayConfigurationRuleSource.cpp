/*
 * Walks the configurations assigned to a client and builds a calculator rule from each one's
 * parsed parameters. The type of the current record selects the extension to read and the rule
 * class to fill. Rules receive their values from the extension, and the configuration object is
 * discarded once the list is complete.
 */
#include "Source/tariffs/uGraceDayConfigurationRuleSource.h"

#include "Source/tariffs/uGraceDayConfiguration.h"
#include "Source/tariffs/uGraceDayConfigurationManager.h"
#include "Source/tariffs/uGraceDayConfigurationTypeExtension.h"
#include "Source/tariffs/uCategorisedDate.h"

std::vector<std::unique_ptr<TGraceDayRule>> TGraceDayConfigurationRuleSource::CreateRulesForClient(
    const QString& AClientID)
{
    std::unique_ptr<TGraceDayConfiguration> configuration =
        TGraceDayConfigurationManager::GetInstance()->NewGraceDayConfiguration();
    configuration->LoadAssignedGraceDayConfigurationsByRelatedItemID(AClientID, QStringLiteral("CLIENT"), true);
    std::vector<std::unique_ptr<TGraceDayRule>> rules;
    configuration->First();
    while (!configuration->Eof()) {
        // A configuration that yields no rule is skipped, so the list can be shorter than the set
        // of assignments and holds no null entries.
        if (std::unique_ptr<TGraceDayRule> rule = CreateRuleForConfiguration(*configuration))
            rules.push_back(std::move(rule));
        configuration->Next();
    }
    return rules;
}

std::unique_ptr<TGraceDayRule> TGraceDayConfigurationRuleSource::CreateRuleForConfiguration(
    TGraceDayConfiguration& AConfiguration)
{
    switch (AConfiguration.GetGraceDayConfigurationType()) {
    case TGraceDayConfiguration::TypeDayOfTheWeek: {
        // This cast, like those in the other cases, relies on GetTypeExtension returning the class
        // that belongs to the type just switched on.
        auto* extension = static_cast<TDayOfWeekGraceDayConfigurationTypeExtension*>(AConfiguration.GetTypeExtension());
        auto rule = std::make_unique<TDayOfTheWeekGraceDayRule>();
        rule->Days = extension->Days;
        return rule;
    }
    case TGraceDayConfiguration::TypeSpecialDate: {
        auto* extension =
            static_cast<TSpecialDateGraceDayConfigurationTypeExtension*>(AConfiguration.GetTypeExtension());
        std::unique_ptr<TSpecialDate> date = TSpecialDateManager::GetInstance()->NewSpecialDate();
        date->LoadSpecialDateByID(extension->SpecialDateID);
        // The configuration holds only the key of the special date, so the date record may be
        // gone; then there is no day to exempt.
        if (date->IsEmpty())
            return nullptr;
        auto rule = std::make_unique<TDateRangeGraceDayRule>();
        // A special date becomes a range whose start and end are the same day.
        rule->SetStartDate(date->GetSpecialDate());
        rule->SetEndDate(date->GetSpecialDate());
        return rule;
    }
    case TGraceDayConfiguration::TypeDateRange: {
        auto* extension = static_cast<TDateRangeGraceDayConfigurationTypeExtension*>(AConfiguration.GetTypeExtension());
        auto rule = std::make_unique<TDateRangeGraceDayRule>();
        rule->SetStartDate(extension->StartDate);
        rule->SetEndDate(extension->EndDate);
        return rule;
    }
    case TGraceDayConfiguration::TypePeriodic: {
        auto* extension = static_cast<TPeriodicGraceDayConfigurationTypeExtension*>(AConfiguration.GetTypeExtension());
        auto rule = std::make_unique<TPeriodicGraceDayRule>();
        rule->PeriodDayCount = extension->PeriodDayCount;
        // A stored PERIODIC=[2,7] arrives here as index 2 in a period of 7 days.
        rule->SetGraceDayIndex(extension->GraceDayIndex);
        return rule;
    }
    // Returns before GetTypeExtension is called, which would raise an exception for a type outside
    // 0..3.
    default: return nullptr;
    }
}
