#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// General system modes, notes and key prefixes.
class TGeneralSettingsConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QM_SETTING_R(bool, GeneralCourtesySystem, "GENERAL_COURTESY_SYSTEM", QuorvelDBSettings, false)
    QM_SETTING_RW(quint8, GeneralTariffSystem, "GENERAL_TARIFF_SYSTEM", QuorvelDBSettings, quint8(0))
    QM_SETTING_R(bool, LogHTTPTraffic, "LOG_HTTP_TRAFFIC", QuorvelDBSettings, false)
    QM_SETTING(bool, GeneralBrokerSystem, "GENERAL_BROKER_SYSTEM", QuorvelDBSettings, false)
    QM_SETTING_R(QString, GeneralBrokerSchemeID, "GENERAL_BROKER_SCHEME_ID", QuorvelDBSettings, "KTNB2B")
    QM_SETTING_R(QString, BrokerClientID, "BROKER_CLIENT_ID", QuorvelDBSettings, QString())
    QM_SETTING_RW(bool, GeneralNoteRecordUserDetails, "GENERAL_NOTE_RECORD_USER_DETAILS", QuorvelDBSettings, false)
    QM_SETTING_R(bool, GeneralNoteAllowEdit, "GENERAL_NOTE_ALLOW_EDIT", QuorvelDBSettings, false)
    QM_SETTING_R(QString, GeneralIDPrefix, "GENERAL_ID_PREFIX", QuorvelDBSettings, QString())
    // Where Help > Website and Help > Updates lead.
    QM_SETTING_R(QString, GeneralWebsiteAddress, "GENERAL_WEBSITE_ADDRESS", QuorvelDBSettings, QString())
    QM_SETTING_R(QString, GeneralUpdatesAddress, "GENERAL_UPDATES_ADDRESS", QuorvelDBSettings, QString())
    // The character set of the CSV files users export: "UTF-8", or "WINDOWS-1252" where a
    // customer's import still needs the old code page.
    QM_SETTING_R(QString, GeneralCsvExportEncoding, "GENERAL_CSV_EXPORT_ENCODING", QuorvelDBSettings, "UTF-8")

    // Read on the first call and kept for the life of the group.
    bool GetGeneralBrokerSystem();

private:
    bool m_brokerSystem = false;
    bool m_brokerSystemRead = false;
};
