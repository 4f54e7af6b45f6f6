/*
 * Keeps each setting as one row of a name/value dataset and converts its value to and from the
 * type asked for. Reads go through Find and writes through Write, which stores text whatever the
 * type. Both post a pending edit and move the cursor of the provider's current dataset, so other
 * users of that provider see its record change. The group is ignored, so equal keys of two groups
 * share a row.
 */
#include "Common/qmDBConfigRepository.h"

#include "Common/qmDataProvider.h"
#include "memtable/DataSet.h"
#include "vcl/Variants.h"

TqmDBDataProvider* TqmDBConfigRepository::DBProvider() const
{
    return qobject_cast<TqmDBDataProvider*>(DataProvider());
}

bool TqmDBConfigRepository::Find(const QString& AKey, QVariant& AValue)
{
    TqmDBDataProvider* provider = DBProvider();
    // Stores a pending edit before the cursor moves, and throws when the provider is not
    // connected, so ds needs no null test below.
    provider->Post();
    TDataSet* ds = provider->CurrentDataset();
    if (!ds->Locate(GetNameFieldName(), AKey))
        return false;
    // A row counts as found even when its value is Null; the default is for a missing row only.
    AValue = ds->FieldByName(GetValueFieldName())->Value();
    return true;
}

void TqmDBConfigRepository::Write(const QString& AKey, const QVariant& AValue)
{
    TqmDBDataProvider* provider = DBProvider();
    provider->Post();
    TDataSet* ds = provider->CurrentDataset();
    if (!ds->Locate(GetNameFieldName(), AKey)) {
        provider->Append();
        provider->SetFieldValue(GetNameFieldName(), AKey);
        // Posting the name first leaves one path for old and new rows: SetFieldValue below reopens
        // the row for editing.
        provider->Post();
    }
    provider->SetFieldValue(GetValueFieldName(), AValue);
    provider->Post();
    provider->ApplyUpdates();
}

QString TqmDBConfigRepository::ReadString(const QString& AKey, TConfigGroup*, const QString& ADefault)
{
    QVariant v;
    return Find(AKey, v) ? VarToStr(v) : ADefault;
}

double TqmDBConfigRepository::ReadFloat(const QString& AKey, TConfigGroup*, double ADefault)
{
    QVariant v;
    return Find(AKey, v) ? ConfigVariantToFloat(v) : ADefault;
}

int TqmDBConfigRepository::ReadInteger(const QString& AKey, TConfigGroup*, int ADefault)
{
    QVariant v;
    return Find(AKey, v) ? VarAsInteger(v) : ADefault;
}

bool TqmDBConfigRepository::ReadBool(const QString& AKey, TConfigGroup*, bool ADefault)
{
    QVariant v;
    return Find(AKey, v) ? VarAsBoolean(v) : ADefault;
}

void TqmDBConfigRepository::WriteString(const QString& AKey, TConfigGroup*, const QString& AValue)
{
    Write(AKey, AValue);
}

void TqmDBConfigRepository::WriteFloat(const QString& AKey, TConfigGroup*, double AValue)
{
    Write(AKey, ConfigFloatToText(AValue));
}

void TqmDBConfigRepository::WriteInteger(const QString& AKey, TConfigGroup*, int AValue)
{
    Write(AKey, QString::number(AValue));
}

void TqmDBConfigRepository::WriteBool(const QString& AKey, TConfigGroup*, bool AValue)
{
    Write(AKey, AValue ? QStringLiteral("True") : QStringLiteral("False"));
}
