#pragma once

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QTime>
#include <QtGlobal>

// Delphi's TDateTime: days since 30/12/1899 in a double; the integral part is the date,
// the fraction the time of day. Negative values count back from the epoch with the time
// still positive in the fraction (-1.25 is 29/12/1899 06:00), as Delphi does.
// It converts implicitly to and from double so that the system's arithmetic reads as
// written (date + 1, Trunc(date), end - start in days); as a QVariant it stays a date.
class TDateTime
{
public:
    constexpr TDateTime() = default;
    constexpr TDateTime(double value) : m_value(value) {}
    constexpr operator double() const { return m_value; }
    constexpr double Value() const { return m_value; }

    // The date part (Trunc) and the time part (Frac) as date-times.
    TDateTime DatePart() const;
    TDateTime TimePart() const;

    // Conversions to and from Qt; an invalid QDate/QDateTime converts to 0.
    static TDateTime FromQDate(const QDate& date);
    static TDateTime FromQTime(const QTime& time);
    static TDateTime FromQDateTime(const QDateTime& dateTime);
    QDate ToQDate() const;
    QTime ToQTime() const;         // rounded to the nearest millisecond
    QDateTime ToQDateTime() const; // local time

private:
    double m_value = 0.0;
};

Q_DECLARE_METATYPE(TDateTime)

// The calendar of the system; errors raise EConvertError with Delphi's messages
// ("Invalid argument to date encode", "Invalid argument to time encode").
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min, int& sec, int& msec);

TDateTime Now();
TDateTime Date();
TDateTime Time();

int DayOfWeek(TDateTime value);    // Sunday = 1 … Saturday = 7 (SysUtils)
int DayOfTheWeek(TDateTime value); // Monday = 1 … Sunday = 7 (ISO, DateUtils)
bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);

int YearOf(TDateTime value);
int MonthOf(TDateTime value);
int DayOf(TDateTime value);
int HourOf(TDateTime value);
int MinuteOf(TDateTime value);
int SecondOf(TDateTime value);

TDateTime IncDay(TDateTime value, double days = 1);
TDateTime IncHour(TDateTime value, qint64 hours = 1);
TDateTime IncMinute(TDateTime value, qint64 minutes = 1);
TDateTime IncSecond(TDateTime value, qint64 seconds = 1);
TDateTime IncMonth(TDateTime value, int months = 1); // clamps the day to the month's end
TDateTime IncYear(TDateTime value, int years = 1);
TDateTime StartOfTheDay(TDateTime value);
TDateTime EndOfTheDay(TDateTime value); // 23:59:59.999

// Whole periods between two date-times, as DateUtils counts them.
qint64 DaysBetween(TDateTime a, TDateTime b);
qint64 HoursBetween(TDateTime a, TDateTime b);
qint64 MinutesBetween(TDateTime a, TDateTime b);
qint64 SecondsBetween(TDateTime a, TDateTime b);
qint64 MilliSecondsBetween(TDateTime a, TDateTime b);
bool SameDate(TDateTime a, TDateTime b);
bool SameDateTime(TDateTime a, TDateTime b);   // equal to the millisecond
int CompareDateTime(TDateTime a, TDateTime b); // -1, 0, 1 to the millisecond
