#pragma once

#include <QString>
#include <QVariant>

class TCSBOOKING;

// The one way the client changes a booking's status: the server procedure, then a reload of
// the booking module when one is given (and of its vehicle when a registration is). The
// server refuses a move the life cycle does not have; the error passes on and nothing is
// reloaded.
class TBookingStatusUpdater
{
public:
    static bool SetStatusBooking(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh);
    static bool SetStatusBookingCResAccepted(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh,
                                             bool ACResBooking);
    static bool SetStatusBookingCResCleared(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh);
    static bool SetStatusCentralPending(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh);
    static bool SetStatusCentralRejected(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh);
    static bool SetStatusEnquiryRejected(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh);
    static bool SetStatusUnconfirmed(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh);
    static bool SetStatusEnquiry(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh);
    static bool SetStatusBookingVehicleAvailable(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh,
                                                 const QString& ARegNo);
    static bool SetStatusCheckingOut(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh,
                                     const QString& ARegNo);
    static bool SetStatusOnHire(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh,
                                const QString& ARegNo);
    static bool SetStatusReturned(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh,
                                  const QString& ARegNo);
    // The vehicle becomes AVAILABLE only with AVehicleAvailable.
    static bool SetStatusFinalised(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh,
                                   const QString& ARegNo, bool AVehicleAvailable);
    static bool SetStatusCheckedIn(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh);
    static bool SetStatusCheckedInVehicleAvailable(TCSBOOKING* ABooking, const QString& ABookingNo,
                                                   const QString& ABKVeh, const QString& ARegNo);

    // The CRES columns are left as they are.
    static bool ExecuteStatusUpdate(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh,
                                    const QString& ARegNo, const QString& AStatus, const QString& AVehicleStatus);
    // An empty ACResStatus clears the assign status; ACResBooking is sent as -1 or 0.
    static bool ExecuteCResStatusUpdate(TCSBOOKING* ABooking, const QString& ABookingNo, const QString& ABKVeh,
                                        const QString& ARegNo, const QString& AStatus, const QString& AVehicleStatus,
                                        const QString& ACResStatus, bool ACResBooking);

    // The row of a vehicle a changeover replaced becomes CHECKED IN; nothing is reloaded.
    static bool SetBookVehicleCheckedIn(const QString& ABKVeh);

private:
    static void Execute(const QString& ASql, const QList<std::pair<QString, QVariant>>& AParams);
};
