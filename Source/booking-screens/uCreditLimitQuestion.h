#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QPlainTextEdit;
class TQuorvelButton;

// A yes/no question about taking a client account over its credit limit: a read-only text the
// opener may replace, "Yes" answering 6 and "No" 7. Closing the window otherwise answers No.
class TfrmCreditLimitQuestion : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // Set before showing; an empty text keeps the default.
    QString MessageText;

    QPlainTextEdit* memMessage;
    TQuorvelButton *btnYes, *btnNo;

    static const QString DefaultText;

protected:
    TfrmCreditLimitQuestion(const char* AName, const QString& ACaption, bool AYesIsDefault, QWidget* AParent);
    void FormShow() override;
};
