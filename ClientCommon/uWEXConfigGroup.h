#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

#include <QPointer>

#include <atomic>

class TWEX;

// The settings of the online portal, and what the chart and diary ask of it.
class TWEXConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    QM_SETTING_R(QString, WEXRestServiceURL, "WEX_REST_SERVICE_URL", QuorvelDBSettings,
                 "https://portal.quorvel.example/rest/")
    // True hides the portal's actions on the front screen.
    QM_SETTING_R(bool, WEXHideFunctionality, "WEX_HIDE_FUNCTIONALITY", QuorvelDBSettings, true)
    QM_SETTING_RW(bool, WEXStoreWEXUserCredentials, "WEX_STORE_WEX_USER_CREDENTIALS", QuorvelDBSettings, false)
    QM_SETTING_RW(int, WEXStoredWEXUserValidForNMinutes, "WEX_STORED_WEX_USER_VALID_FOR_N_MINUTES", QuorvelDBSettings,
                  120)

private:
    const TConfigKeys m_enquiryCount{this, QuorvelDBSettings(), {"WEX_NEW_ENQUIRY_COUNT"}};

public:
    // The key the portal's user calls send in their "apiKey:" header.
    QM_SETTING_R(QString, WEXUserAPIKey, "WEX_USER_API_KEY", QuorvelDBSettings, "HMX")

    // Starts the asynchronous check whether the portal takes enquiries and returns at once;
    // the flag is false until its reply arrives. A check that cannot start, fails or never
    // answers leaves the flag false and reports nothing.
    void RefreshWEXEnquiryEnabled();
    // Whether the portal takes enquiries, as the last completed check left it (false
    // before any).
    bool GetWEXEnquiryEnabled() const { return m_enquiryEnabled; }
    // The check's answer: true when the reply text holds "true" (case-sensitive).
    void EnquiryEnabledResponse(const QString& AResponseText)
    {
        m_enquiryEnabled = AResponseText.contains(QLatin1String("true"));
    }
    // The new portal enquiries of the sites in the comma text, from the per-site rows
    // "WEX_NEW_ENQUIRY_COUNT_<site>" of the server's table.
    int GetWEXNewEnquiryCount(const QString& ASiteIds);
    // The unresolved tracker alerts of the sites in the comma text, asked of the portal; a failed
    // call raises.
    int GetUnresolvedTrackerAlertCount(const QString& ASiteIds);

private:
    std::atomic<bool> m_enquiryEnabled{false};
    QPointer<TWEX> m_enquiryCall; // the running check, kept until its handler has run
};
