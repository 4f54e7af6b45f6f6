/*
 * Lets the booking engine check or ask the insurance questions through a shared stateless object.
 * Each call builds a questions manager on the stack, so nothing is carried from one call to the
 * next.
 */
#include "uBookingInsuranceQuestions.h"

#include "uInsuranceQuestionsUIManager.h"

#include "memtable/DataSet.h"

namespace {

TInsuranceEntityType EntityOf(TDataSet* ADataSet)
{
    // The dataset's object name alone decides the kind of person: "qryBooking" means the hirer,
    // and any other name, or a null dataset, means an additional driver.
    return ADataSet && ADataSet->objectName() == QLatin1String("qryBooking") ? ietBookingClient : ietAdditionalDriver;
}

} // namespace

TBookingInsuranceQuestions* TBookingInsuranceQuestions::GetInstance()
{
    static TBookingInsuranceQuestions instance;
    return &instance;
}

bool TBookingInsuranceQuestions::AllQuestionsAnswered(TDataSet* ADataSet, bool AVIS, const QString& AClientNo,
                                                      const QString& ABookingNo)
{
    TInsuranceQuestionsUIManager manager(nullptr, EntityOf(ADataSet), ABookingNo, AClientNo, AVIS, ADataSet);
    return manager.AllQuestionsAnswered();
}

bool TBookingInsuranceQuestions::ShowQuestions(TDataSet* ADataSet, bool AVIS, const QString& AClientNo,
                                               const QString& ABookingNo, const QString& AName)
{
    TInsuranceQuestionsUIManager manager(nullptr, EntityOf(ADataSet), ABookingNo, AClientNo, AVIS, ADataSet);
    return manager.ShowQuestions(AName);
}
