#pragma once

#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QString>

// The insurance scheme's check of one booking. Ending the cover works on a check that was
// never loaded: it needs only the booking number.
class TVISRiskCheck
{
public:
    // Ends the cover of the booking's current policy with the scheme and records the end on the
    // policy row (type 4, its end and final cost); answers the final cost. Raises the server's
    // refusal, or "Cannot terminate the insurance." when the scheme declines.
    Currency TerminateInsurance(const QString& ABookingNo);

    // The scheme's TerminateInsuranceResponse as read.
    struct TTerminateInsuranceResponse
    {
        bool Success = false;
        Currency Adjustment;
        TDateTime ToDT;
        QString PolicyPkey;
    };
    static QString TerminateInsuranceRequest(const QString& ACompanyPkey, const QString& ABookingNo,
                                             const QString& APolicyPkey);
    // Children are read by name in any order; a text that is not the response reads unsuccessful.
    static TTerminateInsuranceResponse ReadTerminateInsuranceResponse(const QString& AXml);
    // The scheme's moment text by fixed positions (year 1-4, month 6-7, day 9-10, then hour,
    // minute and second when present); the separators are not checked, a missing part is 0.
    static TDateTime SchemeDateTime(const QString& AText);
};
