/*
 * Wraps two text helpers with stricter or more lenient input rules than the general routines they
 * call.
 */
#include "AccountingInterface/GeneralFuncs.h"

#include "Common/uQuorvelApplication.h"
#include "vcl/NumberFormat.h"
#include "vcl/StrUtils.h"

namespace GeneralFuncs {

QString MidStr(const QString& AText, int AStart, int ACount)
{
    if (AStart <= 0)
        throw EAssertionFailed(QStringLiteral("midstr - midindex <= 0"));
    // The leading :: selects the global function; without it this function would call itself.
    return ::MidStr(AText, AStart, ACount);
}

Currency SafeStrToCurr(const QString& AText)
{
    if (AText.trimmed().isEmpty())
        return Currency();
    return StrToCurr(AText);
}

} // namespace GeneralFuncs
