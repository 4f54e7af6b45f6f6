/*
 * Binds the configuration repository interface to ini storage by overriding its typed reads and
 * writes and the factory for its data provider.
 */
#pragma once

#include "Common/qmConfigManager.h"

// Settings in an ini file: a key lives under the asking group's section.
class TqmIniFileConfigRepository : public TConfigRepository
{
    Q_OBJECT
public:
    using TConfigRepository::TConfigRepository;

    // AGroup must not be null in these reads and writes, because its section name is fetched
    // without a check to form the first part of the stored key.
    QString ReadString(const QString& AKey, TConfigGroup* AGroup, const QString& ADefault) override;
    double ReadFloat(const QString& AKey, TConfigGroup* AGroup, double ADefault) override;
    int ReadInteger(const QString& AKey, TConfigGroup* AGroup, int ADefault) override;
    bool ReadBool(const QString& AKey, TConfigGroup* AGroup, bool ADefault) override;
    void WriteString(const QString& AKey, TConfigGroup* AGroup, const QString& AValue) override;
    void WriteFloat(const QString& AKey, TConfigGroup* AGroup, double AValue) override;
    void WriteInteger(const QString& AKey, TConfigGroup* AGroup, int AValue) override;
    void WriteBool(const QString& AKey, TConfigGroup* AGroup, bool AValue) override;

protected:
    TqmDataProvider* CreateDataProvider() override;
};
