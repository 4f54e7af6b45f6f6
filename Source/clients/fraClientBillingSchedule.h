#pragma once

#include <QWidget>

class TdmClient;
class TResolveBatch;
class TframeBillingConfiguration;
class TframeScheduleConfiguration;

// The client window's "Billing" page: the client's billing schedule and "Contract As", the GLOBAL
// ones shown while the client has none.
class TframeClientBillingSchedule : public QWidget
{
    Q_OBJECT
public:
    explicit TframeClientBillingSchedule(QWidget* AParent = nullptr);

    // The module's configurations of the client, loaded by TdmClient::LoadBillingConfigurations;
    // the GLOBAL ones stand in while the client has none.
    void LoadForClient(TdmClient* AClients, const QString& AClientNo);
    void LoadScheduleForClient(TdmClient* AClients, const QString& AClientNo);
    void LoadBillingForClient(TdmClient* AClients, const QString& AClientNo);
    bool Loaded() const { return m_clients != nullptr; }
    // Nothing while neither frame holds a change. A change to the client's existing schedule is
    // saved after one question, as it reaches every booking that uses it; a new one without.
    // False when the user says No. With ABatch the rows join that save.
    bool Save(TResolveBatch* ABatch = nullptr);

    TframeScheduleConfiguration* frameScheduleConfiguration;
    TframeBillingConfiguration* frameBillingConfiguration;

private:
    TdmClient* m_clients = nullptr;
};
