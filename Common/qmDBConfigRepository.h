#pragma once

#include "Common/qmConfigManager.h"

class TqmDBDataProvider;

// Settings as rows of a name/value table held by a dataset provider.
class TqmDBConfigRepository : public TConfigRepository
{
    Q_OBJECT
public:
    using TConfigRepository::TConfigRepository;

    // The row whose name column equals the key, as the type asked for; the default when
    // there is none.
    QString ReadString(const QString& AKey, TConfigGroup* AGroup, const QString& ADefault) override;
    double ReadFloat(const QString& AKey, TConfigGroup* AGroup, double ADefault) override;
    int ReadInteger(const QString& AKey, TConfigGroup* AGroup, int ADefault) override;
    bool ReadBool(const QString& AKey, TConfigGroup* AGroup, bool ADefault) override;
    // Appends the row when there is none, sets the value and applies the updates.
    void WriteString(const QString& AKey, TConfigGroup* AGroup, const QString& AValue) override;
    void WriteFloat(const QString& AKey, TConfigGroup* AGroup, double AValue) override;
    void WriteInteger(const QString& AKey, TConfigGroup* AGroup, int AValue) override;
    void WriteBool(const QString& AKey, TConfigGroup* AGroup, bool AValue) override;

    virtual QString GetNameFieldName() = 0;
    virtual QString GetValueFieldName() = 0;

protected:
    TqmDBDataProvider* DBProvider() const;

private:
    bool Find(const QString& AKey, QVariant& AValue);
    void Write(const QString& AKey, const QVariant& AValue);
};
