#include "Common/qmSecuredControl.h"

#include <QWidget>

QObject* SecuredOwnerForm(const QObject* AThing)
{
    if (!AThing)
        return nullptr;
    // The window the thing sits in. A dialog is parented to the window that opened it only to
    // stack above it, so the climb stops at the first window: the dialog's own controls are
    // named after the dialog, not the window behind it.
    for (QObject* owner = AThing->parent(); owner; owner = owner->parent())
        if (owner->isWidgetType() && static_cast<QWidget*>(owner)->isWindow())
            return owner;
    return AThing->parent();
}

ISecuredControl* SecuredIdentityOf(QObject* AObject)
{
    return dynamic_cast<ISecuredControl*>(AObject);
}
