#pragma once

#include "Common/qmClasses.h"

#include <QtCore/qobjectdefs.h>

// The base of every manager singleton. Each concrete manager class has its own instance,
// found by its class name in the singleton manager.
//
// A derived manager declares Q_OBJECT and passes its own meta-object on, so that the
// singleton check sees the most derived class:
//     explicit TMyManager(TComponent* AOwner = nullptr)
//         : TQmComponentManager(AOwner, staticMetaObject) {}
class TQmComponentManager : public TComponent
{
    Q_OBJECT
public:
    // Exception "Singleton violation for %s" when a manager of this class exists.
    explicit TQmComponentManager(TComponent* AOwner = nullptr);

    // The registered instance of T, else a new one without owner (which registers itself).
    // Two threads asking at once for a missing manager both construct one and the second
    // fails: obtain managers on the main thread first.
    template <class T>
    static T* GetInstance()
    {
        static_assert(QtPrivate::HasQ_OBJECT_Macro<T>::Value,
                      "a manager class needs Q_OBJECT to be found by its own class name");
        TComponent* found = SingletonManager()->FindByClass(T::staticMetaObject);
        if (!found)
            return new T(nullptr);
        T* manager = qobject_cast<T*>(found);
        if (!manager)
            throw EInvalidCast(QStringLiteral("Invalid class typecast"));
        return manager;
    }

protected:
    // How a manager family raises its "Singleton violation for %s" (its own exception class).
    using TRaiseSingletonViolation = void (*)(const QString& AMessage);
    TQmComponentManager(TComponent* AOwner, const QMetaObject& AClass);
    TQmComponentManager(TComponent* AOwner, const QMetaObject& AClass, TRaiseSingletonViolation ARaise);
};
