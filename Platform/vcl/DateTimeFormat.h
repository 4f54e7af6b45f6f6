#pragma once

#include "vcl/DateTime.h"
#include "vcl/FormatSettings.h"

#include <QString>

// Delphi's date-time pictures, case-insensitive:
//   c  short date, then the long time unless the time is 00:00:00.000
//   d dd  day; ddd dddd short and long day name; ddddd short date; dddddd long date
//   e ee  year of the era; g gg  era name ("A"/"A.D." on the Gregorian calendar)
//   m mm  month (minutes right after h/hh, literals between ignored); mmm mmmm month names
//   yy  two-digit year; yyyy  four-digit year
//   h hh  hour (12-hour when an am/pm marker follows); n nn  minute; s ss  second
//   z zzz  milliseconds; t tt  short and long time
//   am/pm a/p  markers written in the picture's case; ampm  TimeAMString/TimePMString
//   /  DateSeparator; :  TimeSeparator; '…' "…"  text copied as it is
// An empty picture is "c".
QString FormatDateTime(const QString& picture, TDateTime value);
QString FormatDateTime(const QString& picture, TDateTime value, const TFormatSettings& settings);

QString DateToStr(TDateTime value); // ShortDateFormat
QString DateToStr(TDateTime value, const TFormatSettings& settings);
QString TimeToStr(TDateTime value); // LongTimeFormat
QString TimeToStr(TDateTime value, const TFormatSettings& settings);
QString DateTimeToStr(TDateTime value); // "c": the time left out when it is 0
QString DateTimeToStr(TDateTime value, const TFormatSettings& settings);

// Parsing follows the day, month and year order of ShortDateFormat with DateSeparator; a
// year of one or two digits falls in the TwoDigitYearCenturyWindow; a day and month alone
// take the current year. Times are h[:n[:s[.z]]] with an optional AM/PM marker.
// Errors raise EConvertError "'%s' is not a valid date" / "… time" / "… date and time".
TDateTime StrToDate(const QString& text);
TDateTime StrToDate(const QString& text, const TFormatSettings& settings);
bool TryStrToDate(const QString& text, TDateTime& value);
bool TryStrToDate(const QString& text, TDateTime& value, const TFormatSettings& settings);
TDateTime StrToDateDef(const QString& text, TDateTime defaultValue);
TDateTime StrToTime(const QString& text);
TDateTime StrToTime(const QString& text, const TFormatSettings& settings);
bool TryStrToTime(const QString& text, TDateTime& value);
bool TryStrToTime(const QString& text, TDateTime& value, const TFormatSettings& settings);
TDateTime StrToTimeDef(const QString& text, TDateTime defaultValue);
TDateTime StrToDateTime(const QString& text);
TDateTime StrToDateTime(const QString& text, const TFormatSettings& settings);
bool TryStrToDateTime(const QString& text, TDateTime& value);
bool TryStrToDateTime(const QString& text, TDateTime& value, const TFormatSettings& settings);
TDateTime StrToDateTimeDef(const QString& text, TDateTime defaultValue);

// ISO 8601 as DateUtils writes it: "2024-03-05T09:30:00.000Z" for a UTC input; for a local
// input the local offset replaces the "Z" ("…+01:00"), which stays when the offset is 0.
QString DateToISO8601(TDateTime value, bool inputIsUTC = true);
// Reads yyyy-mm-dd or yyyymmdd, optionally followed by "T" or a blank and hh:nn[:ss[.zzz]]
// (or hhnn[ss]), then "Z", ±hh[:nn] or nothing (UTC). Returns UTC, or local time when
// returnUTC is false. Errors raise EConvertError "'%s' is not a valid date and time".
TDateTime ISO8601ToDate(const QString& text, bool returnUTC = true);
bool TryISO8601ToDate(const QString& text, TDateTime& value, bool returnUTC = true);
