#pragma once

#include "Common/qmExceptions.h"
#include "Common/uQuorvelServiceHelper.h"
#include "Common/uServiceHelperSingleton.h"

#include <QList>

class TQuorvelBusinessObject;

// Loads several business objects of a booking or a client with one server call
// ("QuorvelBusinessObjectRetrievalService").
class TQuorvelBusinessObjectRetrievalServiceHelper
    : public TQuorvelServiceHelper,
      public TServiceHelperSingleton<TQuorvelBusinessObjectRetrievalServiceHelper, EQuorvelServiceHelper>
{
    Q_OBJECT
public:
    TQuorvelBusinessObjectRetrievalServiceHelper();
    ~TQuorvelBusinessObjectRetrievalServiceHelper() override;

    void RetrieveBookingBillingSchedule(
        const QString& ABookingKey, const QString& AClientNo, TQuorvelBusinessObject* ASchedule,
        TQuorvelBusinessObject* AScheduleConfiguration1, TQuorvelBusinessObject* AScheduleConfiguration2,
        TQuorvelBusinessObject* AScheduleConfiguration3, TQuorvelBusinessObject* ABillingConfiguration1,
        TQuorvelBusinessObject* ABillingConfiguration2, TQuorvelBusinessObject* ABillingConfiguration3);
    void RetrieveClientSchedules(const QString& AClientKey, TQuorvelBusinessObject* AScheduleConfiguration1,
                                 TQuorvelBusinessObject* AScheduleConfiguration2,
                                 TQuorvelBusinessObject* ABillingConfiguration1,
                                 TQuorvelBusinessObject* ABillingConfiguration2);
    void RetrieveSplitBillingConfigurations(const QString& ABookingKey, const QString& AClientNo,
                                            TQuorvelBusinessObject* ABookingConfiguration,
                                            TQuorvelBusinessObject* AClientConfiguration,
                                            TQuorvelBusinessObject* ABookingChargesConfiguration);

    // Calls AFunction with AArgs; when the reply's element 0 is true, element i + 1 (a
    // business-object package) goes to AObjects[i]. A false flag leaves every object as it is.
    void Retrieve(const TServiceFunction& AFunction, const QVariantList& AArgs,
                  const QList<TQuorvelBusinessObject*>& AObjects);
};
