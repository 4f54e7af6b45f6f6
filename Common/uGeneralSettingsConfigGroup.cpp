/*
 * Answers the broker system flag from a copy taken at the first read.
 */
#include "Common/uGeneralSettingsConfigGroup.h"

bool TGeneralSettingsConfigGroup::GetGeneralBrokerSystem()
{
    // A second flag marks the read, because false is also a valid setting value.
    if (!m_brokerSystemRead) {
        m_brokerSystem = GeneralBrokerSystemSetting.Get();
        m_brokerSystemRead = true;
    }
    return m_brokerSystem;
}
