#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/qmExceptions.h"

VCL_DECLARE_EXCEPTION(ERateManager, EqmBusinessComponentManager)

// The singleton of its family; it has no operations of its own yet.
class TRateManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TRateManager(TComponent* AOwner = nullptr);

    static TRateManager* GetInstance();
    // ERateManager "Not implemented!": the family makes no objects yet.
    TqmBusinessComponent* CreateBusinessComponent() override;
};
