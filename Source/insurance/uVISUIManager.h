#pragma once

#include "vcl/DateTime.h"

#include <QString>

class TCSBOOKING;
class TDataSet;

// The booking's entries to the insurance scheme; class functions only. Until the validation
// window exists, a check that needs it stops the booking action with the check's reason.
class TVISUIManager
{
public:
    TVISUIManager() = delete;
    // Quote type 1: the outcome is shown; it never stops the booking.
    static void CheckBookingInsurance(TCSBOOKING* ABooking, TDataSet* ABookingDataset, const QString& ARegistrationNo,
                                      TDateTime AFrom, TDateTime ATo);
    // Quote type 2, quietly as a requote of the previous policy: an unchanged requote passes;
    // anything else raises "Cannot continue  - insurance cannot be completed." and the reason.
    static void CheckCheckOutInsurance(TCSBOOKING* ABooking, TDataSet* ABookingDataset, const QString& ARegistrationNo,
                                       TDateTime AFrom, TDateTime ATo, QString& APolicyKey);
    // Quote type 3: passes when the scheme lets the hire go on, else raises as the check-out does.
    static void CheckExtensionInsurance(TCSBOOKING* ABooking, TDataSet* ABookingDataset, const QString& ARegistrationNo,
                                        TDateTime AFrom, TDateTime ATo);
    // The end-of-cover window for the booking; returns once the cover ended, raises "Insurance
    // termination has been cancelled.  Check in has been cancelled." when it was left otherwise.
    static void TerminateInsurance(const QString& ABookingNo);
};
