#pragma once

#include "IClientWindowFactory.h"

// The client windows the client data module opens by class name; a class without a window
// yet answers nullptr, so the data module says that it is not available.
class TClientWindowFactory : public IClientWindowFactory
{
public:
    static TClientWindowFactory* GetInstance();
    TForm* CreateClientWindow(const QString& AClassName, TdmClient* ADataModule, const QVariantMap& AArgs) override;
};
