/*
 * Works out ages in two separate ways. WholeYears compares calendar dates and ignores the time of
 * day, while GetAgeText divides day spans by average year and month lengths to build a text,
 * stepping an anchor date forward so that each unit counts only what the larger one left over.
 */
#include "uDateFuncs.h"

#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"

#include <cmath>

namespace {

double Span(TDateTime A, TDateTime B)
{
    return std::fabs(B.Value() - A.Value());
}

QString Unit(int ACount, const char* AWord)
{
    return QString::number(ACount) + u' ' + QString::fromLatin1(AWord) + (ACount > 1 ? QStringLiteral("s") : QString());
}

} // namespace

int TDateFuncs::WholeYears(TDateTime AFrom, TDateTime ATo)
{
    int y1, m1, d1, y2, m2, d2;
    DecodeDate(AFrom, y1, m1, d1);
    DecodeDate(ATo, y2, m2, d2);
    int years = y2 - y1;
    if (m2 < m1 || (m2 == m1 && d2 < d1))
        --years;
    return years;
}

QString TDateFuncs::GetAgeText(TDateTime ADate, TDateTime AToday)
{
    const TDateTime today(std::floor(AToday.Value()));
    // A date of birth still to come has no age.
    if (std::floor(ADate.Value()) > today.Value())
        throw Exception(QStringLiteral("The date of birth %1 is in the future")
                            .arg(FormatDateTime(QStringLiteral("dd/mm/yyyy"), ADate)));
    int years = int(Span(ADate, today) / 365.25);
    int y1, m1, d1, y2, m2, d2;
    DecodeDate(ADate, y1, m1, d1);
    DecodeDate(today, y2, m2, d2);
    // On the anniversary the division can fall short: 01/03/2001 to 01/03/2002 is 365 days, and
    // 365 / 365.25 truncates to 0. The calendar years give 1.
    if (m1 == m2 && d1 == d2 && y1 != y2)
        years = std::abs(y2 - y1);
    TDateTime anchor = IncYear(ADate, ADate.Value() <= today.Value() ? years : -years);
    const int months = int(Span(anchor, today) / 30.4375);
    anchor = IncMonth(anchor, anchor.Value() <= today.Value() ? months : -months);
    const int days = int(Span(anchor, today));
    QString dayText = QString::number(days) + QStringLiteral(" day") + (days > 1 ? QStringLiteral("s old") : QString());
    return Unit(years, "year") + QStringLiteral(", ") + Unit(months, "month") + QStringLiteral(" and ") + dayText;
}
