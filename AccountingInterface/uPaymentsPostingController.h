#pragma once

#include "AccountingInterface/uFinancialComponentPostingController.h"

class QProgressBar;
class TDaySheet;

// The payments side of a configuration that posts receipts from day sheets.
class TPaymentsPostingController : public TFinancialComponentPostingController
{
    Q_OBJECT
public:
    using TFinancialComponentPostingController::TFinancialComponentPostingController;

    // True when no receipt failed.
    virtual bool PostPaymentsFromDaySheet(TDaySheet* ADaySheet, QProgressBar* AProgress, int& APosted,
                                          int& AFailed) = 0;
};
