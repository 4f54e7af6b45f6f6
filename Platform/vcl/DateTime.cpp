/*
 * Converts, takes apart and shifts date-times held as a double: days since 30/12/1899, with the
 * time in the fraction. Before that epoch the fraction still counts forward from midnight, so
 * -1.25 is 06:00 on 29/12/1899 and plain arithmetic on the value misjudges durations. Most
 * functions therefore go through ToTimeStamp, which splits the value into a day number and
 * milliseconds, or through ToMilliseconds, which puts it on a continuous scale. The encoders check
 * their arguments; the Try forms return false where the others throw EConvertError.
 */
#include "vcl/DateTime.h"

#include "vcl/Exceptions.h"

#include <QTimeZone>

#include <cmath>

namespace {

constexpr qint64 MSecsPerDay = 86400000;
constexpr qint64 MSecsPerHour = 3600000;
constexpr qint64 MSecsPerMinute = 60000;
constexpr qint64 MSecsPerSecond = 1000;
// Days from 01/01/0001 to 30/12/1899, the day a time stamp counts as day 1.
constexpr qint64 DateDelta = 693594;
// Julian day of 30/12/1899, the epoch of TDateTime.
constexpr qint64 EpochJulianDay = 2415019;

// The first index is 1 for leap years. Column 0 is padding, so months index from 1.
constexpr int MonthDays[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

// A date-time as whole days since 01/01/0001 (day 1) and milliseconds into the day. The
// value is rounded to the millisecond, halves to even, before it is split: a negative value
// keeps its date toward zero and its time as the magnitude of the fraction.
struct TimeStamp
{
    qint64 date;
    qint64 time;
};

qint64 RoundHalfEven(double value)
{
    // The limit lies just under 2^63, so the cast below cannot overflow.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18)
        throw EOverflow(QStringLiteral("Floating point overflow"));
    const double whole = std::trunc(value);
    const double rest = value - whole; // exact
    qint64 result = qint64(whole);
    if (std::fabs(rest) > 0.5 || (std::fabs(rest) == 0.5 && (result % 2) != 0))
        result += rest > 0 ? 1 : -1;
    return result;
}

TimeStamp ToTimeStamp(TDateTime value)
{
    const qint64 ms = RoundHalfEven(value.Value() * double(MSecsPerDay));
    // -1.25 is -108000000 ms: the division gives day 693593 and the remainder's magnitude gives
    // 21600000 ms, 06:00.
    return {DateDelta + ms / MSecsPerDay, std::llabs(ms) % MSecsPerDay};
}

TDateTime FromTimeStamp(const TimeStamp& stamp)
{
    qint64 ms = (stamp.date - DateDelta) * MSecsPerDay;
    // The time takes the sign of the day part, undoing ToTimeStamp: day 693593 with 21600000 ms
    // gives -86400000 - 21600000 ms, or -1.25.
    ms += ms >= 0 ? stamp.time : -stamp.time;
    return double(ms) / double(MSecsPerDay);
}

// Milliseconds since 01/01/0001 on one continuous scale, so that differences and shifts of
// values before the epoch are real durations.
qint64 ToMilliseconds(TDateTime value)
{
    const TimeStamp stamp = ToTimeStamp(value);
    return stamp.date * MSecsPerDay + stamp.time;
}

TDateTime FromMilliseconds(qint64 ms)
{
    qint64 date = ms / MSecsPerDay;
    qint64 time = ms % MSecsPerDay;
    // C++ division truncates toward zero, so a negative remainder borrows a day to bring the time
    // into 0 to 86399999.
    if (time < 0) {
        time += MSecsPerDay;
        --date;
    }
    return FromTimeStamp({date, time});
}

TDateTime JoinDateAndTime(TDateTime date, TDateTime time)
{
    // A time of 0.25 joined to day -1 must give -1.25; adding it would give -0.75, which is
    // another day.
    return date.Value() >= 0 ? date.Value() + time.Value() : date.Value() - time.Value();
}

} // namespace

TDateTime TDateTime::DatePart() const
{
    return std::trunc(m_value);
}

TDateTime TDateTime::TimePart() const
{
    // Keeps the sign of the value: -1.25 yields -0.25.
    return m_value - std::trunc(m_value);
}

TDateTime TDateTime::FromQDate(const QDate& date)
{
    // An invalid date becomes 0.0, which cannot be told apart from midnight on 30/12/1899.
    if (!date.isValid())
        return 0.0;
    return double(date.toJulianDay() - EpochJulianDay);
}

TDateTime TDateTime::FromQTime(const QTime& time)
{
    if (!time.isValid())
        return 0.0;
    return double(time.msecsSinceStartOfDay()) / double(MSecsPerDay);
}

TDateTime TDateTime::FromQDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    // The double holds no time zone, so the value is brought to local time first.
    const QDateTime local = dateTime.toLocalTime();
    return JoinDateAndTime(FromQDate(local.date()), FromQTime(local.time()));
}

QDate TDateTime::ToQDate() const
{
    return QDate::fromJulianDay(ToTimeStamp(*this).date - DateDelta + EpochJulianDay);
}

QTime TDateTime::ToQTime() const
{
    return QTime::fromMSecsSinceStartOfDay(int(ToTimeStamp(*this).time));
}

QDateTime TDateTime::ToQDateTime() const
{
    return QDateTime(ToQDate(), ToQTime());
}

bool IsLeapYear(int year)
{
    return (year % 4 == 0) && ((year % 100 != 0) || (year % 400 == 0));
}

int DaysInAMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return 0;
    return MonthDays[IsLeapYear(year) ? 1 : 0][month];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        return false;
    if (day < 1 || day > DaysInAMonth(year, month))
        return false;
    const int* table = MonthDays[IsLeapYear(year) ? 1 : 0];
    // Turns the day of the month into the day of the year.
    for (int m = 1; m < month; ++m)
        day += table[m];
    const qint64 y = year - 1;
    // Counts the days of the full years before this one, with their leap days. For 01/01/1900, y
    // is 1899: 693135 + 474 - 18 + 4 + 1 - 693594 = 2.
    result = double(y * 365 + y / 4 - y / 100 + y / 400 + day - DateDelta);
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result)
{
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000)
        return false;
    const qint64 ms = hour * MSecsPerHour + min * MSecsPerMinute + sec * MSecsPerSecond + msec;
    result = double(ms) / double(MSecsPerDay);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return result;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime result;
    if (!TryEncodeTime(hour, min, sec, msec, result))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return result;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    return JoinDateAndTime(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    qint64 t = ToTimeStamp(value).date;
    // Days before 01/01/0001 decode to zeros, which YearOf, MonthOf and DayOf pass on.
    if (t <= 0) {
        year = month = day = 0;
        return;
    }
    constexpr qint64 D1 = 365;
    constexpr qint64 D4 = D1 * 4 + 1;
    constexpr qint64 D100 = D4 * 25 - 1;
    constexpr qint64 D400 = D100 * 4 + 1;
    // Made zero-based so that the divisions by 400, 100, 4 and 1 years fall on cycle boundaries.
    --t;
    qint64 y = 1 + (t / D400) * 400;
    t %= D400;
    qint64 i = t / D100;
    qint64 d = t % D100;
    // The last day of a 400-year cycle is one more than four centuries hold. For 31/12/2000, t is
    // 146096 and i is 4, so the day is handed back to the fourth century.
    if (i == 4) {
        --i;
        d += D100;
    }
    y += i * 100;
    y += (d / D4) * 4;
    d %= D4;
    i = d / D1;
    d %= D1;
    // The same correction for the last day of a leap year, the 366th, which would otherwise count
    // as a fifth year.
    if (i == 4) {
        --i;
        d += D1;
    }
    y += i;
    const int* table = MonthDays[IsLeapYear(int(y)) ? 1 : 0];
    int m = 1;
    while (d >= table[m]) {
        d -= table[m];
        ++m;
    }
    year = int(y);
    month = m;
    day = int(d) + 1;
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec)
{
    qint64 ms = ToTimeStamp(value).time;
    hour = int(ms / MSecsPerHour);
    ms %= MSecsPerHour;
    min = int(ms / MSecsPerMinute);
    ms %= MSecsPerMinute;
    sec = int(ms / MSecsPerSecond);
    msec = int(ms % MSecsPerSecond);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec)
{
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
}

TDateTime Now()
{
    return TDateTime::FromQDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    // Date and Time each read the clock anew, so a pair of calls around midnight may not belong
    // together; call Now once and split it instead.
    return Now().DatePart();
}

TDateTime Time()
{
    return Now().TimePart();
}

int DayOfWeek(TDateTime value)
{
    // Sunday is 1 and Saturday 7: 30/12/1899, day 693594, leaves 6 and gives 7.
    return int(ToTimeStamp(value).date % 7) + 1;
}

int DayOfTheWeek(TDateTime value)
{
    // Monday is 1 and Sunday 7, so the same Saturday gives 6.
    return int((ToTimeStamp(value).date - 1) % 7) + 1;
}

int YearOf(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    return y;
}

int MonthOf(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    return m;
}

int DayOf(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    return d;
}

int HourOf(TDateTime value)
{
    int h, n, s, z;
    DecodeTime(value, h, n, s, z);
    return h;
}

int MinuteOf(TDateTime value)
{
    int h, n, s, z;
    DecodeTime(value, h, n, s, z);
    return n;
}

int SecondOf(TDateTime value)
{
    int h, n, s, z;
    DecodeTime(value, h, n, s, z);
    return s;
}

TDateTime IncDay(TDateTime value, double days)
{
    // Accepts fractions of a day but adds them to the raw value, without the continuous scale that
    // IncHour and the smaller steps use.
    return value.Value() + days;
}

TDateTime IncHour(TDateTime value, qint64 hours)
{
    // Twelve hours after -1.25 is 18:00 the same day, -1.75; adding 0.5 to the value would give
    // -0.75, a day later.
    return FromMilliseconds(ToMilliseconds(value) + hours * MSecsPerHour);
}

TDateTime IncMinute(TDateTime value, qint64 minutes)
{
    return FromMilliseconds(ToMilliseconds(value) + minutes * MSecsPerMinute);
}

TDateTime IncSecond(TDateTime value, qint64 seconds)
{
    return FromMilliseconds(ToMilliseconds(value) + seconds * MSecsPerSecond);
}

TDateTime IncMonth(TDateTime value, int months)
{
    int year, month, day;
    DecodeDate(value, year, month, day);
    const int sign = months >= 0 ? 1 : -1;
    year += months / 12;
    month += months % 12;
    // At most one year is carried, as the remainder is under twelve. January 2024 less 13 months
    // goes to month 0 of 2023, then to December 2022.
    if (month < 1 || month > 12) {
        year += sign;
        month -= 12 * sign;
    }
    // The day is cut to the length of the target month: 31/01/2024 plus one month is 29/02/2024.
    // The cut is not undone by a later step. A year outside 1 to 9999 makes EncodeDate throw.
    day = qMin(day, DaysInAMonth(year, month));
    const TDateTime date = EncodeDate(year, month, day);
    const double time = std::fabs(value.Value() - std::trunc(value.Value()));
    return date.Value() >= 0 ? date.Value() + time : date.Value() - time;
}

TDateTime IncYear(TDateTime value, int years)
{
    return IncMonth(value, years * 12);
}

TDateTime StartOfTheDay(TDateTime value)
{
    return value.DatePart();
}

TDateTime EndOfTheDay(TDateTime value)
{
    int y, m, d;
    DecodeDate(value, y, m, d);
    return EncodeDateTime(y, m, d, 23, 59, 59, 999);
}

qint64 MilliSecondsBetween(TDateTime a, TDateTime b)
{
    // The gap is absolute, so argument order does not matter. The larger units below divide it and
    // drop the rest, so 23 hours across midnight are 0 days.
    return std::llabs(ToMilliseconds(a) - ToMilliseconds(b));
}

qint64 SecondsBetween(TDateTime a, TDateTime b)
{
    return MilliSecondsBetween(a, b) / MSecsPerSecond;
}

qint64 MinutesBetween(TDateTime a, TDateTime b)
{
    return MilliSecondsBetween(a, b) / MSecsPerMinute;
}

qint64 HoursBetween(TDateTime a, TDateTime b)
{
    return MilliSecondsBetween(a, b) / MSecsPerHour;
}

qint64 DaysBetween(TDateTime a, TDateTime b)
{
    return MilliSecondsBetween(a, b) / MSecsPerDay;
}

bool SameDate(TDateTime a, TDateTime b)
{
    return std::trunc(a.Value()) == std::trunc(b.Value());
}

bool SameDateTime(TDateTime a, TDateTime b)
{
    return ToMilliseconds(a) == ToMilliseconds(b);
}

int CompareDateTime(TDateTime a, TDateTime b)
{
    // Compared as milliseconds because raw values order wrongly before the epoch: -1.25 is earlier
    // than -1.75. Values that round to the same millisecond are equal.
    const qint64 ma = ToMilliseconds(a);
    const qint64 mb = ToMilliseconds(b);
    return ma < mb ? -1 : (ma > mb ? 1 : 0);
}
