/*
 * Reads service arguments by position; DateArg tries the typed dates before it falls back to a
 * number.
 */
#include "AppServer/ServiceArgs.h"

#include "vcl/Exceptions.h"

#include <QDate>
#include <QDateTime>

QString TextArg(const QVariantList& AArgs, int AIndex)
{
    // An index beyond the list gives an invalid variant, so a short argument list reads as empty
    // text.
    const QVariant v = AArgs.value(AIndex);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

TDateTime DateArg(const QVariantList& AArgs, int AIndex)
{
    const QVariant v = AArgs.value(AIndex);
    if (v.userType() == qMetaTypeId<TDateTime>())
        return v.value<TDateTime>();
    if (v.typeId() == QMetaType::QDateTime)
        return TDateTime::FromQDateTime(v.toDateTime());
    if (v.typeId() == QMetaType::QDate)
        return TDateTime::FromQDate(v.toDate());
    bool ok = false;
    // Numeric text converts too: "45000.5" is noon of day 45000. A missing argument fails here and
    // raises.
    const double d = v.toDouble(&ok);
    if (!ok)
        throw Exception(QStringLiteral("Argument %1 is not a date").arg(AIndex));
    return d;
}
