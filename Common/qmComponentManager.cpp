#include "Common/qmComponentManager.h"

TQmComponentManager::TQmComponentManager(TComponent* AOwner)
    : TQmComponentManager(AOwner, staticMetaObject)
{
}

TQmComponentManager::TQmComponentManager(TComponent* AOwner, const QMetaObject& AClass)
    : TComponent(AOwner)
{
    if (SingletonManager()->FindByClass(AClass))
        throw Exception(QStringLiteral("Singleton violation for %1")
                            .arg(QString::fromLatin1(AClass.className())));
    SingletonManager()->RegisterSingleton(this);
}
