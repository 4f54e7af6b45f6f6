#pragma once

#include "vcl/Currency.h"

#include <QString>

namespace GeneralFuncs {

// The characters AStart .. AStart + ACount - 1 of the text (from 1), stopping at its end;
// EAssertionFailed "midstr - midindex <= 0" for a start below 1.
QString MidStr(const QString& AText, int AStart, int ACount);
// 0 for an empty or blank text, else the text as an amount (EConvertError when malformed).
Currency SafeStrToCurr(const QString& AText);

} // namespace GeneralFuncs
