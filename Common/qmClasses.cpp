/*
 * Creates components through their meta-objects, keeps named registrations in registries that own
 * them, and holds the process-wide list of singletons. The creation helpers finish construction
 * before running the creation hook, and Free runs the destruction hook before deleting. Registries
 * build their entries along the same path. The singleton list has its own recursive mutex, a
 * second mutex guards the accessor that creates the manager, and an item destroyed elsewhere drops
 * out through its destroyed signal.
 */
#include "Common/qmClasses.h"

#include "Common/qmErrorController.h"
#include "Common/qmUtils.h"

#include <algorithm>
#include <mutex>

// --- TQmComponent ---

TQmComponent::TQmComponent(TComponent* AOwner) : TComponent(AOwner)
{
    m_errorController =
        TqmErrorControllerManager::GetInstance()->CreateErrorController(GetApplicationTitle() + u'.' + ClassName());
}

TQmComponent::~TQmComponent()
{
    delete m_errorController;
}

QString TQmComponent::GetDisplayName() const
{
    return Name() + u':' + ClassName();
}

void TQmComponent::AfterConstruction()
{
    if (CanDoCreate())
        DoCreate();
}

TQmComponent* TQmComponent::CreateComponent(TComponentClass Class, TComponent* AOwner)
{
    if (!Class || !Class->inherits(&TQmComponent::staticMetaObject))
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    // Only a Q_INVOKABLE constructor is found here. Without a matching one the result is null, the
    // cast gives null too, deleting null does nothing, and the caller gets the exception.
    QObject* object = Class->newInstance(Q_ARG(TComponent*, AOwner));
    auto* component = qobject_cast<TQmComponent*>(object);
    if (!component) {
        delete object;
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    }
    component->AfterConstruction();
    return component;
}

void TQmComponent::Free()
{
    // The hook must run before delete: once a derived destructor has finished, its override can no
    // longer be reached.
    if (CanDoDestroy())
        DoDestroy();
    delete this;
}

// --- registrations ---

TqmRegistration::TqmRegistration(TComponent* AOwner) : TQmComponent(AOwner) {}

TqmClassRegistration::TqmClassRegistration(TComponent* AOwner) : TqmRegistration(AOwner) {}

// --- TQmRegistry ---

TQmRegistry::TQmRegistry(TComponent* AOwner, TComponentClass ARegistrationClass)
    : TQmComponent(AOwner), m_registrationClass(ARegistrationClass)
{}

// The registrations are owned components and go with the base destructor.
TQmRegistry::~TQmRegistry() = default;

TComponentClass TQmRegistry::GetRegistrationClass() const
{
    return m_registrationClass ? m_registrationClass : GetDefaultRegistrationClass();
}

TComponentClass TQmRegistry::GetDefaultRegistrationClass() const
{
    return &TqmRegistration::staticMetaObject;
}

TqmRegistration* TQmRegistry::CreateRegistration()
{
    TComponentClass cls = GetRegistrationClass();
    // CreateComponent only tests for TQmComponent; this narrower test is what makes the
    // static_cast below valid.
    if (!cls->inherits(&TqmRegistration::staticMetaObject))
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return static_cast<TqmRegistration*>(TQmComponent::CreateComponent(cls, this));
}

void TQmRegistry::AddRegistration(const QString& AName, TqmRegistration* ARegistration)
{
    m_items.AddObject(AName, ARegistration);
}

int TQmRegistry::IndexOf(const QString& AName) const
{
    return m_items.IndexOf(AName);
}

bool TQmRegistry::IsRegistered(const QString& AName) const
{
    return IndexOf(AName) != -1;
}

TqmRegistration* TQmRegistry::FindRegistration(const QString& AName) const
{
    const int index = IndexOf(AName);
    return index == -1 ? nullptr : GetRegistration(index);
}

TqmRegistration* TQmRegistry::GetRegistration(int Index) const
{
    return static_cast<TqmRegistration*>(m_items.Objects(Index));
}

int TQmRegistry::GetCount() const
{
    return m_items.Count();
}

bool TQmRegistry::Unregister(const QString& AName)
{
    // IndexOf ignores case, so names are compared here one by one: with "Foo" and "foo" listed,
    // removing "foo" leaves "Foo".
    for (int i = 0; i < m_items.Count(); ++i) {
        if (m_items.Strings(i) == AName) {
            TqmRegistration* registration = GetRegistration(i);
            // The entry leaves the list before Free, so a DoDestroy override does not find the
            // dying registration under this index.
            m_items.Delete(i);
            if (registration)
                registration->Free();
            return true;
        }
    }
    return false;
}

void TQmRegistry::Clear()
{
    // Count is read anew on each pass, so the loop copes with a destruction hook that removes
    // further entries.
    while (m_items.Count() > 0) {
        TqmRegistration* registration = GetRegistration(0);
        m_items.Delete(0);
        if (registration)
            registration->Free();
    }
}

// --- TQmClassRegistry ---

TQmClassRegistry::TQmClassRegistry(TComponent* AOwner, TComponentClass ARegistrationClass)
    : TQmRegistry(AOwner, ARegistrationClass)
{}

TComponentClass TQmClassRegistry::GetDefaultRegistrationClass() const
{
    return &TqmClassRegistration::staticMetaObject;
}

TqmClassRegistration* TQmClassRegistry::RegisterClass(const QString& AName, TComponentClass AClass)
{
    if (AName.isEmpty() || !AClass)
        throw EQmException(QStringLiteral("Invalid Registration Details"));
    TqmRegistration* created = CreateRegistration();
    // The constructor may have been given plain TqmRegistration, which CreateRegistration accepts.
    // Such an entry cannot hold a class reference, so it is freed rather than left owned but
    // unlisted.
    auto* registration = qobject_cast<TqmClassRegistration*>(created);
    if (!registration) {
        created->Free();
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    }
    registration->SetName(AName);
    registration->SetClassRef(AClass);
    registration->SetRegistry(this);
    AddRegistration(registration->Name(), registration);
    return registration;
}

// --- TqmSingletonManager ---

namespace {

TqmSingletonManager* g_singletonManager = nullptr;
std::mutex g_singletonManagerCreation;

} // namespace

TqmSingletonManager::TqmSingletonManager(TComponent* AOwner) : TComponent(AOwner)
{
    if (g_singletonManager)
        throw EqmSingletonManager(QStringLiteral("Singleton violation for TqmSingletonManager"));
    g_singletonManager = this;
}

TqmSingletonManager::~TqmSingletonManager()
{
    QList<TComponent*> items;
    {
        // The list is emptied under the lock and the items are deleted outside it, so a destructor
        // that searches for a singleton meets an empty list, not a dying object.
        QMutexLocker guard(&m_lock);
        items.swap(m_items);
    }
    for (TComponent* item : items)
        QObject::disconnect(item, nullptr, this, nullptr);
    // Last registered first, as the owning list frees them.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        delete *it;
    // Cleared last, so SingletonManager() called from an item's destructor returns this manager
    // and does not create another.
    if (g_singletonManager == this)
        g_singletonManager = nullptr;
}

int TqmSingletonManager::RegisterSingleton(TComponent* AComponent)
{
    QMutexLocker guard(&m_lock);
    // This compares addresses only: two objects of one class both pass, and a limit of one per
    // class is up to the caller.
    if (m_items.contains(AComponent))
        throw EqmSingletonManager(QStringLiteral("Singleton violation for %1")
                                      .arg(QString::fromLatin1(AComponent->metaObject()->className())));
    m_items.append(AComponent);
    // A direct connection runs Drop in the destroying thread before the delete returns; a queued
    // call could leave a dead pointer listed for a while.
    connect(
        AComponent, &QObject::destroyed, this, [this](QObject* gone) { Drop(gone); }, Qt::DirectConnection);
    return int(m_items.size()) - 1;
}

void TqmSingletonManager::Drop(QObject* AComponent)
{
    QMutexLocker guard(&m_lock);
    // Only the QObject part still exists when destroyed is emitted, so the argument serves as an
    // address and nothing more.
    m_items.removeIf([AComponent](TComponent* item) { return item == AComponent; });
}

TComponent* TqmSingletonManager::FindByClassName(const QString& AClassName)
{
    QMutexLocker guard(&m_lock);
    for (TComponent* item : std::as_const(m_items))
        if (QString::fromLatin1(item->metaObject()->className()) == AClassName)
            return item;
    return nullptr;
}

TComponent* TqmSingletonManager::FindByClass(const QMetaObject& AClass)
{
    return FindByClassName(QString::fromLatin1(AClass.className()));
}

// Returns the live list with the mutex held, so each call needs its own Unlock. The same thread
// may still search meanwhile, as the mutex is recursive.
const QList<TComponent*>& TqmSingletonManager::Lock()
{
    m_lock.lock();
    return m_items;
}

void TqmSingletonManager::Unlock()
{
    m_lock.unlock();
}

TqmSingletonManager* SingletonManager()
{
    std::lock_guard<std::mutex> guard(g_singletonManagerCreation);
    // The constructor stores the new manager in g_singletonManager itself, so the result of new is
    // not kept here.
    if (!g_singletonManager)
        new TqmSingletonManager(nullptr);
    return g_singletonManager;
}

void FreeSingletonManager()
{
    TqmSingletonManager* manager = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_singletonManagerCreation);
        manager = g_singletonManager;
    }
    // Outside the lock: a singleton's destructor may still look others up.
    delete manager;
}
