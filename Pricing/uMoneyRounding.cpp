/*
 * Does money arithmetic on whole raw units of 1/10000, with products held in 128 bits so that each
 * division starts from an exact value. PercentOf and PercentInGross stop at four places with
 * halves to even, and the VAT functions then round that result to the penny. The other penny
 * functions divide once, straight to pennies, with halves away from zero. Results of these
 * divisions pass through FromRaw, which guards the return to 64 bits.
 */
#include "Pricing/uMoneyRounding.h"

#include "vcl/Exceptions.h"

#include <QString>

#include <limits>

namespace {

using Int128 = __int128;

Int128 Magnitude(Int128 v)
{
    return v < 0 ? -v : v;
}

// numerator / denominator to the nearest integer, halves away from zero (denominator > 0).
Int128 DivideHalfAway(Int128 numerator, Int128 denominator)
{
    // Rounding works on the magnitude and restores the sign afterwards, so a charge and its refund
    // round alike.
    const Int128 q = Magnitude(numerator) / denominator;
    const Int128 r = Magnitude(numerator) % denominator;
    const Int128 rounded = r * 2 >= denominator ? q + 1 : q;
    return numerator < 0 ? -rounded : rounded;
}

// numerator / denominator to the nearest integer, halves to even (denominator > 0).
Int128 DivideHalfEven(Int128 numerator, Int128 denominator)
{
    const Int128 q = Magnitude(numerator) / denominator;
    const Int128 r = Magnitude(numerator) % denominator;
    // A tie moves up only from an odd quotient: 25 / 10 gives 2, 35 / 10 gives 4.
    const Int128 rounded = r * 2 > denominator || (r * 2 == denominator && q % 2 != 0) ? q + 1 : q;
    return numerator < 0 ? -rounded : rounded;
}

Currency FromRaw(Int128 raw)
{
    // The range is tested before the cast, which would otherwise silently change a value too large
    // for 64 bits.
    if (raw > Int128(std::numeric_limits<qint64>::max()) || raw < Int128(std::numeric_limits<qint64>::min()))
        throw EOverflow(QStringLiteral("Floating point overflow"));
    return Currency::FromRaw(qint64(raw));
}

constexpr Int128 RawPerPenny = Currency::Scale / 100;

} // namespace

Currency RoundToPennies(Currency AValue)
{
    // 2.675 is raw 26750, or 267.5 pennies; that rounds to 268 and goes back to raw 26800.
    return FromRaw(DivideHalfAway(AValue.Raw(), RawPerPenny) * RawPerPenny);
}

Currency ReadRateValue(const QString& AText)
{
    Currency value;
    if (AText.startsWith(u'+') || !Currency::TryParse(AText, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(AText));
    return value;
}

Currency PercentOf(Currency ABase, Currency APercent)
{
    // base x percent / 100, both in raw units of 1/10000.
    return FromRaw(DivideHalfEven(Int128(ABase.Raw()) * APercent.Raw(), Int128(100) * Currency::Scale));
}

Currency PercentInGross(Currency AGross, Currency APercent)
{
    // gross x p / (100 + p)
    const Int128 denominator = Int128(100) * Currency::Scale + APercent.Raw();
    // At -100 per cent the denominator is zero and below that negative, and DivideHalfEven needs
    // it positive.
    if (denominator <= 0)
        throw EInvalidArgument(QStringLiteral("A VAT rate of %1 % has no net amount").arg(APercent.ToString()));
    return FromRaw(DivideHalfEven(Int128(AGross.Raw()) * APercent.Raw(), denominator));
}

Currency VatOnNet(Currency ANet, Currency APercent)
{
    return RoundToPennies(PercentOf(ANet, APercent));
}

Currency VatInGross(Currency AGross, Currency APercent)
{
    return RoundToPennies(PercentInGross(AGross, APercent));
}

Currency QuotientToPennies(Currency ADividend, Currency ADivisor)
{
    if (ADivisor.Raw() == 0)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    // dividend / divisor in raw units is dividend x Scale / divisor; a penny is RawPerPenny.
    Int128 numerator = Int128(ADividend.Raw()) * Currency::Scale;
    Int128 denominator = Int128(ADivisor.Raw()) * RawPerPenny;
    // DivideHalfAway needs a positive denominator, so a negative divisor hands its sign to the
    // numerator.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    return FromRaw(DivideHalfAway(numerator, denominator) * RawPerPenny);
}

Currency GrossUpToPennies(Currency ANet, Currency APercent, Currency AOffset)
{
    // (net x (100 + p) + offset x 100) / 100, in raw units of 1/10000.
    const Int128 hundred = Int128(100) * Currency::Scale;
    // The offset is scaled like the product so that the sum is rounded once, not each part on its
    // own.
    const Int128 numerator = Int128(ANet.Raw()) * (hundred + APercent.Raw()) + Int128(AOffset.Raw()) * hundred;
    return FromRaw(DivideHalfAway(numerator, hundred * RawPerPenny) * RawPerPenny);
}

Currency ProductToPennies(Currency AQuantity, Currency APrice)
{
    const Int128 exact = Int128(AQuantity.Raw()) * APrice.Raw();
    return FromRaw(DivideHalfAway(exact, Int128(Currency::Scale) * RawPerPenny) * RawPerPenny);
}

Currency PercentToPennies(Currency ABase, Currency APercent, qint64 AItems)
{
    // The items are multiplied in before rounding: 10 per cent of 3.33 for 3 items is 0.999 and
    // gives 1.00, where rounding each item first would give 0.99.
    const Int128 exact = Int128(ABase.Raw()) * APercent.Raw() * AItems;
    return FromRaw(DivideHalfAway(exact, Int128(100) * Currency::Scale * RawPerPenny) * RawPerPenny);
}

TLineMoney SplitCharge(Currency ACharge, bool AGross, Currency APercent, bool AChargeVat)
{
    const Currency rounded = RoundToPennies(ACharge);
    // Without VAT the whole charge is the net, even when it is marked gross.
    if (!AChargeVat)
        return {rounded, Currency(0)};
    if (AGross) {
        // 10.00 gross at 20 per cent holds 1.67 VAT, which leaves 8.33 net.
        const Currency vat = VatInGross(rounded, APercent);
        return {rounded - vat, vat};
    }
    return {rounded, VatOnNet(rounded, APercent)};
}
