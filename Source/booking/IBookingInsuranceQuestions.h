#pragma once

#include <QString>

class TDataSet;

// The insurance questions of a hirer or driver as the booking engine asks them. Registered in
// the composition root by the insurance subsystem.
class IBookingInsuranceQuestions
{
public:
    virtual ~IBookingInsuranceQuestions() = default;
    virtual bool AllQuestionsAnswered(TDataSet* ADataSet, bool AVIS, const QString& AClientNo,
                                      const QString& ABookingNo) = 0;
    // The questions window for AName; true when closed with OK.
    virtual bool ShowQuestions(TDataSet* ADataSet, bool AVIS, const QString& AClientNo, const QString& ABookingNo,
                               const QString& AName) = 0;
};
