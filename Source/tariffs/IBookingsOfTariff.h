#pragma once

#include <QString>

// What the tariffs ask of the booking objects, which are built on the tariffs: whether a
// booking uses a tariff. The booking manager registers itself under it.
class IBookingsOfTariff
{
public:
    virtual ~IBookingsOfTariff() = default;
    // A first booking with this tariff exists.
    virtual bool IsTariffUsedByBookings(const QString& ATariffNo) = 0;
};
