/*
 * Does the Currency work that needs more than 64 bits or a text form. Products and quotients are
 * formed in 128 bits, rounded by DivideHalfEven and narrowed by Checked, so an intermediate may
 * exceed the range as long as the result fits. Parsing follows the same rounding rule but reports
 * failure by its return value instead of an exception.
 */
#include "vcl/Currency.h"

#include "vcl/Exceptions.h"

#include <cmath>
#include <limits>

namespace {

using Int128 = __int128;

constexpr Int128 MaxRaw = std::numeric_limits<qint64>::max();
constexpr Int128 MinRaw = std::numeric_limits<qint64>::min();

// Quotient of two 128-bit integers rounded to the nearest, halves to even.
Int128 DivideHalfEven(Int128 numerator, Int128 denominator)
{
    Int128 quotient = numerator / denominator;
    Int128 remainder = numerator % denominator;
    if (remainder != 0) {
        const Int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
        const Int128 magnitude = denominator < 0 ? -denominator : denominator;
        // The sign comes from the operands because the quotient may be zero: -7 / 10 truncates to
        // 0 and must round to -1.
        const bool negative = (numerator < 0) != (denominator < 0);
        // On a tie only an odd quotient moves: -25 / 10 stays at -2, while -35 / 10 goes from -3
        // to -4.
        if (twice > magnitude || (twice == magnitude && (quotient % 2) != 0))
            quotient += negative ? -1 : 1;
    }
    return quotient;
}

qint64 Checked(Int128 raw)
{
    if (raw > MaxRaw || raw < MinRaw)
        throw EOverflow(QStringLiteral("Floating point overflow"));
    return qint64(raw);
}

} // namespace

void Currency::RaiseOverflow()
{
    throw EOverflow(QStringLiteral("Floating point overflow"));
}

Currency::Currency(double value)
{
    if (std::isnan(value))
        throw EOverflow(QStringLiteral("Invalid floating point operation"));
    // The product is taken in extended precision and rounded to even, as the FPU stores it.
    const long double scaled = std::rint(static_cast<long double>(value) * 10000.0L);
    // The upper bound is exclusive because 2^63 itself does not fit in qint64. Infinities fail
    // here too.
    if (!(scaled >= -9223372036854775808.0L && scaled < 9223372036854775808.0L))
        RaiseOverflow();
    m_raw = static_cast<qint64>(scaled);
}

Currency Currency::operator*(Currency o) const
{
    // The raw product carries the scale twice, so one is divided out: 1.5 * 0.25 is 15000 * 2500 /
    // 10000 = 3750, or 0.375.
    return FromRaw(Checked(DivideHalfEven(Int128(m_raw) * o.m_raw, Scale)));
}

Currency Currency::operator/(Currency o) const
{
    if (o.m_raw == 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    // Scaling the dividend first keeps the four decimals: 1 / 3 is 100000000 / 30000, rounded to
    // 3333, or 0.3333.
    return FromRaw(Checked(DivideHalfEven(Int128(m_raw) * Scale, o.m_raw)));
}

QString Currency::ToString() const
{
    const bool negative = m_raw < 0;
    // Through unsigned so that the smallest value has a magnitude too.
    const quint64 magnitude = negative ? 0 - quint64(m_raw) : quint64(m_raw);
    QString text = QString::number(magnitude / Scale);
    quint64 fraction = magnitude % Scale;
    if (fraction != 0) {
        // The padding keeps leading zeros: raw 10500 leaves 500, which becomes "0500" and then
        // "05", giving "1.05".
        QString digits = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

bool Currency::TryParse(const QString& text, Currency& result)
{
    int i = 0;
    const int n = text.size();
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    Int128 raw = 0;
    int digits = 0;
    while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
        raw = raw * 10 + (text[i++].unicode() - '0');
        ++digits;
        // Stopping here keeps a long run of digits from overflowing even the 128-bit value.
        if (raw > MaxRaw)
            return false;
    }
    raw *= Scale;
    int decimals = 0;
    Int128 extra = 0; // digits beyond the fourth decimal
    Int128 extraScale = 1;
    bool sticky = false; // a non-zero digit past those kept in extra
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        Int128 step = Scale / 10;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            const int digit = text[i++].unicode() - '0';
            if (decimals < 4) {
                raw += digit * step;
                step /= 10;
            } else if (extraScale < Int128(1000000000000000000LL)) {
                extra = extra * 10 + digit;
                extraScale *= 10;
            } else if (digit != 0) {
                sticky = true;
            }
            ++decimals;
            ++digits;
        }
    }
    // At least one digit is needed on either side of the point, so "5." and ".5" parse but "." and
    // "-" do not.
    if (i != n || digits == 0)
        return false;
    if (extraScale > 1) {
        const Int128 twice = extra * 2;
        // "0.00015" leaves raw 1 and an exact tie, so it rounds to 0.0002; "0.00005" rounds to 0.
        if (twice > extraScale || (twice == extraScale && (sticky || raw % 2 != 0)))
            raw += 1;
    }
    if (negative)
        raw = -raw;
    // Tested after the sign is applied, since the smallest value has no positive counterpart. The
    // result is untouched on failure.
    if (raw > MaxRaw || raw < MinRaw)
        return false;
    result = FromRaw(qint64(raw));
    return true;
}
