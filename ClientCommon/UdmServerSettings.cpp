#include "UdmServerSettings.h"

#include "UfrmPinNo.h"

#include "Common/uVCLApplication.h"
#include "ui/Dialogs.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <atomic>

namespace {
std::atomic<TdmServerSettings*> g_instance{nullptr};
constexpr double FiveMinutes = 5.0 / (24 * 60);
} // namespace

TdmServerSettings::TdmServerSettings(TComponent* AOwner, const QString& AProgramFolder)
    : TComponent(AOwner),
      Now([] { return ::Now(); }),
      Restart([] {
          TfrmPinNo::StartProgram(QCoreApplication::applicationFilePath());
          Application().SetMainForm(nullptr);
          Application().Terminate();
          TfrmPinNo::Halt();
      }),
      m_settingsRef(new TServerSettings(5000, AProgramFolder)),
      m_settings(m_settingsRef.get()),
      m_firewall(AProgramFolder)
{
    setObjectName(QStringLiteral("dmServerSettings"));
    timGetSettings = new QTimer(this);
    timGetSettings->setObjectName(QStringLiteral("timGetSettings"));
    timGetSettings->setSingleShot(false);
    timGetSettings->setInterval(PollInterval);
    connect(timGetSettings, &QTimer::timeout, this, &TdmServerSettings::OnTimer);
    m_nextCheck = Now();
    g_instance = this;
}

TdmServerSettings::~TdmServerSettings()
{
    TdmServerSettings* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

TdmServerSettings* TdmServerSettings::Instance()
{
    return g_instance;
}

void TdmServerSettings::StartTimer()
{
    if (QThread::currentThread() == thread())
        timGetSettings->start();
    else
        QMetaObject::invokeMethod(timGetSettings, qOverload<>(&QTimer::start), Qt::QueuedConnection);
}

TDateTime TdmServerSettings::NextCheck() const
{
    std::lock_guard lock(m_lock);
    return m_nextCheck;
}

void TdmServerSettings::ResumeSettingsPolling()
{
    if (double(Now()) >= double(NextCheck()))
        timGetSettings->setInterval(10);
    timGetSettings->start();
}

void TdmServerSettings::PauseSettingsPolling()
{
    timGetSettings->stop();
}

void TdmServerSettings::PollWhileActive(const QWidget* AWindow)
{
    if (TdmServerSettings* settings = Instance()) {
        if (AWindow->isActiveWindow())
            settings->ResumeSettingsPolling();
        else
            settings->PauseSettingsPolling();
    }
}

int TdmServerSettings::RefreshSettings()
{
    std::lock_guard lock(m_lock);
    StartTimer();
    const int result = m_settings->LoadByPin(m_settings->GetStoredPin());
    m_nextCheck = TDateTime(double(Now()) + FiveMinutes);
    return result;
}

bool TdmServerSettings::RefreshAndLogOnFirewall()
{
    std::lock_guard lock(m_lock);
    RefreshSettings();
    return m_firewall.Logon(*m_settings, nullptr);
}

void TdmServerSettings::OnTimer()
{
    timGetSettings->stop();
    timGetSettings->setInterval(PollInterval);
    CheckSettings();
}

void TdmServerSettings::CheckSettings()
{
    // An empty reply (the service answering nothing for a while) says nothing about the
    // client's version: only a site that requires a newer client restarts it.
    bool restart = false;
    {
        std::lock_guard lock(m_lock);
        restart = RefreshSettings() == TServerSettings::lrLoaded && m_settings->IsClientUpdateRequired();
    }
    if (restart) {
        ShowMessage(QStringLiteral("Quorvel needs to update, it will now be restarted"));
        Restart();
    }
}
