#pragma once

#include "IClientNeighbours.h"

#include <QString>
#include <QVariantMap>

class TForm;
class TdmClient;

// "TfrmClientInsurance" and "TfrmBadRisk" (args "Mode", or "Editable" for mode 1 or 0) over
// the client module; nullptr for any other class.
TForm* CreateClientInsuranceWindow(const QString& AClassName, TdmClient* ADataModule, const QVariantMap& AArgs);

// The "Medical Conditions" window of the client questions.
class TMedicalConditionsWindow : public IMedicalConditionsWindow
{
public:
    static TMedicalConditionsWindow* GetInstance();
    bool PickMedicalCondition(TDataSet* AConditions) override;
};
