#pragma once

#include "vcl/DateTime.h"

#include <QString>

// Date texts of the client screens.
class TDateFuncs
{
public:
    // The age a date of birth reaches on AToday, "30 years, 2 months and 5 days old": years
    // of 365.25 days (the calendar difference on the anniversary), then months of 30.4375 days.
    // A date after AToday raises Exception.
    static QString GetAgeText(TDateTime ADate, TDateTime AToday);
    static QString GetAgeText(TDateTime ADate) { return GetAgeText(ADate, Date()); }

    // Calendar years from AFrom to ATo: a birthday counts from its first minute, and one on
    // 29 February from 1 March in other years. The rule of every age and years-held check.
    static int WholeYears(TDateTime AFrom, TDateTime ATo);
};
