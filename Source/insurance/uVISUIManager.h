#pragma once

#include "Source/booking/IBookingVIS.h"
#include "vcl/DateTime.h"

#include <QString>

class TCSBOOKING;
class TDataSet;

// The booking's entries to the insurance scheme; class functions only. Each owns its risk
// check and window for the call.
class TVISUIManager
{
public:
    TVISUIManager() = delete;
    // Quote type 1 in the validation window; its result never stops the booking.
    static void CheckBookingInsurance(TCSBOOKING* ABooking, TDataSet* ABookingDataset, const QString& ARegistrationNo,
                                      TDateTime AFrom, TDateTime ATo);
    // Quote type 2, first quietly as a requote of the previous policy: an unchanged requote
    // passes; anything else opens the window with that result, where anything but OK raises
    // "Cannot continue  - insurance cannot be completed.".
    static void CheckCheckOutInsurance(TCSBOOKING* ABooking, TDataSet* ABookingDataset, const QString& ARegistrationNo,
                                       TDateTime AFrom, TDateTime ATo, QString& APolicyKey);
    // Any quote type in the validation window; types 2 and 3 left without OK raise as above.
    static void ShowRiskCheck(TCSBOOKING* ABooking, TDataSet* ABookingDataset, const QString& ARegistrationNo,
                              qint16 AQuoteType, TDateTime AFrom, TDateTime ATo, QString& APolicyKey);
    // Quote type 3 in the validation window.
    static void CheckExtensionInsurance(TCSBOOKING* ABooking, TDataSet* ABookingDataset, const QString& ARegistrationNo,
                                        TDateTime AFrom, TDateTime ATo);
    // The end-of-cover window for the booking; returns once the cover ended, raises "Insurance
    // termination has been cancelled.  Check in has been cancelled." when it was left otherwise.
    static void TerminateInsurance(const QString& ABookingNo);
};

// The booking engine's scheme checks, in its argument order, over the class functions above.
class TVISBookingChecks : public IBookingVIS
{
public:
    void CheckBookingInsurance(TCSBOOKING* ABooking, TDateTime AFrom, TDateTime ATo,
                               const QString& ARegistrationNo) override;
    void CheckCheckOutInsurance(TCSBOOKING* ABooking, TDateTime AFrom, TDateTime ATo,
                                const QString& ARegistrationNo) override;
    void CheckExtensionInsurance(TCSBOOKING* ABooking, TDateTime AFrom, TDateTime ATo,
                                 const QString& ARegistrationNo) override;
};
