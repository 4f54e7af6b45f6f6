#pragma once

#include <QString>

#include <functional>

// The settings the REST calls and the portal's user service read. Each reader is bound by
// the composition root to the accessor of the setting group that owns the key; a reader
// that is not bound gives the key's default.
struct TOnlineServiceSettings
{
    std::function<QString()> CompanyDetailsPkey; // COMPANY_DETAILS_PKEY, default empty
    std::function<QString()> WEXRestServiceURL;  // WEX_REST_SERVICE_URL, default empty
    std::function<QString()> WEXUserApiKey;      // WEX_USER_API_KEY, default "HMX"

    QString GetCompanyDetailsPkey() const { return CompanyDetailsPkey ? CompanyDetailsPkey() : QString(); }
    QString GetWEXRestServiceURL() const { return WEXRestServiceURL ? WEXRestServiceURL() : QString(); }
    QString GetWEXUserApiKey() const { return WEXUserApiKey ? WEXUserApiKey() : QStringLiteral("HMX"); }
};

// The process's readers; bound once at start-up, before the first call.
TOnlineServiceSettings& OnlineServiceSettings();
