#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TVISRiskCheck;

// "<product> Referral": the policy number the scheme gave by telephone completes the referral.
class TfrmVISManualReferral : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // The check is not owned.
    explicit TfrmVISManualReferral(TVISRiskCheck* ARiskCheck, QWidget* AOwner = nullptr);

    int ShowReferral();
    void CompleteReferral();

    QPlainTextEdit* memInstructions;
    QLineEdit* edtPolicyNo;
    QLineEdit* edtRatePerDay;
    QWidget* lblRatePerDay;
    QPushButton* btnCompleteReferral;
    QPushButton* btnCancel;

private:
    TVISRiskCheck* m_check;
};
