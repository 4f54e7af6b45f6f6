#pragma once

#include "Common/qmDBConfigRepository.h"
#include "Common/uQuorvelServiceHelper.h"

#include <memory>

// The server's configuration service: settings by key in its table configuration.
class TQuorvelDBConfigRepositoryServiceHelper : public TQuorvelServiceHelper
{
    Q_OBJECT
public:
    // A private instance, freed by whoever makes it.
    explicit TQuorvelDBConfigRepositoryServiceHelper(TComponent* AOwner = nullptr);
    ~TQuorvelDBConfigRepositoryServiceHelper() override;

    // The process-wide instance, made on first use.
    static TQuorvelDBConfigRepositoryServiceHelper* GetInstance();
    static void ReleaseInstance();

    // The stored value of the key, or ADefault when it has none.
    QVariant ReadSetting(const QString& AKey, const QVariant& ADefault, quint8 AFlag = 0);
    void WriteSetting(const QString& AKey, const QVariant& AValue, quint8 AFlag = 0);
    // The counter's stored value (0 when none), advanced by one in the same statement.
    int DrawCounter(const QString& AKey);
    // Later reads see the values stored now.
    void ResetQuery();
};

// The server's configuration table as a repository: each read and write is one call of
// the configuration service, by the key alone.
class TQuorvelDBConfigRepository : public TqmDBConfigRepository
{
    Q_OBJECT
public:
    TQuorvelDBConfigRepository(const QString& AName, const QString& ALocation);
    ~TQuorvelDBConfigRepository() override;

    QString GetNameFieldName() override { return QStringLiteral("CONFIGURATION_NAME"); }
    QString GetValueFieldName() override { return QStringLiteral("CONFIGURATION_VALUE"); }
    TQuorvelDBConfigRepositoryServiceHelper* ServiceHelper() const { return m_serviceHelper.get(); }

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

private:
    std::unique_ptr<TQuorvelDBConfigRepositoryServiceHelper> m_serviceHelper;
};
