#pragma once

#include "Source/security/UfrmToolBarForm.h"

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class TCSBOOKING;
class TCheckInItem;
class TDBEdit;
class TDataSource;
class TframeCheckIn;

// "Vehicle Changeover Details" (new layout): the check-in sheet of one vehicle row, its return
// moment and site and the litres to charge; "Finish" checks the row's vehicle in while the
// booking stays on hire with its newer vehicle.
class TfrmBookVehicleDetailsNew : public TfrmToolBarForm
{
    Q_OBJECT
public:
    // The window for the booking's current vehicle row and its filled check-in item.
    TfrmBookVehicleDetailsNew(TCSBOOKING* ABooking, TCheckInItem* AItem, QWidget* AParent = nullptr);

    // Creates, prepares and shows the window; its modal result.
    static int ShowForBooking(TCSBOOKING* ABooking, TCheckInItem* AItem);
    void Prepare();

    bool ReadOnlyRow() const { return m_readOnly; }
    // Leaving the litres (or Enter in them).
    void LitresLeft();
    // "Finish": the sheet written back and the row's vehicle checked in; a failure is shown and
    // the window stays open.
    void Finish();
    // "OK": the sheet written back and the booking saved.
    void OkClicked();
    void CancelClicked();

    QLineEdit *edBookingNo, *edRegNo, *edStatus;
    TframeCheckIn* fraCheckIn;
    TDBEdit *dedReturnDate, *dedReturnTime, *dedReturnSite, *dedLitres;
    QGroupBox* gbCompare;
    QLabel* lblCompareNotAvailable;
    QAction *acOK, *acFinish, *acCancel;
    TDataSource *dsBooking, *dsBookVehicle;

private:
    // Back on the row the window was opened for (other actions may move the rows).
    void LocateRow();
    void LeaveLitres();
    void WriteBack();

    TCSBOOKING* m_booking;
    TCheckInItem* m_item;
    QString m_bookVehicleId;
    bool m_readOnly = false;
};
