#pragma once

#include <QString>

class TDataSet;

// The insurance questions the booking engine asks of a hirer or a driver, each call over a
// new questions manager. The row is the booking ("qryBooking": the hirer's columns carry
// "Client ") or an additional-driver row.
class TBookingInsuranceQuestions
{
public:
    static TBookingInsuranceQuestions* GetInstance();
    bool AllQuestionsAnswered(TDataSet* ADataSet, bool AVIS, const QString& AClientNo, const QString& ABookingNo);
    // The questions window for AName; on OK the answers are stored and written into the row
    // (left for its owner to store). True when closed with OK.
    bool ShowQuestions(TDataSet* ADataSet, bool AVIS, const QString& AClientNo, const QString& ABookingNo,
                       const QString& AName);
};
