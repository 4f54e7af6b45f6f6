#pragma once

#include <QString>
#include <QVariantMap>

class TForm;
class TdmClient;

// The modal windows the client data module opens that later screens build, made by class
// name and shown through the dialog presenter:
//   "TfrmClientDetails" (IsNew, MinimumAge, CheckAge): the private client in qPersonalClient;
//   "TfrmCompanyDetails" (IsNew): the company client in qCompanyClient;
//   "TfrmAddDriverDetails" (IsNew, BookingNo, AddDrvNo, MinimumAge, CheckAge): the driver in
//     qAddDriver; the window calls AssignDriverToBooking when the driver is declared;
//   "TfrmAddDriverList" (BookingNo, AddDrvNo, Level): the driver picker over qClientList;
//   "TfrmClientInsurance" (Kind), "TfrmBadRisk" (Editable): over qClientIns and qBadRisk;
//   "TfrmOccupationPicker", "TfrmLicenceTypePicker": over qOccupation and qLicenceType;
//   "TfrmInsuranceQuestions" (Name): the six questions of the driver's slot in qAddDriverDets.
// A factory answers nullptr for a class it does not make.
class IClientWindowFactory
{
public:
    virtual ~IClientWindowFactory() = default;
    virtual TForm* CreateClientWindow(const QString& AClassName, TdmClient* ADataModule, const QVariantMap& AArgs) = 0;
};
