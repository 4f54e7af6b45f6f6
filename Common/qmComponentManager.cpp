/*
 * Allows one manager per class by checking the singleton list before joining it.
 */
#include "Common/qmComponentManager.h"

TQmComponentManager::TQmComponentManager(TComponent* AOwner) : TQmComponentManager(AOwner, staticMetaObject) {}

TQmComponentManager::TQmComponentManager(TComponent* AOwner, const QMetaObject& AClass)
    : TQmComponentManager(AOwner, AClass, [](const QString& AMessage) { throw Exception(AMessage); })
{}

TQmComponentManager::TQmComponentManager(TComponent* AOwner, const QMetaObject& AClass, TRaiseSingletonViolation ARaise)
    : TComponent(AOwner)
{
    // ARaise has to throw, since returning would let the second manager register. AClass is passed
    // in because metaObject() cannot yet report the derived class.
    if (SingletonManager()->FindByClass(AClass))
        ARaise(QStringLiteral("Singleton violation for %1").arg(QString::fromLatin1(AClass.className())));
    SingletonManager()->RegisterSingleton(this);
}
