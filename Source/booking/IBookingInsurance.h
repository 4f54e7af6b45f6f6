#pragma once

#include "vcl/Currency.h"
#include "vcl/DateTime.h"

#include <QString>

class TkbmMemTable;

// What the booking engine uses of the insurance integrations: the Rival dialogs and services
// and a booking's insurance history. Registered by that subsystem in the composition root.
class IBookingInsurance
{
public:
    virtual ~IBookingInsurance() = default;

    struct TRivalAnswers
    {
        QString Answer1, Answer2, Answer3;
    };
    struct TRivalValidation
    {
        QString Message;
        bool AuthorisationRequired = false;
        bool Refused = false;
        Currency DamageExcess, TheftExcess;
    };
    struct TRivalScoring
    {
        QString Reason;
        bool AuthorisationRequired = false;
    };

    // "Rival Insurance Questions": true when closed with OK.
    virtual bool ShowRivalInsuranceQuestions(TRivalAnswers& AAnswers) = 0;
    // BOOKINGSERVICE "VALIDATE_RIVAL_INSURANCE".
    virtual TRivalValidation ValidateRivalInsurance(const QString& ABookingNo, const QString& AClientNo,
                                                    const QString& ARegistrationNo, bool AClientNotDriver,
                                                    const TRivalAnswers& AAnswers) = 0;
    // "RIVAL_INSURANCE_SCORING_SERVICE" into the driver-scores table.
    virtual TRivalScoring ScoreBooking(const QString& ABookingNo, TkbmMemTable* ADriverScores) = 0;
    // "Rival Insurance Excesses": false when cancelled.
    virtual bool ShowRivalExcesses(TkbmMemTable* ADriverScores, Currency ADamageExcess, Currency ATheftExcess) = 0;
    // "Rival Insurance Validation": true when closed with OK; AReference is what was entered.
    virtual bool ShowRivalValidation(const QString& AMessage, bool AAuthorisationRequired, bool ARefused,
                                     QString& AReference) = 0;
    // One BOOKING_INSURANCE_HISTORY row, saved.
    virtual void AddInsuranceHistory(const QString& ABookingNo, const QString& AAction, const QString& AComments,
                                     TDateTime AMoment) = 0;
};
