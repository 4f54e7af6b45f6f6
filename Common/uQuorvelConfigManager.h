#pragma once

#include "Common/qmConfigManager.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

#include <QPointer>

#include <functional>

class TFleetOnDemandEDIConfigGroup;
class TGeneralCommonClientConfigGroup;
class TKbmmwServerClientConfigGroup;
class TReportConfigGroup;
class TSetupTableSettingsGroup;

class EQuorvelConfigManagerException : public EqmConfigManagerException
{
public:
    using EqmConfigManagerException::EqmConfigManagerException;
};

// The program's configuration manager: the shared setting groups and the installation's
// ini file and the server's configuration table. One instance per process, made by
// GetInstance from the registered class.
//
// Each group is made on its own: a group whose creation fails is logged and left out, the
// others are made, and its accessor raises a configuration error naming it.
class TQuorvelConfigManager : public TqmConfigManager
{
    Q_OBJECT
public:
    // EQuorvelConfigManagerException "Singleton violation for TQuorvelConfigManager" when
    // an instance exists.
    explicit TQuorvelConfigManager(TComponent* AOwner = nullptr);
    ~TQuorvelConfigManager() override;

    using TFactory = std::function<TQuorvelConfigManager*()>;
    // Allowed once: EQuorvelConfigManagerException "A QuorvelConfigManagerClass has
    // already been registered." for a second.
    static void RegisterConfigManagerClass(TFactory AClass);
    // Forgets the registration (unit shutdown; tests).
    static void UnregisterConfigManagerClass();
    // EQuorvelConfigManagerException "No QuorvelConfigManagerClass registered for
    // Application." without a registration. A failed creation leaves no instance.
    static TQuorvelConfigManager* GetInstance();
    static TQuorvelConfigManager* Instance();   // nullptr when none exists
    template <class T>
    static TFactory ClassOf()
    {
        return []() -> TQuorvelConfigManager* { return new T(); };
    }

    TSetupTableSettingsGroup* SetupTableSettingsGroup() const;
    TReportConfigGroup* ReportConfigGroup() const;
    TFleetOnDemandEDIConfigGroup* FleetOnDemandEDIConfigGroup() const;

protected:
    void InitializeConfigGroups() override;
    void InitializeRepositories() override;

    // Makes a group, logging a failure instead of raising it.
    template <class G>
    void TryAddGroup(QPointer<G>& AField)
    {
        TryAdd(QString::fromLatin1(G::staticMetaObject.className()), [&] { AField = AddConfigGroup<G>(); });
    }
    template <class G>
    G* RequireGroup(const QPointer<G>& AField) const
    {
        if (!AField) GroupMissing(QString::fromLatin1(G::staticMetaObject.className()));
        return AField.data();
    }

private:
    void TryAdd(const QString& AGroupName, const std::function<void()>& AAdd);
    [[noreturn]] static void GroupMissing(const QString& AGroupName);

    QPointer<TSetupTableSettingsGroup> m_setupTableSettingsGroup;
    QPointer<TReportConfigGroup> m_reportConfigGroup;
    QPointer<TFleetOnDemandEDIConfigGroup> m_fleetOnDemandEDIConfigGroup;
};

// Adds the client groups of every client program and the user's own ini file.
class TQuorvelClientConfigManager : public TQuorvelConfigManager
{
    Q_OBJECT
public:
    using TQuorvelConfigManager::TQuorvelConfigManager;

    TKbmmwServerClientConfigGroup* KbmmwServerClientConfigGroup() const;
    TGeneralCommonClientConfigGroup* GeneralCommonClientConfigGroup() const;

    // OverrideUserIniFilePath when it names an existing folder, else the user's documents
    // folder; then "quorvel.ini".
    QString UserIniFileName();

protected:
    void InitializeConfigGroups() override;
    void InitializeRepositories() override;

private:
    QPointer<TKbmmwServerClientConfigGroup> m_kbmmwServerClientConfigGroup;
    QPointer<TGeneralCommonClientConfigGroup> m_generalCommonClientConfigGroup;
};

TQuorvelConfigManager* QuorvelConfigManager();
// The singleton as a client manager; EInvalidCast when it is of another class.
TQuorvelClientConfigManager* QuorvelClientConfigManager();
void FreeQuorvelConfigManager();
