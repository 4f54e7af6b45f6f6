#include "Common/qmSecuredControl.h"

#include <QWidget>

QObject* SecuredOwnerForm(const QObject* AThing)
{
    if (!AThing) return nullptr;
    QObject* outermostWindow = nullptr;
    for (QObject* owner = AThing->parent(); owner; owner = owner->parent())
        if (owner->isWidgetType() && static_cast<QWidget*>(owner)->isWindow())
            outermostWindow = owner;
    return outermostWindow ? outermostWindow : AThing->parent();
}

ISecuredControl* SecuredIdentityOf(QObject* AObject)
{
    return dynamic_cast<ISecuredControl*>(AObject);
}
