#pragma once

#include "vcl/Currency.h"

class QString;

// The rounding rules of money, shared by the client and the server so that both price a
// hire to the same penny. Every rule works on exact four-decimal values, never on doubles.

// Line and invoice totals: to the penny, halves away from zero (2.675 is 2.68, -0.005 -0.01).
Currency RoundToPennies(Currency AValue);

// A rate value as a rate string writes it: exactly four places ("19.99" is 19.9900); more
// places round to four, halves to even. Text that is no decimal number raises EConvertError.
Currency ReadRateValue(const QString& AText);

// APercent per cent of ABase, and the part APercent of AGross that is VAT (g x p / (100 + p)),
// exactly to four places, halves to even: the first step of the VAT calculator's rule, for
// amounts it still adds to before rounding to the penny.
Currency PercentOf(Currency ABase, Currency APercent);
Currency PercentInGross(Currency AGross, Currency APercent);

// The VAT calculator's rule: the exact VAT taken to four places (halves to even), then to the
// penny halves away from zero: 20 % of 5.0248 (1.00496) is 1.0050 and so 1.01.
// APercent is a percentage with up to four places (17.5 is 17.5 %).
Currency VatOnNet(Currency ANet, Currency APercent);
// The VAT held in a gross amount, g x p / (100 + p), by the same rule.
Currency VatInGross(Currency AGross, Currency APercent);

// ADividend / ADivisor to the penny halves away from zero, on the exact quotient: the price
// of one of several items, or (with ADividend an amount times whole days) a share of a charge
// pro rata. EZeroDivide on a zero divisor.
Currency QuotientToPennies(Currency ADividend, Currency ADivisor);

// ANet with APercent per cent added (n x (100 + p) / 100), plus AOffset, to the penny halves
// away from zero on the exact value: a net amount grossed up, or the gross discount that
// brings a booking to a gross total.
Currency GrossUpToPennies(Currency ANet, Currency APercent, Currency AOffset = Currency(0));

// A quantity of four places (litres of fuel) times a price per unit, to the penny halves away
// from zero on the exact product: 33.3333 l at 1.4595 (48.64995135) is 48.65.
Currency ProductToPennies(Currency AQuantity, Currency APrice);

// APercent per cent of ABase times AItems, to the penny halves away from zero.
Currency PercentToPennies(Currency ABase, Currency APercent, qint64 AItems = 1);

// Net and VAT of one charge line. A net charge is rounded to the penny and its VAT taken on
// that net; a gross charge is rounded to the penny, its VAT taken out of it and the net is
// the rest, so net + VAT is the rounded gross exactly.
struct TLineMoney
{
    Currency Net, Vat;
};
TLineMoney SplitCharge(Currency ACharge, bool AGross, Currency APercent, bool AChargeVat);
