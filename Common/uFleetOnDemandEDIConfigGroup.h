#pragma once

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The settings of the accounting EDI export.
class TFleetOnDemandEDIConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    bool GetFODEDIEnabled() { return ReadBool(QStringLiteral("FOD_EDI_ENABLED"), false); }

protected:
    void RegisterSettings() override
    {
        for (const char* key : {"FOD_EDI_DAMAGE_ITEMS", "FOD_EDI_FINE_ITEMS", "FOD_EDI_CLIENT_NOS",
                                "FOD_EDI_EMAIL_ADDRESS", "FOD_EDI_ENABLED"})
            RegisterSetting(QString::fromLatin1(key), QuorvelDBSettings());
    }
};
