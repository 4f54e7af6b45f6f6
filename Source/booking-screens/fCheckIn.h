#pragma once

#include "Source/booking-screens/uCheckInWindow.h"

class QGroupBox;
class QLabel;
class TDBEdit;
class TDataSource;

// "Check In": the check-out and check-in values side by side in fixed controls, and a row of
// buttons.
class TfrmCheckIn : public TCheckInWindow
{
    Q_OBJECT
public:
    explicit TfrmCheckIn(TCSBOOKING* ABooking, QWidget* AParent = nullptr);

    static TfrmCheckIn* CreateForBooking(TCSBOOKING* ABooking);
    // "Miles Driven:": check-in minus check-out odometer, "N/A" without a check-in reading.
    QString MilesDrivenText();
    void OdometerLeft();
    void UpdateActions() override;

    QGroupBox *gbCheckOut, *gbCheckIn;
    QLabel* lblMilesDriven;
    TDBEdit *dedCIMileage, *dedLitres;
    TDataSource *dsBooking, *dsBookVehicle;

protected:
    void PendingRecalcBeforeFinalise() override;
    void AfterReturn() override { RefreshWindow(); }
    void RefreshWindow() override;
};
