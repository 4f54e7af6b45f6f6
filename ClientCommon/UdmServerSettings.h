#pragma once

#include "uServerSettings.h"
#include "uWatchguard.h"

#include "vcl/Classes.h"
#include "vcl/DateTime.h"

#include <functional>
#include <mutex>

class QTimer;
class QWidget;

// Re-reads the site settings by the stored PIN every five minutes while a main window is
// active, repeats the firewall log-on before each connect attempt, and restarts the client
// when the site wants another client version.
class TdmServerSettings : public TComponent
{
    Q_OBJECT
public:
    static constexpr int PollInterval = 300000;

    // An empty program folder is the executable's.
    explicit TdmServerSettings(TComponent* AOwner = nullptr, const QString& AProgramFolder = QString());
    ~TdmServerSettings() override;

    // The module while it exists (the connect thread asks).
    static TdmServerSettings* Instance();

    void ResumeSettingsPolling();
    void PauseSettingsPolling();
    // For a window that polls the settings only while it is the active one: resumed or paused
    // by its activation (nothing without the module).
    static void PollWhileActive(const QWidget* AWindow);
    // Any thread; one refresh at a time (the poll and the connect thread share the settings).
    int RefreshSettings();
    bool RefreshAndLogOnFirewall();
    // Restarts the client when the site now requires a newer one; an empty or failed reply
    // changes nothing.
    void CheckSettings();

    QTimer* timGetSettings;
    TServerSettings& Settings() { return *m_settings; }
    TDateTime NextCheck() const;

    // The clock of the poll; tests drive it.
    std::function<TDateTime()> Now;
    // Starts the client again and ends this process; tests replace it.
    std::function<void()> Restart;

private:
    void OnTimer();
    void StartTimer();

    TIntf<TServerSettings> m_settingsRef;
    TServerSettings* m_settings;
    TWatchguard m_firewall;
    TDateTime m_nextCheck;
    mutable std::recursive_mutex m_lock;
};
