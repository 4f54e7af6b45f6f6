/*
 * Gives the check-in screens forgiving reads of row values and settings, and an exact way to
 * compare money. RowText and RowInt both go through FieldOf, so a missing set, row or field yields
 * an empty text or 0 instead of an exception.
 */
#pragma once

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "vcl/Currency.h"

#include <QString>

#include <cmath>

// The row values, settings and money tests that return, check-in, back-up and changeovers share.
namespace CheckInSupport {

inline TField* FieldOf(TDataSet* ADataSet, const QString& AField)
{
    return ADataSet && ADataSet->Active() && !ADataSet->IsEmpty() ? ADataSet->FindField(AField) : nullptr;
}

inline QString RowText(TDataSet* ADataSet, const QString& AField)
{
    TField* f = FieldOf(ADataSet, AField);
    return f && !f->IsNull() ? f->AsString() : QString();
}

// A result of 0 can mean a stored 0, a null or no row at all; use FieldOf where the difference
// matters.
inline int RowInt(TDataSet* ADataSet, const QString& AField)
{
    TField* f = FieldOf(ADataSet, AField);
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

inline bool ReadBoolSetting(const char* AKey, bool ADefault)
{
    return QuorvelConfigManager()
        ->FindRepository(QuorvelDBSettings())
        ->ReadBool(QString::fromLatin1(AKey), nullptr, ADefault);
}

inline int ReadIntSetting(const char* AKey, int ADefault)
{
    return QuorvelConfigManager()
        ->FindRepository(QuorvelDBSettings())
        ->ReadInteger(QString::fromLatin1(AKey), nullptr, ADefault);
}

inline QString ReadStringSetting(const char* AKey)
{
    return QuorvelConfigManager()
        ->FindRepository(QuorvelDBSettings())
        ->ReadString(QString::fromLatin1(AKey), nullptr, QString());
}

// Money compared in whole ten-thousandths, so that float noise never crosses a limit.
inline qint64 Units(Currency AValue)
{
    // Rounds to the nearest unit instead of cutting off: 19.99 gives 199900 even if the product
    // lands a hair below it, where truncation would give 199899.
    return std::llround(AValue.ToDouble() * 10000.0);
}

} // namespace CheckInSupport
