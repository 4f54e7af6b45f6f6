#pragma once

#include "Source/security/UfrmBaseFormClass.h"

#include <memory>

class TCSBOOKING;
class TDataGrid;
class TDataSource;
class TQuorvelButton;

// "Conflicting Bookings": the other bookings of the vehicle over the hire period (the booking
// module's qConflictingBookings). OK goes on; the engine refuses anything else.
class TfrmConflictingBookings : public TfrmBaseFormClass
{
    Q_OBJECT
public:
    explicit TfrmConflictingBookings(TCSBOOKING* ABooking, QWidget* AParent = nullptr);
    ~TfrmConflictingBookings() override;

    // Shows the window modally: true on OK.
    bool ShowConflicts();

    TDataGrid* grdConflicts;
    TQuorvelButton *btnOK, *btnCancel;

private:
    TCSBOOKING* m_booking;
    std::unique_ptr<TDataSource> m_source;
};
