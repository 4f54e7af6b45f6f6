#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class TDBComboBox;
class TDBDateTimeEdit;
class TDBEdit;
class TDBLookupComboBox;
class TDataSource;
class TQuorvelButton;
class TdmVehicle;

// "New Vehicle for Brokered Booking": the vehicle a supplier provides for one hire, entered into
// the fleet for the hire's length; or the existing vehicle of the typed registration.
class TfrmNewVehicleForBrokeredBooking : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    static constexpr int ResultCancelled = 201;
    static constexpr int ResultSaved = 202;
    static constexpr int ResultUseExisting = 205;
    static const QString ExistsQuestion;

    explicit TfrmNewVehicleForBrokeredBooking(TdmVehicle* AVehicle, QWidget* AParent = nullptr);

    // Binds the vehicle module's new rows, marks the required fields, shows modally: its result.
    int Execute();
    void Prepare();
    // Leaving "Registration No": an existing vehicle of that registration may be used instead.
    void RegistrationLeft();
    void Save();
    // The registration typed when the window closed with ResultUseExisting.
    QString ExistingRegistration() const { return m_existing; }

    TDBEdit *dedRegistrationNo, *dedMake, *dedModel, *dedExitMileage, *dedStartingMiles;
    TDBLookupComboBox *cbCurrentSite, *cbGroup;
    TDBComboBox *cbTransmission, *cbFuelType;
    TDBDateTimeEdit *dedEntryDate, *dedExitDate;
    TQuorvelButton *btnMakeModel, *btnSave, *btnCancel;
    TDataSource *dsVehicle, *dsStats, *dsSites, *dsGroups;

private:
    TdmVehicle* m_vehicle;
    QString m_existing;
    QString m_lastChecked;
};
