#pragma once

#include <QWidget>

class TdmClient;
class TframeBillingConfiguration;
class TframeScheduleConfiguration;

// The client window's "Billing" page: the client's billing schedule and "Contract As", the GLOBAL
// ones shown while the client has none.
class TframeClientBillingSchedule : public QWidget
{
    Q_OBJECT
public:
    explicit TframeClientBillingSchedule(QWidget* AParent = nullptr);

    // The module's configurations of the client, loaded by TdmClient::LoadBillingConfigurations.
    void LoadForClient(TdmClient* AClients, const QString& AClientNo);
    // An existing configuration that either frame reports as modified is saved after one question;
    // a new one after the create question. False when the user says No.
    bool Save();

    TframeScheduleConfiguration* frameScheduleConfiguration;
    TframeBillingConfiguration* frameBillingConfiguration;

private:
    TdmClient* m_clients = nullptr;
};
