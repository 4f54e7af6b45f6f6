#pragma once

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The server connection strings of the installation; registered only.
class TKbmmwServerClientConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("AppSvr"); }

protected:
    void RegisterSettings() override
    {
        for (const char* key : {"SrvInitialConnectionString", "SrvFallbackConnectionString1",
                                "SrvFallbackConnectionString2", "MaxConnectRetries", "MaxConnectRetriesAlt"})
            RegisterSetting(QString::fromLatin1(key), QuorvelIniSettings());
    }
};
