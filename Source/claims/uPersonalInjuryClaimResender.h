#pragma once

#include <QObject>

#include <atomic>

class QTimer;

// Sends the unsent claims again without the user: once soon after it starts (the start-up
// tasks start it after the log-on) and then at an interval, each round with a fresh resender.
// A round never starts while the last one, or any claim's POST, still runs (a POST lets the
// event loop turn); it is skipped and the next interval brings the next.
class TPersonalInjuryClaimResender : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 15 * 60 * 1000;

    explicit TPersonalInjuryClaimResender(int AIntervalMs = DefaultIntervalMs, QObject* AParent = nullptr);
    ~TPersonalInjuryClaimResender() override;

    void Start();
    void Stop();
    // One round now; its failures are logged.
    void SendUnsent();
    int Rounds() const { return m_rounds; }
    int Skipped() const { return m_skipped; }

private:
    QTimer* m_timer;
    bool m_running = false;
    int m_rounds = 0;
    std::atomic<int> m_skipped{0};
};
