/*
 * Declares the client side of the scheme's scoring and validation calls, reached through one
 * shared helper object. Results come back through reference parameters, so a caller should give
 * them starting values and test the returned bool before using them.
 */
#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"
#include "vcl/Currency.h"

// A forward declaration is enough, since the table is only passed by pointer.
class TkbmMemTable;

VCL_DECLARE_EXCEPTION(ERivalInsuranceScoringServiceHelper, EQuorvelServiceHelper)

// The scheme's three server calls. Each returns the reply's success; on false the outputs keep
// what they held.
class TRivalInsuranceScoringServiceHelper
    : public TQuorvelServiceHelper,
      public TServiceHelperSingleton<TRivalInsuranceScoringServiceHelper, ERivalInsuranceScoringServiceHelper>
{
    Q_OBJECT
public:
    TRivalInsuranceScoringServiceHelper();
    ~TRivalInsuranceScoringServiceHelper() override;

    // ADriverScores stays the caller's and may be nullptr when only the totals are wanted.
    bool ScoreBooking(const QString& ABookingNo, TkbmMemTable* ADriverScores, QString& ABasisDriverName,
                      Currency& ADamageExcess, Currency& ATheftExcess, bool& ACannotCalculate, QString& ARefusal);
    bool TestScoring(const QString& ADriverName, int AEmploymentStatus, int AAge, int AExperience, int AIdAgeMonths,
                     int APaymentMethod, bool ACdw, TkbmMemTable* ADriverScores, Currency& ADamageExcess,
                     Currency& ATheftExcess, bool& ACannotCalculate, QString& ARefusal);
    // True means the check was carried out; ARefused and AAuthorisationRequired hold its outcome.
    bool ValidateRivalInsurance(const QString& ABookingNo, const QString& AClientNo, bool ATowing, bool AHireOrReward,
                                bool AListedOccupation, const QString& ARegistrationNo, bool AClientNotDriver,
                                QString& AMessage, bool& ARefused, bool& AAuthorisationRequired,
                                Currency& AExcessIncrease);
};

TRivalInsuranceScoringServiceHelper* RivalInsuranceScoringServiceHelper();
