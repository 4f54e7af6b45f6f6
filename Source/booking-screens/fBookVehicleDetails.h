#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class QCheckBox;
class QGroupBox;
class TComponent;
class TCSBOOKING;
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBMemo;
class TDBSpinEdit;
class TDataSource;
class TQuorvelButton;

// "Vehicle Changeover Details" (classic layout): one vehicle row of the booking with its
// check-out values, and its check-in once the vehicle has come back (RETURNED), without ending
// the booking.
class TfrmBookVehicleDetails : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    // EAssertionFailed "fOwnerDataMod is NOT a TCSBOOKING" unless AOwner is a booking module.
    static TfrmBookVehicleDetails* CreateForBooking(TComponent* AOwner);
    explicit TfrmBookVehicleDetails(TCSBOOKING* ABooking, QWidget* AParent = nullptr);

    // Binds the current vehicle row, enables the check-in for a RETURNED row; shows modally.
    int ShowDetails();
    void Prepare();
    bool CheckInEnabled() const { return m_checkInEnabled; }

    // Leaving "Litres Used": the question of adding them to the fuel charge.
    void LitresLeft();
    // "FINISHED!": the row's vehicle checked in; an error is shown and the window stays open.
    void Finish();

    static const QStringList CleanlinessList;
    static const QStringList FuelLevelList;

    QGroupBox *gbCheckOut, *gbCheckIn;
    TDBEdit *dedBookingNo, *dedRegistrationNo, *dedStatus;
    TDBEdit *dedPUSite, *dedPUDate, *dedPUTime, *dedPRMileage, *dedPRFuelLevel, *dedPRCondition;
    TDBCheckBox *ckPRSpareWheel, *ckPROthers, *ckPRTools, *ckPRRadio;
    TDBMemo* mmPRDamage;
    TDBEdit *dedReturnSite, *dedReturnDate, *dedReturnTime, *dedCIMileage, *dedLitres, *dedActualReturnLocation;
    TDBComboBox *cbCIFuelLevel, *cbCICondition;
    TDBCheckBox *ckCISpareWheel, *ckCIOthers, *ckCITools, *ckCIRadio;
    TDBMemo* mmCIDamage;
    TQuorvelButton *btnFinished, *btnOK, *btnCancel, *btnReportAccident;
    TDataSource *dsBooking, *dsBookVehicle;

private:
    TCSBOOKING* m_booking;
    bool m_checkInEnabled = false;
};
