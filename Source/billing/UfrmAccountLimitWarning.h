#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QPlainTextEdit;
class QPushButton;

// "Account Limit Warning": whether a booking may take a client account over its credit limit.
// Yes and No answer mrYes and mrNo; closing the window otherwise answers neither.
class TfrmAccountLimitWarning : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmAccountLimitWarning(QWidget* AParent = nullptr);

    // Set before showing; an empty text keeps the default line.
    QString MessageText;
    void FormShow();

    QPlainTextEdit* memWarning;
    QPushButton *pbYes, *pbNo;

protected:
    void showEvent(QShowEvent* AEvent) override;
};
