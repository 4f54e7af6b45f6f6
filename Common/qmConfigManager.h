#pragma once

#include "vcl/Classes.h"
#include "vcl/Exceptions.h"

#include <QList>
#include <QPair>
#include <QVariant>
#include <QString>
#include <QStringList>

#include <memory>

class TConfigGroup;
class TConfigSettingBase;
class TqmDataProvider;

// A configuration error. Creating one writes "EqmConfigManagerException : " and the
// message to the application log at ERROR.
class EqmConfigManagerException : public Exception
{
public:
    explicit EqmConfigManagerException(const QString& message = QString());
};

// Reads and writes settings by key for the group that asks (the group names the ini
// section).
class TConfigFiler : public TComponent
{
    Q_OBJECT
public:
    using TComponent::TComponent;

    virtual QString ReadString(const QString& AKey, TConfigGroup* AGroup, const QString& ADefault) = 0;
    virtual double ReadFloat(const QString& AKey, TConfigGroup* AGroup, double ADefault) = 0;
    virtual int ReadInteger(const QString& AKey, TConfigGroup* AGroup, int ADefault) = 0;
    virtual bool ReadBool(const QString& AKey, TConfigGroup* AGroup, bool ADefault) = 0;
    virtual void WriteString(const QString& AKey, TConfigGroup* AGroup, const QString& AValue) = 0;
    virtual void WriteFloat(const QString& AKey, TConfigGroup* AGroup, double AValue) = 0;
    virtual void WriteInteger(const QString& AKey, TConfigGroup* AGroup, int AValue) = 0;
    virtual void WriteBool(const QString& AKey, TConfigGroup* AGroup, bool AValue) = 0;
};

// One named store of settings over a data provider it owns, opened at its location (an
// ini file path or a query name) when the repository is set up.
class TConfigRepository : public TConfigFiler
{
    Q_OBJECT
public:
    TConfigRepository(const QString& AName, const QString& ALocation);
    ~TConfigRepository() override;

    QString GetRepositoryName() const { return m_name; }
    QString Location() const { return m_location; }
    TqmDataProvider* DataProvider() const { return m_dataProvider; }

    // Creates the provider and opens it at the location; run once after construction.
    virtual void Setup();

protected:
    // A new provider, owned by the repository.
    virtual TqmDataProvider* CreateDataProvider() = 0;

private:
    TqmDataProvider* m_dataProvider = nullptr;
    QString m_name;
    QString m_location;
};

// Floating-point settings are stored with "." whatever the process-wide decimal separator,
// so a stored value keeps its meaning on every machine. Reading also accepts a value that
// was stored with the process-wide separator.
QString ConfigFloatToText(double AValue);
bool ConfigTextToFloat(const QString& AText, double& AValue);

// Owns every setting group and every repository and routes each read and write to the
// repository the group binds the key to. Subclasses create their groups and repositories
// in the two Initialize operations, which Setup runs after construction.
class TqmConfigManager : public TConfigFiler
{
    Q_OBJECT
public:
    explicit TqmConfigManager(TComponent* AOwner = nullptr);
    ~TqmConfigManager() override;

    // InitializeConfigGroups, then InitializeRepositories.
    void Setup();
    virtual void WriteDefaultSettings() {}

    template <class G>
    G* AddConfigGroup()
    {
        auto group = std::make_unique<G>(this);
        group->Setup();
        return static_cast<G*>(AppendGroup(group.release()));
    }
    template <class R>
    TConfigRepository* AddRepository(const QString& AName, const QString& ALocation)
    {
        auto repository = std::make_unique<R>(AName, ALocation);
        repository->Setup();
        return AppendRepository(repository.release());
    }
    // The first repository of exactly that name; EqmConfigManagerException "Unable to
    // retrieve the following repository: <name>. Repo count :<n>" when there is none.
    TConfigRepository* FindRepository(const QString& AName) const;
    int RepositoryCount() const { return int(m_repositories.size()); }
    int GroupCount() const { return int(m_groups.size()); }

    QString ReadString(const QString& AKey, TConfigGroup* AGroup, const QString& ADefault) override;
    double ReadFloat(const QString& AKey, TConfigGroup* AGroup, double ADefault) override;
    int ReadInteger(const QString& AKey, TConfigGroup* AGroup, int ADefault) override;
    bool ReadBool(const QString& AKey, TConfigGroup* AGroup, bool ADefault) override;
    void WriteString(const QString& AKey, TConfigGroup* AGroup, const QString& AValue) override;
    void WriteFloat(const QString& AKey, TConfigGroup* AGroup, double AValue) override;
    void WriteInteger(const QString& AKey, TConfigGroup* AGroup, int AValue) override;
    void WriteBool(const QString& AKey, TConfigGroup* AGroup, bool AValue) override;

protected:
    virtual void InitializeConfigGroups() = 0;
    virtual void InitializeRepositories() = 0;

private:
    TConfigGroup* AppendGroup(TConfigGroup* AGroup);
    TConfigRepository* AppendRepository(TConfigRepository* ARepository);
    TConfigRepository* RepositoryFor(const QString& AKey, TConfigGroup* AGroup) const;
    void DropGroup(QObject* AGroup);

    QList<TConfigGroup*> m_groups;
    QList<TConfigRepository*> m_repositories;
};

// One functional area of settings: binds each of its keys to one repository by name and
// reads and writes them through its manager.
class TConfigGroup : public TComponent
{
    Q_OBJECT
public:
    explicit TConfigGroup(TqmConfigManager* AManager);
    ~TConfigGroup() override;

    TqmConfigManager* Manager() const { return m_manager; }
    // RegisterSettings, then Initialize; run once after construction.
    void Setup();

    // The ini section of the group's ini-bound keys; a group without one raises when such
    // a key is used.
    virtual QString GetSectionName();
    // Binds a key; EqmConfigManagerException "The setting <key> is registered twice in
    // <group>" for a key the group has bound already (ignoring case).
    void RegisterSetting(const QString& AKey, const QString& ARepositoryName);
    // A key the group's declarations (qmConfigSetting) bind when RegisterSettings runs.
    void DeclareSetting(const QString& AKey, const QString& ARepositoryName);
    // The repository of the first binding of the key (ignoring case);
    // EqmConfigManagerException "Unable to retrieve the following setting: <key> : <n>"
    // when there is none or its repository name is empty.
    QString GetSettingRepositoryName(const QString& AKey) const;
    int RegisteredSettingCount() const { return int(m_registeredSettings.size()); }
    // The keys bound, in binding order.
    QStringList RegisteredKeys() const;
    // The typed settings the group declares (qmConfigSetting), in declaration order, and the
    // one of a key (ignoring case), nullptr when the key has none.
    const QList<TConfigSettingBase*>& Settings() const { return m_settings; }
    TConfigSettingBase* FindSetting(const QString& AKey) const;
    void AddSetting(TConfigSettingBase* ASetting) { m_settings.append(ASetting); }

    QString ReadString(const QString& AKey, const QString& ADefault);
    double ReadFloat(const QString& AKey, double ADefault);
    int ReadInteger(const QString& AKey, int ADefault);
    bool ReadBool(const QString& AKey, bool ADefault);
    void WriteString(const QString& AKey, const QString& AValue);
    void WriteFloat(const QString& AKey, double AValue);
    void WriteInteger(const QString& AKey, int AValue);
    void WriteBool(const QString& AKey, bool AValue);

protected:
    // Binds the declared keys in declaration order; an override that binds keys of its own
    // calls it to keep the declared ones.
    virtual void RegisterSettings();
    virtual void Initialize() {}

private:
    QList<QPair<QString, QString>> m_declaredSettings;   // key, repository name
    QList<QPair<QString, QString>> m_registeredSettings; // key, repository name
    QList<TConfigSettingBase*> m_settings;
    TqmConfigManager* m_manager;
};

// A setting's value as a server or a table gives it (often its text), in the type asked
// for; a value that does not convert raises EVariantTypeCastError.
double ConfigVariantToFloat(const QVariant& AValue);
