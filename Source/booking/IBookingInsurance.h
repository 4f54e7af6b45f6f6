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

    // The three answers of the questions dialog: true for "Yes".
    struct TRivalAnswers
    {
        bool Towing = false, HireOrReward = false, ListedOccupation = false;
    };
    // Ok false: the server's reply said the call failed.
    struct TRivalValidation
    {
        bool Ok = false;
        QString Message;
        bool AuthorisationRequired = false;
        bool Refused = false;
        Currency ExcessIncrease;
    };
    struct TRivalScoring
    {
        bool Ok = false;
        QString BasisDriverName;
        Currency DamageExcess, TheftExcess;
        bool CannotCalculate = false;
        // Not empty: the scheme refuses cover.
        QString Reason;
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
    virtual bool ShowRivalExcesses(TkbmMemTable* ADriverScores, const QString& ABasisDriverName, bool ACannotCalculate,
                                   Currency ADamageExcess, Currency ATheftExcess) = 0;
    // "Rival Insurance Validation": true when closed with OK; AReference is what was entered.
    virtual bool ShowRivalValidation(const QString& AMessage, bool AAuthorisationRequired, bool ARefused,
                                     QString& AReference) = 0;
    // One BOOKING_INSURANCE_HISTORY row, saved.
    virtual void AddInsuranceHistory(const QString& ABookingNo, const QString& AAction, const QString& AComments,
                                     TDateTime AMoment) = 0;
};
