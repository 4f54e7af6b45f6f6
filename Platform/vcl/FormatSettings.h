#pragma once

#include <QChar>
#include <QString>

// Delphi's format settings: separators, date and time pictures, money layout and the
// English day and month names. Name arrays are 1-based as in Delphi (index 0 unused):
// ShortMonthNames[1] is "Jan", ShortDayNames[1] is "Sun".
struct TFormatSettings
{
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(','); // QChar() writes no separator
    QChar ListSeparator = QLatin1Char(',');
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat = QStringLiteral("dd mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString CurrencyString = QStringLiteral("\u00A3");
    // 0 "£1", 1 "1£", 2 "£ 1", 3 "1 £"
    int CurrencyFormat = 0;
    // 0 "(£1)", 1 "-£1", 2 "£-1", 3 "£1-", 4 "(1£)", 5 "-1£", 6 "1-£", 7 "1£-",
    // 8 "-1 £", 9 "-£ 1", 10 "1 £-", 11 "£ 1-", 12 "£ -1", 13 "1- £", 14 "(£ 1)", 15 "(1 £)"
    int NegCurrFormat = 1;
    int CurrencyDecimals = 2;
    int TwoDigitYearCenturyWindow = 50;
    QString ShortMonthNames[13];
    QString LongMonthNames[13];
    QString ShortDayNames[8];
    QString LongDayNames[8];

    TFormatSettings();
};

// The process-wide settings every routine uses when it is given none. Set them once at
// start-up, before other threads read them.
TFormatSettings& FormatSettings();

// Fixes the system's own date and time formats, whatever the machine's locale: dates
// "dd/mm/yyyy", times "hh:nn" on a 24-hour clock (no morning and afternoon markers).
// The server connection calls it when it is created.
void ApplySystemDateTimeFormats(TFormatSettings& settings = FormatSettings());
