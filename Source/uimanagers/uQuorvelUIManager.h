#pragma once

#include "Common/qmComponentManager.h"
#include "Common/uQVExceptions.h"
#include "vcl/Registration.h"

#include <QMetaType>
#include <QString>

#include <functional>
#include <typeindex>

VCL_DECLARE_EXCEPTION(EQuorvelUIManager, EQVException)

// The base of the per-domain UI managers: one facade object per domain through which the
// rest of the program opens that domain's windows. One instance per class lives in the
// singleton manager; a second one raises "Singleton violation for %s".
class TQuorvelUIManager : public TQmComponentManager
{
    Q_OBJECT
public:
    explicit TQuorvelUIManager(TComponent* AOwner = nullptr);

protected:
    TQuorvelUIManager(TComponent* AOwner, const QMetaObject& AClass, TRaiseSingletonViolation ARaise);
};

// A domain's manager derives from this with its own class and exception family:
//     class TBookingUIManager : public TQuorvelUIManagerOf<TBookingUIManager, EBookingUIManager>
//     {
//         Q_OBJECT
//     public:
//         explicit TBookingUIManager(TComponent* AOwner = nullptr) : TQuorvelUIManagerOf(AOwner) {}
//     };
// and TBookingUIManager::GetInstance() gives the one instance, created without owner on first use.
template <class TDerived, class TError = EQuorvelUIManager>
class TQuorvelUIManagerOf : public TQuorvelUIManager
{
public:
    static TDerived* GetInstance() { return TQmComponentManager::GetInstance<TDerived>(); }

protected:
    explicit TQuorvelUIManagerOf(TComponent* AOwner)
        : TQuorvelUIManager(AOwner, TDerived::staticMetaObject, [](const QString& AMessage) { throw TError(AMessage); })
    {}
};

// A window of a domain built later is reached through an interface its caller owns: the
// domain's UI manager implements it, and the composition root registers the manager under
// it. Until then the operation is not available.
class TUIManagerRegistry
{
public:
    // The token removes this registration again. A later registration of the same interface
    // hides an earlier one until its token goes, so a test can stand in for a manager a fixture
    // registered; an empty getter hides the earlier ones (the interface is then not available).
    template <class I>
    static TRegistration Register(std::function<I*()> AGetInstance)
    {
        if (!AGetInstance)
            return Put(typeid(I), nullptr);
        return Put(typeid(I), [AGetInstance]() -> void* { return AGetInstance(); });
    }
    // The registered manager, or nullptr.
    template <class I>
    static I* Find()
    {
        return static_cast<I*>(Get(typeid(I)));
    }
    // The registered manager; EQuorvelUIManager "<interface> is not available yet" without one.
    template <class I>
    static I* Require()
    {
        if (I* found = Find<I>())
            return found;
        RaiseNotAvailable(QString::fromLatin1(QMetaType::fromType<I*>().name()).remove(QLatin1Char('*')));
        return nullptr;
    }

private:
    static TRegistration Put(std::type_index AInterface, std::function<void*()> AGetInstance);
    static void* Get(std::type_index AInterface);
    [[noreturn]] static void RaiseNotAvailable(const QString& AInterfaceName);
};
