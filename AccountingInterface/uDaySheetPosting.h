#pragma once

#include "Source/billing/IDaySheetPosting.h"

// The day sheet posting window's posting: the manager's day sheet run over the loaded
// configuration.
class TDaySheetPosting : public IDaySheetPosting
{
public:
    bool PostDaySheet(TDaySheet* ADaySheet, QProgressBar* AProgress, TCounts& ACounts) override;
};
