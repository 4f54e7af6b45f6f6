#include "AppServer/ServerValues.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

Currency MoneyOf(const QVariant& AValue)
{
    if (!AValue.isValid() || AValue.isNull())
        return Currency(0);
    switch (AValue.metaType().id()) {
    case QMetaType::QString: {
        Currency value;
        // Spaces around the number are trimmed first, so " 12.3400 " parses as 12.34.
        return Currency::TryParse(AValue.toString().trimmed(), value) ? value : Currency(0);
    }
    case QMetaType::QByteArray: {
        Currency value;
        return Currency::TryParse(QString::fromLatin1(AValue.toByteArray()).trimmed(), value) ? value : Currency(0);
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::SChar: return Currency(qint64(AValue.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar: return Currency(qint64(AValue.toUInt()));
    default: break;
    }
    if (AValue.metaType() == QMetaType::fromType<Currency>())
        return AValue.value<Currency>();
    return Currency(AValue.toDouble());
}
