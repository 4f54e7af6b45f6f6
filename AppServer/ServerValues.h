#pragma once

#include "vcl/Currency.h"

#include <QMetaType>
#include <QVariant>

// A money column's value as the database layer hands it over (a Currency for CURRENCY
// columns, else a plain number); 0 for null.
inline double MoneyValue(const QVariant& AValue)
{
    if (AValue.metaType() == QMetaType::fromType<Currency>())
        return AValue.value<Currency>().ToDouble();
    return AValue.toDouble();
}
