#pragma once

#include "Common/qmComponentManager.h"
#include "Common/qmExceptions.h"

VCL_DECLARE_EXCEPTION(EKTNSchemeManager, EqmBusinessComponentManager)

// The broker network's scheme manager: a singleton with no objects of its own yet.
// EKTNSchemeManager "Singleton violation for TKTNSchemeManager" for a second one.
class TKTNSchemeManager : public TQmComponentManager
{
    Q_OBJECT
public:
    explicit TKTNSchemeManager(TComponent* AOwner = nullptr);
    static TKTNSchemeManager* GetInstance();
};
