/*
 * Turns a window name into a new form on the caller's data module, filled from the argument map
 * before it is returned. The factory is one shared object that keeps no pointer to the forms it
 * makes.
 */
#include "uVehicleWindows.h"

#include "UfrmVehicleDetails.h"
#include "UfrmVehicleExpenseList.h"
#include "UfrmVehicleMaintenance.h"
#include "fNewVehicle.h"
#include "ufrmVehicleBatchProcess.h"
#include "ufrmVehicleWarnings.h"
#include "uVehicleExitDetails.h"

TVehicleWindows* TVehicleWindows::GetInstance()
{
    // Built on the first call and kept until the program ends; callers must not delete it.
    static TVehicleWindows windows;
    return &windows;
}

TForm* TVehicleWindows::CreateVehicleWindow(const QString& AClassName, TdmVehicle* ADataModule,
                                            const QVariantMap& AArgs)
{
    if (AClassName == QLatin1String("TfrmNewVehicle")) {
        auto* form = new TfrmNewVehicle(ADataModule);
        form->MarkRequiredFields();
        return form;
    }
    // The name is a lookup key and need not equal the C++ class: this one builds
    // TfrmVehicleExitDetails, and "TfrmVehicleDetails" builds TfrmVehicleDets.
    if (AClassName == QLatin1String("TfrmVehicleExit")) {
        auto* form = new TfrmVehicleExitDetails(ADataModule);
        form->SetText(AArgs.value(QStringLiteral("Text")).toString());
        return form;
    }
    if (AClassName == QLatin1String("TfrmVehicleDetails")) {
        auto* form = new TfrmVehicleDets(ADataModule);
        // A key absent from the map gives an invalid QVariant, so NewVehicle falls back to false
        // and AccessMode to 0.
        form->SetNewVehicle(AArgs.value(QStringLiteral("NewVehicle")).toBool());
        form->SetAccessMode(AArgs.value(QStringLiteral("AccessMode")).toInt());
        return form;
    }
    if (AClassName == QLatin1String("TfrmVehicleWarnings")) {
        auto* form = new TfrmVehicleWarnings(ADataModule);
        form->SetLines(AArgs.value(QStringLiteral("Lines")).toStringList());
        return form;
    }
    if (AClassName == QLatin1String("TfrmVehicleExpenses"))
        return new TfrmVehicleExpenses(ADataModule);
    if (AClassName == QLatin1String("TfrmVehicleMaintenance"))
        return new TfrmVehicleMaintenance(ADataModule);
    if (AClassName == QLatin1String("TfrmVehicleBatchProcess"))
        return new TfrmVehicleBatchProcess(ADataModule);
    return nullptr;
}
