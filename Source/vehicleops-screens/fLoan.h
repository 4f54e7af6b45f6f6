#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QAction;
class TframeLoan;

// "Loan": the calculator's frame under a "Close" button; modal, nothing stored.
class TfrmLoan : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmLoan(QWidget* AOwner = nullptr);

    static void ShowLoan();

    TframeLoan* frameLoan = nullptr;
    QAction* actClose = nullptr;
};
