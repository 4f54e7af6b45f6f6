#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/qmExceptions.h"

VCL_DECLARE_EXCEPTION(EGroupPropertyManager, EqmBusinessComponentManager)

// The singleton of its family; it has no operations of its own yet.
class TGroupPropertyManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TGroupPropertyManager(TComponent* AOwner = nullptr);

    static TGroupPropertyManager* GetInstance();
    // EGroupPropertyManager "Not implemented!": the family makes no objects yet.
    TqmBusinessComponent* CreateBusinessComponent() override;
};
