#pragma once

#include "vcl/DateTime.h"

#include <QString>

#include <memory>

// The insurance log of a booking (rows of BOOKING_INSURANCE_HISTORY), kept by the insurance
// subsystem.
class IBookingInsuranceHistory
{
public:
    virtual ~IBookingInsuranceHistory() = default;
    virtual void LoadSingleBooking(const QString& ABookingNo, bool AOpen) = 0;
    virtual void SetInsuranceAction(const QString& AAction) = 0;
    virtual void SetComments(const QString& AComments) = 0;
    virtual void SetBookingNo(const QString& ABookingNo) = 0;
    virtual void SetInsuranceActionDT(TDateTime AMoment) = 0;
    virtual void Save() = 0;
};

// The booking insurance manager of the insurance subsystem, registered by it in the
// composition root (TUIManagerRegistry); it makes the history objects the booking module owns.
class IBookingInsuranceManager
{
public:
    virtual ~IBookingInsuranceManager() = default;
    virtual std::unique_ptr<IBookingInsuranceHistory> NewHistory() = 0;
};
