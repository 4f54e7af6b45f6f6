#include "uVehicleWindows.h"

#include "fNewVehicle.h"
#include "uVehicleExitDetails.h"

TVehicleWindows* TVehicleWindows::GetInstance()
{
    static TVehicleWindows windows;
    return &windows;
}

TForm* TVehicleWindows::CreateVehicleWindow(const QString& AClassName, TdmVehicle* ADataModule, const QVariantMap& AArgs)
{
    if (AClassName == QLatin1String("TfrmNewVehicle")) {
        auto* form = new TfrmNewVehicle(ADataModule);
        form->MarkRequiredFields();
        return form;
    }
    if (AClassName == QLatin1String("TfrmVehicleExit")) {
        auto* form = new TfrmVehicleExitDetails(ADataModule);
        form->SetText(AArgs.value(QStringLiteral("Text")).toString());
        return form;
    }
    return nullptr;
}
