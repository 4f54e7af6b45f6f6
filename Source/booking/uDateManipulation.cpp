/*
 * Moves a date by a short period code, trying plain days first, then D or W, then M, and returning
 * the date unchanged when none fits.
 */
#include "Source/booking/uDateManipulation.h"

namespace {

// 9999 stands for "no period found".
constexpr int NotFound = 9999;

// The number before the first ALetter; NotFound without the letter or without a number there.
int NumberBefore(const QString& ACode, QChar ALetter)
{
    const int at = ACode.indexOf(ALetter);
    if (at < 0)
        return NotFound;
    bool ok = false;
    const int value = ACode.left(at).trimmed().toInt(&ok);
    return ok ? value : NotFound;
}

} // namespace

TDateTime TDateManipulation::ApplyPeriodCode(const QString& ACode, TDateTime ADate)
{
    const QString code = ACode.trimmed().toUpper();
    bool whole = false;
    const int days = code.toInt(&whole);
    // A minus sign is accepted, so "-5" moves the date five days back.
    if (whole && days != NotFound)
        return TDateTime(ADate.Value() + days);
    int found = NumberBefore(code, QLatin1Char('D'));
    // A W in the code overrides D: "2W" gives 14 days, while "1D2W" has no number before the W
    // ("1D2") and ends up unchanged.
    if (const int weeks = NumberBefore(code, QLatin1Char('W')); code.contains(QLatin1Char('W')))
        found = weeks == NotFound ? NotFound : 7 * weeks;
    if (found != NotFound)
        return TDateTime(ADate.Value() + found);
    if (const int months = NumberBefore(code, QLatin1Char('M')); months != NotFound)
        return IncMonth(ADate, months);
    return ADate;
}
