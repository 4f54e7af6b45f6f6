#pragma once

#include <QString>
#include <QVariantMap>

class TForm;
class TdmVehicle;

// The modal windows the vehicle data module opens, made by class name by the subsystems that
// build them and shown through the dialog presenter:
//   "TfrmPreRentalCheckNew" (PreRentalCheckOption, PickupSite, BookingNo, BookVehicleID): 1 when
//     the check was accepted (the window has called CompletePreRentalCheck), 10001 for a check
//     on a mobile device;
//   "TfrmVehicleWarnings" (Lines), "TfrmVehicleExit" (Text): OK to go on;
//   "TfrmDefNotes" (Captions, Texts): the vehicle notes.
// A factory answers nullptr for a class it does not make.
class IVehicleWindowFactory
{
public:
    virtual ~IVehicleWindowFactory() = default;
    virtual TForm* CreateVehicleWindow(const QString& AClassName, TdmVehicle* ADataModule, const QVariantMap& AArgs) = 0;
};
