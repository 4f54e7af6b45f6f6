/*
 * Fetches several business objects with one service call and loads them into objects the caller
 * supplies. The public entry points pick a contract entry, pack their keys as named arguments and
 * list the target objects; Retrieve then makes the call, checks the reply's flag and hands each
 * package to the data layer. Results are matched to targets by position, so the order of each
 * object list has to agree with the order of the reply.
 */
#include "Common/uQuorvelBusinessObjectRetrievalServiceHelper.h"

#include "Common/uQuorvelBusinessObject.h"
#include "Common/uQuorvelDataLayer.h"
#include "contracts/RetrievalContract.h"

TQuorvelBusinessObjectRetrievalServiceHelper::TQuorvelBusinessObjectRetrievalServiceHelper()
{
    // Paired with Release in the destructor, so each helper makes one Claim and one Release.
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
    namespace Schedule = RetrievalContract::BusinessObjects::BookingBillingSchedule;
    // The seven targets take reply elements 1 to 7 in this order. Swapping two of them would give
    // each the other's package, and nothing here would detect it.
    Retrieve(Schedule::Call,
             Packed<Schedule::Arg>({{Schedule::Arg::BookingNo, ABookingKey}, {Schedule::Arg::ClientNo, AClientNo}}),
             {ASchedule, AScheduleConfiguration1, AScheduleConfiguration2, AScheduleConfiguration3,
              ABillingConfiguration1, ABillingConfiguration2, ABillingConfiguration3});
}

void TQuorvelBusinessObjectRetrievalServiceHelper::RetrieveClientSchedules(
    const QString& AClientKey, TQuorvelBusinessObject* AScheduleConfiguration1,
    TQuorvelBusinessObject* AScheduleConfiguration2, TQuorvelBusinessObject* ABillingConfiguration1,
    TQuorvelBusinessObject* ABillingConfiguration2)
{
    namespace Schedules = RetrievalContract::BusinessObjects::ClientSchedules;
    Retrieve(Schedules::Call, Packed<Schedules::Arg>({{Schedules::Arg::ClientId, AClientKey}}),
             {AScheduleConfiguration1, AScheduleConfiguration2, ABillingConfiguration1, ABillingConfiguration2});
}

void TQuorvelBusinessObjectRetrievalServiceHelper::RetrieveSplitBillingConfigurations(
    const QString& ABookingKey, const QString& AClientNo, TQuorvelBusinessObject* ABookingConfiguration,
    TQuorvelBusinessObject* AClientConfiguration, TQuorvelBusinessObject* ABookingChargesConfiguration)
{
    namespace Split = RetrievalContract::BusinessObjects::SplitBillingConfigurations;
    Retrieve(Split::Call, Packed<Split::Arg>({{Split::Arg::BookingNo, ABookingKey}, {Split::Arg::ClientNo, AClientNo}}),
             {ABookingConfiguration, AClientConfiguration, ABookingChargesConfiguration});
}

void TQuorvelBusinessObjectRetrievalServiceHelper::Retrieve(const TServiceFunction& AFunction,
                                                            const QVariantList& AArgs,
                                                            const QList<TQuorvelBusinessObject*>& AObjects)
{
    namespace Objects = RetrievalContract::BusinessObjects;
    const QVariantList reply = Call(AFunction, AArgs).toList();
    if (!At(reply, Objects::Reply::Found).toBool())
        return;
    // Obtained after the flag check, so a reply without a result does not touch the data layer.
    TQuorvelDataLayer* dataLayer = QuorvelDataLayer();
    // With the four targets of RetrieveClientSchedules, i runs from 0 to 3 and reads elements 1 to
    // 4. Targets load one after another, so an exception at i = 2 leaves targets 0 and 1 already
    // loaded.
    for (int i = 0; i < AObjects.size(); ++i)
        dataLayer->LoadQueryFromPackage(AObjects[i], Objects::ObjectAt(reply, i));
}
