#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QGroupBox;
class QPushButton;
class TDataGrid;
class TDataSet;
class TDataSource;
class TdmGDPRConsent;

// "GDPR Data Management" of the private client window: whether the client's personal data may
// be kept (last invoice, bookings, enquiries, marketing consent), its redaction scheduled or
// done at once, and a scheduled redaction cancelled.
class TframeClientConsent : public QWidget
{
    Q_OBJECT
public:
    explicit TframeClientConsent(QWidget* AParent = nullptr);
    ~TframeClientConsent() override;

    // A scheduled redaction that may no longer happen is cancelled and cleared on the record;
    // then the client's consent row is shown.
    void Load(TdmGDPRConsent* AConsent, TDataSet* AClient);
    bool Loaded() const { return m_consent != nullptr; }
    // Asks, then schedules the redaction (at once when AImmediate); true when scheduled.
    bool Redact(bool AImmediate);
    void CancelRedaction();
    // How the window closes after a redaction (Cancel) or its cancelling (OK).
    std::function<void(int AModalResult)> CloseWindow;

    TDataGrid* grdConsent = nullptr;
    QPushButton* btnScheduleRedaction = nullptr;
    QPushButton* btnImmediateRedaction = nullptr;
    QGroupBox* gbScheduled = nullptr;
    QPushButton* btnCancelRedaction = nullptr;

private:
    void UpdateActions();
    QString ClientNo() const;
    QString RedactionState() const;

    TdmGDPRConsent* m_consent = nullptr;
    TDataSet* m_client = nullptr;
    std::unique_ptr<TDataSource> m_source;
};
