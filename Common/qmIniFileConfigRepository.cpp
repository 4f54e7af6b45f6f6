/*
 * Joins a key and its group's section into one compound key and passes each typed read or write to
 * the data provider. CreateDataProvider supplies the ini provider, which splits that key into
 * section and ident again. This class keeps no copy of the values.
 */
#include "Common/qmIniFileConfigRepository.h"

#include "Common/qmIniDataProvider.h"

namespace {

// Section "Screen" and key "Width" give "Screen.Width". Neither part should hold a dot: the
// provider cuts at the first and the last one, so section "Screen.Main" would be filed under
// "Screen".
QString CompoundKey(const QString& AKey, TConfigGroup* AGroup)
{
    return AGroup->GetSectionName() + u'.' + AKey;
}

} // namespace

TqmDataProvider* TqmIniFileConfigRepository::CreateDataProvider()
{
    // CompoundKey relies on this choice: another provider class would have to understand the same
    // dotted keys.
    return new TqmIniDataProvider();
}

QString TqmIniFileConfigRepository::ReadString(const QString& AKey, TConfigGroup* AGroup, const QString& ADefault)
{
    return DataProvider()->ReadString(CompoundKey(AKey, AGroup), ADefault);
}

double TqmIniFileConfigRepository::ReadFloat(const QString& AKey, TConfigGroup* AGroup, double ADefault)
{
    return DataProvider()->ReadFloat(CompoundKey(AKey, AGroup), ADefault);
}

int TqmIniFileConfigRepository::ReadInteger(const QString& AKey, TConfigGroup* AGroup, int ADefault)
{
    return DataProvider()->ReadInteger(CompoundKey(AKey, AGroup), ADefault);
}

bool TqmIniFileConfigRepository::ReadBool(const QString& AKey, TConfigGroup* AGroup, bool ADefault)
{
    return DataProvider()->ReadBool(CompoundKey(AKey, AGroup), ADefault);
}

void TqmIniFileConfigRepository::WriteString(const QString& AKey, TConfigGroup* AGroup, const QString& AValue)
{
    DataProvider()->WriteString(CompoundKey(AKey, AGroup), AValue);
}

void TqmIniFileConfigRepository::WriteFloat(const QString& AKey, TConfigGroup* AGroup, double AValue)
{
    DataProvider()->WriteFloat(CompoundKey(AKey, AGroup), AValue);
}

void TqmIniFileConfigRepository::WriteInteger(const QString& AKey, TConfigGroup* AGroup, int AValue)
{
    DataProvider()->WriteInteger(CompoundKey(AKey, AGroup), AValue);
}

void TqmIniFileConfigRepository::WriteBool(const QString& AKey, TConfigGroup* AGroup, bool AValue)
{
    DataProvider()->WriteBool(CompoundKey(AKey, AGroup), AValue);
}
