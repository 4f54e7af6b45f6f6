#include "Common/uCurrencyConfigGroup.h"

#include <QLocale>

QString TCurrencyConfigGroup::GetCurrencyString() const
{
    const QString override = GetOverrideCurrencyString();
    return override.isEmpty() ? QLocale::system().currencySymbol() : override;
}
