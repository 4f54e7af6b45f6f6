#pragma once

#include "Source/vehicleops/fraDisplayDBData.h"

#include <functional>

class QGroupBox;
class QLabel;
class TCSBOOKING;
class TCheckInItem;
class TDataGrid;
class TDataSource;

// The comparison of the mobile inspections beside a check-in sheet, with "View Mobile Jobs"
// for the booking; the label says the comparison is not available.
// With AGrid, the panel also lists the inspection's changes ("Orignal", "Current", "Description")
// through a data source of its own, given back in ASource.
QGroupBox* NewComparePanel(QWidget* AParent, const std::function<QString()>& ABookingNo, QLabel*& ANotAvailable,
                           TDataGrid** AGrid = nullptr, TDataSource** ASource = nullptr);

// The check-in sheet's grid: the pre-rental column read-only unless the setting lets it be
// edited, the cells that differ from check-out in red, the inspection behind "View".
class TframeCheckIn : public TframeDisplayDBData
{
    Q_OBJECT
public:
    using TframeDisplayDBData::TframeDisplayDBData;

    void Setup(TCSBOOKING* ABooking, TCheckInItem* AItem, int AReadOnlyRecord, int ADisplayOption);
    // 0 (the pre-rental column) unless BOOKING_ALLOW_EDITING_OF_PRE_RENTAL_CHECK, then -1.
    static int ReadOnlyRecordForSetting();

protected:
    TCellStyle ContentStyle(int ARecord, const TDisplayDataVehicleCheck& AField, const QVariant& AValue) const override;
    void ButtonClicked(int ARecord, const TDisplayDataVehicleCheck& AField) override;

private:
    TCSBOOKING* m_booking = nullptr;
    bool m_allowEditingPreRental = false;
};
