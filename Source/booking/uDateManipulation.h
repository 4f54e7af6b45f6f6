#pragma once

#include "vcl/DateTime.h"

#include <QString>

// Period codes of the date dialogs: a number of days ("10", "10D"), weeks ("2W") or calendar
// months ("3M"), in either letter case.
class TDateManipulation
{
public:
    // The date moved by the code; a code that names no period (or 9999) leaves it unchanged.
    static TDateTime ApplyPeriodCode(const QString& ACode, TDateTime ADate);
};
