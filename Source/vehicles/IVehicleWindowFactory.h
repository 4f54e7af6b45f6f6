#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

class TDataSet;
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
    virtual TForm* CreateVehicleWindow(const QString& AClassName, TdmVehicle* ADataModule,
                                       const QVariantMap& AArgs) = 0;
};

// A vehicle window whose own rows (such as the vehicle's attribute values) the data module
// saves with the vehicle, in the same transaction, after the window closed with OK.
class IVehicleRowsWithVehicle
{
public:
    virtual ~IVehicleRowsWithVehicle() = default;
    virtual QList<TDataSet*> RowsToSaveWithVehicle() = 0;
};
