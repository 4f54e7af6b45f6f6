#pragma once

#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <limits>

// Delphi's Currency: a fixed-point value with four decimals held as a 64-bit integer
// scaled by 10000. Sums and differences are exact; products and quotients round to the
// nearest 4th decimal, halves to even, as the FPU does for Delphi.
class Currency
{
public:
    static constexpr qint64 Scale = 10000;
    // The whole numbers a Currency holds: ±922,337,203,685,477.
    static constexpr qint64 MaxWhole = std::numeric_limits<qint64>::max() / Scale;
    static constexpr qint64 MinWhole = std::numeric_limits<qint64>::min() / Scale;

    constexpr Currency() = default;
    Currency(double value); // rounds to 4 decimals, halves to even; EOverflow when out of range
    constexpr Currency(int value) : m_raw(qint64(value) * Scale) {}
    constexpr Currency(qint64 value) : m_raw(Scaled(value)) {} // EOverflow beyond the whole range

    static constexpr Currency FromRaw(qint64 raw)
    {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    constexpr qint64 Raw() const { return m_raw; }
    double ToDouble() const { return double(m_raw) / double(Scale); }
    explicit operator double() const { return ToDouble(); }

    // Plain text with up to four decimals, '.' as separator, no trailing zeros ("12.5").
    QString ToString() const;
    // Parses "12.3456", "-0.5", "12" with '.' as separator; false on anything else.
    static bool TryParse(const QString& text, Currency& result);

    // Sums, differences, products and quotients beyond the 64-bit range raise EOverflow.
    Currency operator-() const
    {
        qint64 r;
        if (__builtin_sub_overflow(qint64(0), m_raw, &r))
            RaiseOverflow();
        return FromRaw(r);
    }
    Currency operator+(Currency o) const
    {
        qint64 r;
        if (__builtin_add_overflow(m_raw, o.m_raw, &r))
            RaiseOverflow();
        return FromRaw(r);
    }
    Currency operator-(Currency o) const
    {
        qint64 r;
        if (__builtin_sub_overflow(m_raw, o.m_raw, &r))
            RaiseOverflow();
        return FromRaw(r);
    }
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const; // EZeroDivide on zero
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    Currency& operator*=(Currency o) { return *this = *this * o; }
    Currency& operator/=(Currency o) { return *this = *this / o; }

    friend constexpr bool operator==(Currency a, Currency b) { return a.m_raw == b.m_raw; }
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.m_raw <=> b.m_raw; }

private:
    [[noreturn]] static void RaiseOverflow();
    static constexpr qint64 Scaled(qint64 whole)
    {
        qint64 r = 0;
        if (__builtin_mul_overflow(whole, Scale, &r))
            RaiseOverflow();
        return r;
    }

    qint64 m_raw = 0;
};

Q_DECLARE_METATYPE(Currency)
