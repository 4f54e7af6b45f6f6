#pragma once

#include "Source/security/UfrmToolBarForm.h"

#include <memory>

class QLabel;
class QPushButton;
class QRadioButton;
class TDataGrid;
class TDataSource;
class TdmGDPRConsent;

// "GDPR Data Management": the private clients with their reasons for processing; those
// without one can be scheduled for redaction.
class TfrmGDPRClientConsent : public TfrmToolBarForm
{
    Q_OBJECT
public:
    explicit TfrmGDPRClientConsent(TdmGDPRConsent* ADataModule, QWidget* AOwner = nullptr);
    ~TfrmGDPRClientConsent() override;

    void RefreshList();
    void ViewClient();
    void ScheduleRedaction();
    void UpdateActions();
    // The selected client numbers, in selection order, whose consent reason is empty.
    QStringList SelectedRedactable();

    QRadioButton* rbWithoutReason = nullptr;
    QRadioButton* rbAllClients = nullptr;
    TDataGrid* grdClients = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnViewClient = nullptr;
    QPushButton* btnSchedule = nullptr;
    QPushButton* btnClose = nullptr;
    QLabel* lblStatus = nullptr;

private:
    TdmGDPRConsent* m_dm;
    std::unique_ptr<TDataSource> m_source;
};

// Shows "GDPR Data Management" once the retention policy is accepted.
void ShowGDPRDataManagement();
