#pragma once

#include "Common/qmSecurityManager.h"

#include <QStringList>

// A security manager for tests: answers with Allow and records each item it was asked
// about as "<form name>.<item name>".
class TTestSecurityManager : public TqmSecurityManager
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTestSecurityManager(TComponent* AOwner = nullptr) : TqmSecurityManager(AOwner) {}

    bool Allow = true;
    QStringList Asked;
    // Items IsGranted answers false for (it answers Allow for the others).
    QStringList Withheld;

    // A fresh manager of this class in force (an error-controller class registered first).
    static TTestSecurityManager* Install();

protected:
    bool DoHasAccess(ISecuredControl* AControl) override;
    bool DoIsGranted(const QString& AItemName) override;
};
