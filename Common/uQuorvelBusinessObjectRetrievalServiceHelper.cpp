#include "Common/uQuorvelBusinessObjectRetrievalServiceHelper.h"

#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uRetrievalServices.h"

TQuorvelBusinessObjectRetrievalServiceHelper::TQuorvelBusinessObjectRetrievalServiceHelper()
{
    Claim(this);
}

TQuorvelBusinessObjectRetrievalServiceHelper::~TQuorvelBusinessObjectRetrievalServiceHelper()
{
    Release(this);
}

void TQuorvelBusinessObjectRetrievalServiceHelper::RetrieveBookingBillingSchedule(
    const QString& ABookingKey, const QString& AClientNo, TQuorvelBusinessObject* ASchedule,
    TQuorvelBusinessObject* AScheduleConfiguration1, TQuorvelBusinessObject* AScheduleConfiguration2,
    TQuorvelBusinessObject* AScheduleConfiguration3, TQuorvelBusinessObject* ABillingConfiguration1,
    TQuorvelBusinessObject* ABillingConfiguration2, TQuorvelBusinessObject* ABillingConfiguration3)
{
    Retrieve(QString::fromLatin1(RETRIEVE_BOOKING_BILLING_SCHEDULE_FUNCTION), {ABookingKey, AClientNo},
             {ASchedule, AScheduleConfiguration1, AScheduleConfiguration2, AScheduleConfiguration3,
              ABillingConfiguration1, ABillingConfiguration2, ABillingConfiguration3});
}

void TQuorvelBusinessObjectRetrievalServiceHelper::RetrieveClientSchedules(
    const QString& AClientKey, TQuorvelBusinessObject* AScheduleConfiguration1,
    TQuorvelBusinessObject* AScheduleConfiguration2, TQuorvelBusinessObject* ABillingConfiguration1,
    TQuorvelBusinessObject* ABillingConfiguration2)
{
    Retrieve(QString::fromLatin1(RETRIEVE_CLIENT_SCHEDULES_FUNCTION), {AClientKey},
             {AScheduleConfiguration1, AScheduleConfiguration2, ABillingConfiguration1, ABillingConfiguration2});
}

void TQuorvelBusinessObjectRetrievalServiceHelper::RetrieveSplitBillingConfigurations(
    const QString& ABookingKey, const QString& AClientNo, TQuorvelBusinessObject* ABookingConfiguration,
    TQuorvelBusinessObject* AClientConfiguration, TQuorvelBusinessObject* ABookingChargesConfiguration)
{
    Retrieve(QString::fromLatin1(RETRIEVE_SPLIT_BILLING_CONFIGURATIONS_FUNCTION), {ABookingKey, AClientNo},
             {ABookingConfiguration, AClientConfiguration, ABookingChargesConfiguration});
}

void TQuorvelBusinessObjectRetrievalServiceHelper::Retrieve(const QString& AFunction, const QVariantList& AArgs,
                                                            const QList<TQuorvelBusinessObject*>& AObjects)
{
    const QVariantList reply =
        Call(QString::fromLatin1(BUSINESS_OBJECT_RETRIEVAL_SERVICE_NAME), QString(), AFunction, AArgs).toList();
    if (!reply.value(0).toBool()) return;
    TQuorvelDataLayer* dataLayer = QuorvelDataLayer();
    for (int i = 0; i < AObjects.size(); ++i)
        dataLayer->LoadQueryFromPackage(AObjects[i], reply.value(i + 1));
}
