#pragma once

#include "Common/qmComponentManager.h"
#include "Common/qmExceptions.h"

VCL_DECLARE_EXCEPTION(EKTNMembershipManager, EqmBusinessComponentManager)

// The broker network's membership manager: a singleton with no objects of its own yet.
// EKTNMembershipManager "Singleton violation for TKTNMembershipManager" for a second one.
class TKTNMembershipManager : public TQmComponentManager
{
    Q_OBJECT
public:
    explicit TKTNMembershipManager(TComponent* AOwner = nullptr);
    static TKTNMembershipManager* GetInstance();
};
