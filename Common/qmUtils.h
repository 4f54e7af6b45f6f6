#pragma once

#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Rounding.h" // Sign

#include <QString>
#include <QTimeZone>
#include <QVariant>

#include <exception>

class QWidget;
class QObject;
class TStrings;

// The framework's free utility routines. Their callers store or compare the results (file
// stamps, key lengths, VAT amounts), so each keeps its exact behaviour.

// --- Dates and times (Sunday is day 1) ---

// "YYYYMMDD_HHMMSS": year, month, day, "_", hour, minute, second.
QString DateTimeToFileStamp(TDateTime Value);
// Year-month-day, the separator, hour:minute:second; one-digit parts get a leading "0".
QString DateTimeToISO8601(TDateTime Value, const QString& Separator);
// Reads fixed positions of the trimmed text: year 1-4, month 6-7, day 9-10; beyond 10
// characters hour 12-13 and minute 15-16; from 19 characters on second 18-19.
// EConvertError for a part that is no number or an impossible date.
TDateTime ISO8601ToDateTime(const QString& Text);
// DateTimeToISO8601 with "T" and the zone's offset in hours and minutes: "+01:00",
// "-05:00", "+05:30".
QString DateTimeToISO8601WithOffset(TDateTime Value);
QString DateTimeToISO8601WithOffset(TDateTime Value, const QTimeZone& Zone);

// A daylight-saving transition as the zone states it: in Month, the Occurrence-th (1-4,
// 5 = last) DayOfWeek (0 = Sunday … 6 = Saturday) at the given local time.
struct TTransitionRule
{
    int Month = 0;
    int DayOfWeek = 0;
    int Occurrence = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int MilliSecond = 0;
};
TDateTime DateFromTransitionRule(int Year, const TTransitionRule& Rule);
// The start and end of daylight saving in Year by the zone's current rules; false when the
// zone has no daylight saving.
bool GetDaylightSavingDates(int Year, TDateTime& DaylightStart, TDateTime& DaylightEnd);
bool GetDaylightSavingDates(const QTimeZone& Zone, int Year, TDateTime& DaylightStart, TDateTime& DaylightEnd);
bool IsInDaylightSaving(TDateTime Value);
bool IsInDaylightSaving(TDateTime Value, const QTimeZone& Zone);

bool IsEndOfDay(TDateTime Value);       // 23:59:59, milliseconds not looked at
void SetEndOfDay(TDateTime& Value);     // date kept, 23:59:59.000
void SetEndOfDayTime(TDateTime& Value); // the time 23:59:59.000 alone (date 0)
void SetStartOfDay(TDateTime& Value);   // date kept, 00:00:00.000
TDateTime EndOfMonth(TDateTime Value, bool ToEndOfDay);
// Exception "Invalid day for month" when the month has no such day.
TDateTime SetDayOfMonth(TDateTime Value, int Day, bool ToEndOfDay);
TDateTime CombineDateAndTime(TDateTime DateSource, TDateTime TimeSource);

// --- Numbers and money ---

// The system locale's currency format with Digits (0-4) decimals, halves away from zero, the
// digits exact on the four-decimal value; a non-empty symbol replaces the locale's.
QString FormatCurrencyAmount(Currency Value, int Digits, const QString& CurrencySymbol);
// Two decimals, halves away from zero, exact on the four-decimal value: 1.005 -> 1.01.
Currency RoundCurrency2DP(Currency Value);
// To a multiple of 10^Digits, halves away from zero, exact on the four-decimal value:
// (0.15, -1) -> 0.2. Digits -2 is RoundCurrency2DP; below -4 the value is already exact.
Currency RoundCurrency(Currency Value, int Digits);
// The integer part plus the sign of the fraction: 2.1 -> 3, -2.1 -> -3, 2.0 -> 2.
qint64 RoundAwayFromZero(double X);
double PercentOf(double Amount, double Rate);     // Amount * Rate / 100 (VAT on a net amount)
double AddPercent(double Amount, double Rate);    // Amount * (Rate / 100 + 1) (gross from net)
double RemovePercent(double Amount, double Rate); // Amount / (Rate / 100 + 1) (net from gross)

// --- Texts, keys and files ---

// 32 lower-case hexadecimal digits of the MD5 digest of the text's UTF-8 bytes.
QString MD5Hex(const QString& Text);
// "{XXXXXXXX-…}" (38); StripDashes: 32 characters without braces and dashes; LowerCase:
// braces removed and lower-cased (36). Record keys use LowerCase alone.
QString CreateGUIDString(bool StripDashes, bool LowerCase);
bool IsValidPkeyLength(const QString& Key); // 36 or 38 characters
// An empty alphabet means digits, lower-case and upper-case letters.
QString RandomString(int Length, const QString& Alphabet);
// The 1-based position of the first SubText at or after Start; 0 when Start is 0, beyond
// the text, or SubText does not occur from Start on. PosFrom(3, "abcabc", "c") is 3.
int PosFrom(int Start, const QString& Text, const QString& SubText);
// Each line quoted with the list's quote character (inner quotes doubled), joined by ",".
QString StringListToQuotedCSV(const TStrings& List);
QString VarStringToStr(const QVariant& Value);
// The class name and message of an exception as reports show them ("EConvertError").
QString ExceptionClassName(const std::exception& E);
QString ExceptionMessage(const std::exception& E); // the text of a string variant, else ""

QString GetApplicationPath(); // the executable's folder with a trailing "/"
// The main form's caption, or the executable's file name when there is no main form.
QString GetApplicationTitle();
QString GetTempDirectory();
qint64 GetFileSizeByName(const QString& Path); // the first file matching the pattern, -1 when none
// $NAME and ${NAME} replaced by the environment's values, trimmed; unchanged on failure.
QString ExpandEnvironmentPath(const QString& Path);
// Expands, creates the folder and its parents when missing; with a trailing "/" when asked.
QString ForceDirectoryPath(const QString& Path, bool WithDelimiter);
// The folder picker, starting at Path; true with the chosen folder in Path.
bool BrowseForFolder(const QString& Title, QString& Path);

// --- Controls ---

// Every child widget of Parent; with Recursive its own children are done first.
void SetControlsEnabled(QWidget* Parent, bool Enabled, bool Recursive);
// Every action owned by Owner.
void SetActionsEnabled(QObject* Owner, bool Enabled);
