/*
 * Creates the configuration and assignment objects for callers, who own what they receive, names
 * the configuration types and checks by query whether a configuration is still assigned.
 */
#include "Source/tariffs/uGraceDayConfigurationManager.h"

#include "Common/uQuorvelDataLayer.h"
#include "Source/tariffs/uGraceDayConfiguration.h"
#include "Source/tariffs/uGraceDayConfigurationAssignments.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

TGraceDayConfigurationManager* TGraceDayConfigurationManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TGraceDayConfigurationManager>();
}

TqmBusinessComponent* TGraceDayConfigurationManager::CreateBusinessComponent()
{
    return new TGraceDayConfiguration();
}

std::unique_ptr<TGraceDayConfiguration> TGraceDayConfigurationManager::NewGraceDayConfiguration()
{
    // The cast holds because CreateBusinessComponent above builds exactly this class; an override
    // returning another type would break it. The object is made without parent or owner, so the
    // returned pointer is its owner.
    return std::unique_ptr<TGraceDayConfiguration>(static_cast<TGraceDayConfiguration*>(CreateBusinessComponent()));
}

std::unique_ptr<TGraceDayConfigurationAssignments> TGraceDayConfigurationManager::NewGraceDayConfigurationAssignments()
{
    return std::make_unique<TGraceDayConfigurationAssignments>();
}

void TGraceDayConfigurationManager::GetTypeName(int AType, QString& AName)
{
    // The position in the array is the type number, so the order must follow the Type constants: 2
    // gives "Date Range", while -1 or 4 gives an empty name.
    static const QString names[] = {QStringLiteral("Day Of The Week"), QStringLiteral("Special Date"),
                                    QStringLiteral("Date Range"), QStringLiteral("Periodic")};
    AName = AType >= 0 && AType < 4 ? names[AType] : QString();
}

QString TGraceDayConfigurationManager::TypeName(int AType)
{
    QString name;
    GetTypeName(AType, name);
    return name;
}

bool TGraceDayConfigurationManager::CanDeleteGraceDayConfiguration(const QString& AID)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::unique_ptr<TMWClientQuery> q(
        dl->CreateQuery(nullptr, QStringLiteral("TGraceDayConfigurationManager.CanDeleteGraceDayConfiguration")));
    // The statement is found by name, takes the configuration id as its single parameter and must
    // return a column called COUNT.
    dl->OpenQuery(q.get(), {AID}, true, rlkFromComment);
    return q->FieldByName(QStringLiteral("COUNT"))->AsInteger() == 0;
}
