/*
 * Builds the insurance windows by class name and runs the medical conditions window as a modal
 * dialog. An unknown class name gives nullptr, so a caller can go on to try its own classes.
 */
#include "uClientInsuranceWindows.h"

#include "UfrmClientBadRisk.h"
#include "UfrmClientInsurance.h"

#include "Source/insurance/fCheckOutMedical.h"

TForm* CreateClientInsuranceWindow(const QString& AClassName, TdmClient* ADataModule, const QVariantMap& AArgs)
{
    if (AClassName == QLatin1String("TfrmClientInsurance"))
        return new TfrmClientInsurance(ADataModule);
    if (AClassName == QLatin1String("TfrmBadRisk")) {
        // "Mode" wins whenever it is present, so Mode 0 with Editable true still gives 0. With
        // neither argument the mode is 0.
        const int mode = AArgs.contains(QStringLiteral("Mode"))
                             ? AArgs.value(QStringLiteral("Mode")).toInt()
                             : (AArgs.value(QStringLiteral("Editable")).toBool() ? 1 : 0);
        return new TfrmBadRisk(ADataModule, mode);
    }
    return nullptr;
}

TMedicalConditionsWindow* TMedicalConditionsWindow::GetInstance()
{
    static TMedicalConditionsWindow instance;
    return &instance;
}

bool TMedicalConditionsWindow::PickMedicalCondition(TDataSet* AConditions)
{
    TfrmCheckOutMedical form(AConditions);
    return form.ShowModal() == mrOk;
}
