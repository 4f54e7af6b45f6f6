#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// "GDPR Data Retention Settings": how long each reason for processing lasts, the delay of a
// scheduled redaction, the policy link, and who accepted the values.
class TfrmGDPRRetentionPolicy : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmGDPRRetentionPolicy(QWidget* AOwner = nullptr);

    void Accept();
    void AcceptPolicy();

    QSpinBox* seInvoices = nullptr;
    QSpinBox* seBookings = nullptr;
    QSpinBox* seEnquiry = nullptr;
    QSpinBox* seRedactDays = nullptr;
    QLineEdit* edtPolicyLink = nullptr;
    QLabel* lblAcceptedBy = nullptr;
    QPlainTextEdit* memExplanation = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnAccept = nullptr;

private:
    void WriteValues();
};

// Shows the window; its modal result.
int ShowRetentionPolicy();
