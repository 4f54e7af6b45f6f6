/*
 * Turns doubles and Currency amounts into whole numbers, rounds to powers of ten, and compares and
 * raises values. Routines that end in a qint64 from a double, and the two that round to a power of
 * ten, settle the whole number in floating point first and then pass it through ToInt64, which
 * throws EOverflow outside the 64-bit range. The Currency overloads stay in integer arithmetic and
 * need no such check. No state is kept between calls.
 */
#include "vcl/Rounding.h"

#include "vcl/Exceptions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double DoubleResolution = 1E-15 * 1000;

qint64 ToInt64(long double value)
{
    // Written as a negated range test so that NaN, which fails every comparison, throws too. The
    // test must precede the cast, which is undefined for a value out of range.
    if (!(value > -9223372036854775809.0L && value < 9223372036854775808.0L))
        throw EOverflow(QStringLiteral("Floating point overflow"));
    return static_cast<qint64>(value);
}

// Halves to even on the exact value; the fraction of a long double is exact.
long double RoundHalfEven(long double value)
{
    const long double whole = std::trunc(value);
    const long double rest = value - whole;
    if (std::fabs(rest) > 0.5L)
        return whole + (rest > 0 ? 1 : -1);
    // An exact half moves only when whole is odd: 3.5 becomes 4, 2.5 stays 2 and -2.5 stays -2.
    if (std::fabs(rest) == 0.5L && std::fmod(whole, 2.0L) != 0)
        return whole + (rest > 0 ? 1 : -1);
    return whole;
}

long double PowerOfTen(int exponent)
{
    long double result = 1.0L;
    for (int i = 0; i < exponent; ++i)
        result *= 10.0L;
    return result;
}

void CheckDigit(int digit)
{
    if (digit < -37 || digit > 37)
        throw EInvalidArgument(QStringLiteral("Invalid argument"));
}

} // namespace

qint64 Round(double value)
{
    if (std::isnan(value))
        throw EOverflow(QStringLiteral("Invalid floating point operation"));
    return ToInt64(RoundHalfEven(value));
}

qint64 Round(Currency value)
{
    // The remainder carries the sign of raw, so -1.5 splits into whole -1 and a negative half;
    // whole is odd and the result is -2.
    const qint64 raw = value.Raw();
    qint64 whole = raw / Currency::Scale;
    const qint64 rest = raw % Currency::Scale;
    const qint64 half = Currency::Scale / 2;
    if (std::llabs(rest) > half || (std::llabs(rest) == half && whole % 2 != 0))
        whole += rest > 0 ? 1 : -1;
    return whole;
}

qint64 Trunc(double value)
{
    if (std::isnan(value))
        throw EOverflow(QStringLiteral("Invalid floating point operation"));
    return ToInt64(std::trunc(value));
}

qint64 Trunc(Currency value)
{
    return value.Raw() / Currency::Scale;
}

double Frac(double value)
{
    return value - std::trunc(value);
}

double Int(double value)
{
    return std::trunc(value);
}

qint64 Ceil(double value)
{
    return ToInt64(std::ceil(value));
}

qint64 Floor(double value)
{
    return ToInt64(std::floor(value));
}

double RoundTo(double value, int digit)
{
    CheckDigit(digit);
    if (std::isnan(value))
        throw EOverflow(QStringLiteral("Invalid floating point operation"));
    // A negative digit scales by an exact power of ten, so that a binary half stays a half.
    if (digit < 0) {
        // The scaled value must fit 64 bits, not just the result: 1E10 at digit -10 becomes 1E20
        // and throws.
        const long double factor = PowerOfTen(-digit);
        return double(ToInt64(RoundHalfEven(value * factor)) / factor);
    }
    const long double factor = PowerOfTen(digit);
    return double(ToInt64(RoundHalfEven(value / factor)) * factor);
}

double SimpleRoundTo(double value, int digit)
{
    CheckDigit(digit);
    if (std::isnan(value))
        throw EOverflow(QStringLiteral("Invalid floating point operation"));
    // Adding a half with the sign of the value and then truncating moves halves away from zero:
    // -2.5 - 0.5 is -3.
    const long double half = value < 0 ? -0.5L : 0.5L;
    if (digit < 0) {
        const long double factor = PowerOfTen(-digit);
        return double(ToInt64(std::trunc(value * factor + half)) / factor);
    }
    const long double factor = PowerOfTen(digit);
    return double(ToInt64(std::trunc(value / factor + half)) * factor);
}

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    qint64 product = qint64(number) * numerator;
    qint64 divisor = denominator;
    // With the sign moved to the product, only the product decides which way to round: 7 / 2 is (7
    // + 1) / 2 = 4, -7 / 2 is (-7 - 1) / 2 = -4.
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    const qint64 result = product >= 0 ? (product + divisor / 2) / divisor : (product - divisor / 2) / divisor;
    if (result > 2147483647LL || result < -2147483647LL)
        return -1;
    return int(result);
}

bool SameValue(double a, double b, double epsilon)
{
    // The lower bound of DoubleResolution keeps the tolerance from shrinking to nothing when
    // either value is near zero.
    if (epsilon == 0)
        epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * DoubleResolution, DoubleResolution);
    return a > b ? (a - b) <= epsilon : (b - a) <= epsilon;
}

bool IsZero(double value, double epsilon)
{
    if (epsilon == 0)
        epsilon = DoubleResolution;
    return std::fabs(value) <= epsilon;
}

int Sign(double value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int Sign(qint64 value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

double IntPower(double base, int exponent)
{
    long double result = 1.0L;
    long double factor = base;
    // Widened before negation, since the lowest int has no positive int counterpart. The loop
    // squares factor once per bit of n: 3 to the 5th multiplies in 3 and then 81, giving 243.
    long long n = exponent < 0 ? -(long long)exponent : exponent;
    while (n > 0) {
        if (n & 1)
            result *= factor;
        factor *= factor;
        n >>= 1;
    }
    return double(exponent < 0 ? 1.0L / result : result);
}

double Power(double base, double exponent)
{
    if (exponent == 0.0)
        return 1.0;
    if (base == 0.0 && exponent > 0.0)
        return 0.0;
    // The bound guarantees that the cast to int fits; fractional, larger and infinite exponents go
    // to std::pow.
    if (std::trunc(exponent) == exponent && std::fabs(exponent) <= 2147483647.0)
        return IntPower(base, int(exponent));
    return std::pow(base, exponent);
}
