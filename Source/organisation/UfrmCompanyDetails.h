#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QAction;
class TCompanyDetails;
class TframeCompanyDetails;
class TToolBar;

// The hire company's own details; for registration type 2 also joins the broker network.
class TfrmCompanyDetails : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmCompanyDetails(TCompanyDetails* ADetails, QWidget* AOwner = nullptr);

    // 1 plain details, 2 broker-network registration, 3 insurance-scheme registration.
    int ShowDetails(int ARegistrationType);
    // Exception "Unknown company details registration type" for type 0.
    void UpdateState();
    void Register();
    // Checks and stores the details; a registered broker-network company also queues them.
    void SaveDetails();

    TframeCompanyDetails* frameCompanyDetails = nullptr;
    TToolBar* tbActions = nullptr;
    QAction* actRegister = nullptr;
    QAction* actSave = nullptr;
    QAction* actCancel = nullptr;

private:
    TCompanyDetails* m_details;
    int m_registrationType = 1;
};

// The front screen's company details: loaded without required bank fields, shown as
// ARegistrationType.
void ShowCompanyDetails(int ARegistrationType);
