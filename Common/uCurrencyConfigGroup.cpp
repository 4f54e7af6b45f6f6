#include "Common/uCurrencyConfigGroup.h"

#include "vcl/FormatSettings.h"

#include <QLocale>

QString TCurrencyConfigGroup::GetCurrencyString() const
{
    const QString override = GetOverrideCurrencyString();
    if (!override.isEmpty())
        return override;
    // A machine without a locale of its own (C) has no symbol; the process-wide one stands in.
    const QString symbol = QLocale::system().currencySymbol();
    return symbol.isEmpty() ? FormatSettings().CurrencyString : symbol;
}
