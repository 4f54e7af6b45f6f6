/*
 * Registers five connection keys with QuorvelIniSettings and declares no accessors for them. The
 * group's only other task is to name the section the keys belong to.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The server connection strings of the installation; registered only.
class TKbmmwServerClientConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QString GetSectionName() override { return QStringLiteral("AppSvr"); }

private:
    const TConfigKeys m_registeredOnly{this,
                                       QuorvelIniSettings(),
                                       {"SrvInitialConnectionString", "SrvFallbackConnectionString1",
                                        "SrvFallbackConnectionString2", "MaxConnectRetries", "MaxConnectRetriesAlt"}};
};
