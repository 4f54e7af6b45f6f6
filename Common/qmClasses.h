#pragma once

#include "Common/qmExceptions.h"
#include "vcl/Classes.h"
#include "vcl/StringList.h"

#include <QList>
#include <QMetaObject>
#include <QRecursiveMutex>

class TqmErrorController;
class TQmRegistry;

// A class reference: the meta-object of a class with a Q_INVOKABLE constructor taking the
// owner, through which the framework creates instances of classes it does not name.
using TComponentClass = const QMetaObject*;

// The framework component: owns an error controller of the registered class from
// construction to destruction.
class TQmComponent : public TComponent
{
    Q_OBJECT
public:
    // EErrorControllerManager "An ErrorControllerClass has not been registered." when no
    // controller class is registered yet.
    Q_INVOKABLE explicit TQmComponent(TComponent* AOwner = nullptr);
    ~TQmComponent() override;

    TqmErrorController* ErrorController() const { return m_errorController; }
    QString ClassName() const { return QString::fromLatin1(metaObject()->className()); }
    // "<Name>:<ClassName>".
    virtual QString GetDisplayName() const;

    // The virtual constructor: a new instance of Class owned by AOwner, with DoCreate run
    // once it is whole. EInvalidCast when Class is no TQmComponent.
    static TQmComponent* CreateComponent(TComponentClass Class, TComponent* AOwner);
    template <class T>
    static T* Create(TComponent* AOwner)
    {
        T* component = new T(AOwner);
        component->AfterConstruction();
        return component;
    }
    // Runs DoDestroy (when CanDoDestroy), then frees the component.
    void Free();

protected:
    // A C++ constructor cannot reach the overrides of a derived class, so these run from
    // the creation helpers above and from Free.
    virtual void DoCreate() {}
    virtual void DoDestroy() {}
    virtual bool CanDoCreate() { return true; }
    virtual bool CanDoDestroy() { return true; }

private:
    void AfterConstruction();

    TqmErrorController* m_errorController = nullptr;
};

// One named entry of a registry, owned by it.
class TqmRegistration : public TQmComponent
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TqmRegistration(TComponent* AOwner = nullptr);

    // The registration's name, apart from the component name (any text is allowed).
    QString Name() const { return m_name; }
    void SetName(const QString& Value) { m_name = Value; }
    TQmRegistry* Registry() const { return m_registry; }
    void SetRegistry(TQmRegistry* Value) { m_registry = Value; }

private:
    QString m_name;
    TQmRegistry* m_registry = nullptr;
};

class TqmClassRegistration : public TqmRegistration
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TqmClassRegistration(TComponent* AOwner = nullptr);

    TComponentClass ClassRef() const { return m_classRef; }
    void SetClassRef(TComponentClass Value) { m_classRef = Value; }

private:
    TComponentClass m_classRef = nullptr;
};

// Name-to-registration list. Look-ups ignore case; Unregister compares names exactly.
class TQmRegistry : public TQmComponent
{
    Q_OBJECT
public:
    // A registry without a registration class uses GetDefaultRegistrationClass.
    explicit TQmRegistry(TComponent* AOwner = nullptr, TComponentClass ARegistrationClass = nullptr);
    ~TQmRegistry() override;

    TComponentClass RegistrationClass() const { return m_registrationClass; }
    TComponentClass GetRegistrationClass() const;
    virtual TComponentClass GetDefaultRegistrationClass() const;

    // A new registration of GetRegistrationClass owned by the registry.
    TqmRegistration* CreateRegistration();
    // Appends without a duplicate check; callers test IsRegistered first.
    void AddRegistration(const QString& AName, TqmRegistration* ARegistration);

    int IndexOf(const QString& AName) const;
    bool IsRegistered(const QString& AName) const;
    TqmRegistration* FindRegistration(const QString& AName) const;
    TqmRegistration* GetRegistration(int Index) const;
    int GetCount() const;

    // Frees the first registration named exactly AName; false when there is none.
    bool Unregister(const QString& AName);
    void Clear();

    const TStringList& Items() const { return m_items; }

private:
    TComponentClass m_registrationClass = nullptr;
    TStringList m_items;
};

class TQmClassRegistry : public TQmRegistry
{
    Q_OBJECT
public:
    explicit TQmClassRegistry(TComponent* AOwner = nullptr, TComponentClass ARegistrationClass = nullptr);

    TComponentClass GetDefaultRegistrationClass() const override;
    // EQmException "Invalid Registration Details" for an empty name or no class.
    TqmClassRegistration* RegisterClass(const QString& AName, TComponentClass AClass);
};

// Keeps the process-wide singletons. Freeing it frees every registered component; a
// component freed elsewhere leaves the list by itself.
class TqmSingletonManager : public TComponent
{
    Q_OBJECT
public:
    // EqmSingletonManager "Singleton violation for TqmSingletonManager" for a second one.
    explicit TqmSingletonManager(TComponent* AOwner = nullptr);
    ~TqmSingletonManager() override;

    // EqmSingletonManager "Singleton violation for %s" when this very component is there.
    int RegisterSingleton(TComponent* AComponent);
    // The first item whose class name is exactly AClassName.
    TComponent* FindByClassName(const QString& AClassName);
    TComponent* FindByClass(const QMetaObject& AClass);

    const QList<TComponent*>& Lock();
    void Unlock();

private:
    void Drop(QObject* AComponent);

    QList<TComponent*> m_items;
    QRecursiveMutex m_lock;
};

// The one singleton manager, created on first use.
TqmSingletonManager* SingletonManager();
// Frees the singleton manager and with it every singleton (program shutdown).
void FreeSingletonManager();
