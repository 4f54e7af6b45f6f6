#pragma once

#include "vcl/Currency.h"

#include <QtGlobal>

// Delphi's rounding routines. Round rounds halves to even (banker's rounding); RoundTo does
// the same at a power of ten; SimpleRoundTo and MulDiv round halves away from zero.
// Results beyond the 64-bit range raise EOverflow.
qint64 Round(double value);
qint64 Round(Currency value);
qint64 Trunc(double value);
qint64 Trunc(Currency value);
double Frac(double value); // keeps the sign: Frac(-1.25) is -0.25
double Int(double value);  // toward zero
qint64 Ceil(double value);
qint64 Floor(double value);

// Rounds to a multiple of 10^digit, halves to even: RoundTo(1.235, -2) is 1.24,
// RoundTo(1234567, 3) is 1235000. digit runs from -37 to 37.
double RoundTo(double value, int digit);
// Rounds to a multiple of 10^digit, halves away from zero: SimpleRoundTo(-2.5, 0) is -3,
// SimpleRoundTo(0.125) is 0.13.
double SimpleRoundTo(double value, int digit = -2);

// number * numerator / denominator through a 64-bit product, rounded half away from zero;
// -1 when the denominator is 0 or the result leaves the 32-bit range, as Windows does.
int MulDiv(int number, int numerator, int denominator);

// Equal within epsilon; epsilon 0 means a resolution of 1E-12 relative to the smaller value.
bool SameValue(double a, double b, double epsilon = 0);
bool IsZero(double value, double epsilon = 0);
int Sign(double value); // -1, 0 or 1
int Sign(int value);
int Sign(qint64 value);
double IntPower(double base, int exponent);
double Power(double base, double exponent);
