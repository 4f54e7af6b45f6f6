#pragma once

#include <QString>
#include <functional>

class TServerSettings;

struct TWatchguardResponse
{
    bool Success = false;
    QString Text; // the reply's header text on failure
};

using TWatchguardResponseEvent = std::function<void(const TWatchguardResponse& AResponse)>;

// The log-on at the site's WatchGuard firewall: its log-on form posted over TLS.
class TWatchguard
{
public:
    // An empty program folder is the executable's.
    explicit TWatchguard(const QString& AProgramFolder = QString());

    // True when no log-on is needed or the form was posted; false when posting failed (also
    // when no reply came within the settings' HTTP time-out). The outcome goes to ACallback
    // (when given): success when the reply's header text holds "success", otherwise failure
    // with that text ("errcode", or a reply that names neither).
    bool Logon(const TServerSettings& ASettings, TWatchguardResponseEvent ACallback);

    QString FirewallAddress() const;

private:
    QString m_programFolder;
    TWatchguardResponseEvent m_callback;
};
