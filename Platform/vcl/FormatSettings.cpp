/*
 * Holds the process-wide format settings and can overwrite their date and time part with fixed
 * pictures. FormatSettings creates the one instance on first use, with the header's defaults plus
 * the English names filled in by the constructor. ApplySystemDateTimeFormats then changes it in
 * place, so text formatted before and after that call can differ.
 */
#include "vcl/FormatSettings.h"

TFormatSettings::TFormatSettings()
{
    static const char* const shortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const longMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
    static const char* const shortDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const longDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
    // The source arrays start at 0 and the members at 1: shortMonths[0], "Jan", goes to
    // ShortMonthNames[1], and element 0 stays empty.
    for (int i = 0; i < 12; ++i) {
        ShortMonthNames[i + 1] = QLatin1String(shortMonths[i]);
        LongMonthNames[i + 1] = QLatin1String(longMonths[i]);
    }
    for (int i = 0; i < 7; ++i) {
        ShortDayNames[i + 1] = QLatin1String(shortDays[i]);
        LongDayNames[i + 1] = QLatin1String(longDays[i]);
    }
}

TFormatSettings& FormatSettings()
{
    static TFormatSettings settings;
    return settings;
}

void ApplySystemDateTimeFormats(TFormatSettings& settings)
{
    settings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    settings.LongDateFormat = QStringLiteral("dd/mm/yyyy");
    settings.ShortTimeFormat = QStringLiteral("hh:nn");
    settings.LongTimeFormat = QStringLiteral("hh:nn");
    settings.TimeAMString.clear();
    settings.TimePMString.clear();
    settings.DateSeparator = QLatin1Char('/');
    settings.TimeSeparator = QLatin1Char(':');
}
