/*
 * Builds the Compare panel shown with a check-in and decides how the cells of the check-in grid
 * look and what their button opens. Setup hands over the booking and reads the editing setting,
 * which ContentStyle then consults for each cell together with the booking's status. The panel and
 * the grid share no state, but both open the mobile job list of the booking.
 */
#include "Source/booking-screens/fraCheckIn.h"

#include "Source/booking-screens/uCheckInItem.h"
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uCheckInSupport.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "Source/controls/uQuorvelButton.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

// The widgets and the data source are children of the returned box, so they go when it is
// destroyed. The caller must not delete them separately.
QGroupBox* NewComparePanel(QWidget* AParent, const std::function<QString()>& ABookingNo, QLabel*& ANotAvailable,
                           TDataGrid** AGrid, TDataSource** ASource)
{
    auto* box = new QGroupBox(QStringLiteral("Compare"), AParent);
    box->setObjectName(QStringLiteral("gbCompare"));
    auto* layout = new QVBoxLayout(box);
    ANotAvailable = new QLabel(QStringLiteral("Compare is not available for this Check In"), box);
    auto* viewJobs = new TQuorvelButton(box);
    viewJobs->setObjectName(QStringLiteral("btnViewMobileJobs"));
    viewJobs->setText(QStringLiteral("View Mobile Jobs"));
    // The function is captured by value and called on the click, so the booking number is the one
    // current then, not the one at construction.
    QObject::connect(viewJobs, &TQuorvelButton::Click, box, [ABookingNo] {
        TWEXMobile::DisplayMobileJobList(TWEXMobile::GetInstance()->GetCompanyID(), ABookingNo(),
                                         TWEXMobile::metBooking);
    });
    if (AGrid) {
        auto* source = new TDataSource();
        source->setParent(box);
        auto* grid = new TDataGrid(box);
        grid->setObjectName(QStringLiteral("grdCompare"));
        grid->SetEditing(false);
        grid->AddColumn(QStringLiteral("ORIGINAL_VALUE"), QStringLiteral("Orignal"), 80);
        grid->AddColumn(QStringLiteral("CURRENT_VALUE"), QStringLiteral("Current"), 80);
        grid->AddColumn(QStringLiteral("DESCRIPTION"), QStringLiteral("Description"), 160);
        grid->SetDataSource(source);
        layout->addWidget(grid, 1);
        *AGrid = grid;
        // ASource is filled only when a grid was asked for as well.
        if (ASource)
            *ASource = source;
    }
    layout->addWidget(ANotAvailable);
    layout->addWidget(viewJobs);
    // A grid takes the spare height through its stretch of 1; without one, this keeps the label
    // and button at the top.
    if (!AGrid)
        layout->addStretch();
    return box;
}

int TframeCheckIn::ReadOnlyRecordForSetting()
{
    // -1 matches no record index, so no column is locked.
    return CheckInSupport::ReadBoolSetting("BOOKING_ALLOW_EDITING_OF_PRE_RENTAL_CHECK", false) ? -1 : 0;
}

void TframeCheckIn::Setup(TCSBOOKING* ABooking, TCheckInItem* AItem, int AReadOnlyRecord, int ADisplayOption)
{
    m_booking = ABooking;
    // Set before SetDisplayData so that styling done while the data is loaded already sees the new
    // booking and setting.
    m_allowEditingPreRental = CheckInSupport::ReadBoolSetting("BOOKING_ALLOW_EDITING_OF_PRE_RENTAL_CHECK", false);
    SetDisplayData(AItem, AReadOnlyRecord, ADisplayOption);
}

// Starts from the inherited style and lets later rules override earlier ones, so a difference wins
// over read-only.
TframeDisplayDBData::TCellStyle TframeCheckIn::ContentStyle(int ARecord, const TDisplayDataVehicleCheck& AField,
                                                            const QVariant& AValue) const
{
    TCellStyle style = TframeDisplayDBData::ContentStyle(ARecord, AField, AValue);
    if (AField.DisplayName == u"Check Type" || AField.DisplayName == u"View Inspection" || !m_booking
        || !m_booking->qryBooking()->Active())
        return style;
    const QString status = m_booking->GetStatus();
    // Outside these two statuses the cell is read-only at once, and the difference rules below are
    // not reached.
    if (status != u"RETURNED" && status != u"ON HIRE")
        return csReadOnly;
    if (ARecord == 0 && !m_allowEditingPreRental)
        style = csReadOnly;
    if (AField.DisplayName == u"Damage" && AValue.toBool())
        style = csDiffering;
    // Compares the second record with the first for the same field: true before and false now is
    // marked as differing. A missing value on either side is not a difference.
    if (ARecord == 1 && AField.DataType == ddkBoolean && RecordCount() > 1) {
        const QVariant before = RecordValue(0, AField.FieldName);
        if (before.isValid() && AValue.isValid() && before.toBool() != AValue.toBool())
            style = csDiffering;
    }
    return style;
}

void TframeCheckIn::ButtonClicked(int ARecord, const TDisplayDataVehicleCheck& AField)
{
    if (AField.FieldName != u"INSPECTION_ID")
        return;
    // The record's inspection ID only decides whether there is something to open; the list itself
    // is for the whole booking.
    if (RecordValue(ARecord, AField.FieldName).toString().trimmed().isEmpty()) {
        ShowMessage(QStringLiteral("There is no inspection to view"));
        return;
    }
    TWEXMobile::DisplayMobileJobList(TWEXMobile::GetInstance()->GetCompanyID(), m_booking->GetBookingNo(),
                                     TWEXMobile::metBooking);
}
