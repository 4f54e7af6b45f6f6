#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QLineEdit;
class QPlainTextEdit;

// "Rival Insurance Validation": the scheme's message and, when required, the insurer's
// authorisation code.
class TfrmRivalInsuranceValidation : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmRivalInsuranceValidation(QWidget* AOwner = nullptr);

    void Present(const QString& AMessage, bool ACodeRequired);
    void OK();
    QString Code() const { return m_code; }

    QPlainTextEdit* memMessage;
    QLineEdit* edCode;

private:
    bool m_codeRequired = false;
    QString m_code;
};
