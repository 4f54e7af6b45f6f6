#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The broker network and the hire company's identity towards it.
class TKTNSettingsConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

private:
    const TConfigKeys m_locations{this, QuorvelDBSettings(), {"KTN_HTTP_LOCATION", "KTN_LOCATION_REGISTER"}};

public:
    QM_SETTING_RW(quint8, KTNStatus, "KTN_STATUS", QuorvelDBSettings, quint8(0))

private:
    const TConfigKeys m_company{this,
                                QuorvelDBSettings(),
                                {"COMPANY_UUID", "KTN_LOCATION_UPDATE_ACRISS_CODES", "KTN_LOCATION_UPDATE_LOCATIONS",
                                 "KTN_LOCATION_UPDATE_COMPANY_DETAILS"}};

public:
    QM_SETTING_R(bool, KTNEnabled, "KTN_ENABLED", QuorvelDBSettings, false)

private:
    const TConfigKeys m_registration{
        this,
        QuorvelDBSettings(),
        {"KTN_REGISTRATION_WELCOME", "KTN_REGISTRATION_ITEM_WARNING", "KTN_REGISTRATION_FINISH",
         "KTN_REGISTRATION_HELP_LOCATION", "KTN_USE_QUICK_REGISTRATION", "KTN_USE_QUICK_REGISTRATION_STATUS",
         "KTN_LOAD_DLL_EXTERNALLY", "KTN_ACCEPT_BOOKING_LOCATION", "KTN_USE_SERVERSIDE_QUOTES", "KTN_STATS_TYPE",
         "KTN_ONLINE_SERVER_BASE_ADDRESS", "KTN_QUOTE_LOCALLY_WHERE_POSSIBLE"}};

public:
    // Ten flag characters "0" or "1".
    QM_SETTING(QString, KTNManage, "KTN_MANAGE", QuorvelDBSettings, "1111111111")
    QM_SETTING_R(QString, KTNBaseAddress, "KTN_BASE_ADDRESS", QuorvelDBSettings, "https://bookings.ktn.example/")

    bool IsKTNStatusAbove4() const { return GetKTNStatus() > 4; }
    // Read fresh from the server's table.
    QString GetKTNManage() const;
    // Company details, vehicle group details and fleet availability codes may be managed
    // here; a shorter stored text refuses the flags it lacks.
    bool GetKTNManageFlag4() const { return ManageFlag(4); }
    bool GetKTNManageFlag5() const { return ManageFlag(5); }
    bool GetKTNManageFlag10() const { return ManageFlag(10); }
    // The front screen's broker-network entries: EQVException "This functionality should now be
    // managed from KTNDesktop Application. ..." unless the flag at APosition (4, 5, 10) is set.
    void RequireKTNManage(int APosition) const;

private:
    bool ManageFlag(int APosition) const;
};
