#pragma once

#include "Common/qmBusinessComponent.h"

#include <memory>

class TGraceDayConfiguration;
class TGraceDayConfigurationAssignments;

// Makes the grace-day configuration and assignment objects and answers questions about them.
class TGraceDayConfigurationManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TGraceDayConfigurationManager(TComponent* AOwner = nullptr)
        : TqmBusinessComponentManager(AOwner, staticMetaObject)
    {}

    static TGraceDayConfigurationManager* GetInstance();

    TqmBusinessComponent* CreateBusinessComponent() override;
    std::unique_ptr<TGraceDayConfiguration> NewGraceDayConfiguration();
    std::unique_ptr<TGraceDayConfigurationAssignments> NewGraceDayConfigurationAssignments();

    // "Day Of The Week", "Special Date", "Date Range", "Periodic"; empty for another type.
    static void GetTypeName(int AType, QString& AName);
    static QString TypeName(int AType);
    // True when no assignment refers to the configuration.
    bool CanDeleteGraceDayConfiguration(const QString& AID);
};
