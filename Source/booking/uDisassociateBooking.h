#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/uQuorvelBusinessObject.h"

// The future bookings a vehicle is allocated to, released from it when it moves.
class TDisassociateBooking : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("BKVeh"); }
    // By DISASSOCIATE_BOOKINGS (0 always, 1 never, 2 after asking) every future booking row
    // of the registration loses it; a locked row is asked about first. Always true.
    bool DisassociateFutureBookings(const QString& ARegistrationNo);
};

class TDisassociateBookingManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    explicit TDisassociateBookingManager(TComponent* AOwner = nullptr);

    static TDisassociateBookingManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return NewDisassociateBooking(); }
    TDisassociateBooking* NewDisassociateBooking() { return new TDisassociateBooking(); }
};
