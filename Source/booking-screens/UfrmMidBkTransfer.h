#pragma once

#include "Source/security/UfrmBaseFormClass.h"

class TCSBOOKING;
class TDBLookupComboBox;
class TDataSource;
class TQuorvelButton;

// "Mid Booking Transfer": the return site of the booking's first vehicle row during the hire.
// The vehicle's later bookings are released only when the site really changes.
class TfrmMidBkTransfer : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmMidBkTransfer(TCSBOOKING* ABooking, QWidget* AParent = nullptr);

    // Shows the window modally over the booking's current (first) vehicle row: true on OK.
    bool ShowTransfer();
    void Prepare();
    void OK();

    TDBLookupComboBox* cbTransferToSite;
    TQuorvelButton *btnOK, *btnCancel;
    TDataSource *dsBookVehicle, *dsSites;

private:
    TCSBOOKING* m_booking;
};
