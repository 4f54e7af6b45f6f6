/*
 * Sends the fields of one event to the server as a packed argument array and returns the reply,
 * through a shared helper that is created on demand and can be freed.
 */
#include "Eventing/quorvel.eventing.servicehelper.h"

#include "contracts/EventingContract.h"

namespace {

TQuorvelEventing_ServiceHelper* instance = nullptr;

} // namespace

TQuorvelEventing_ServiceHelper* TQuorvelEventing_ServiceHelper::GetInstance()
{
    if (!instance)
        instance = new TQuorvelEventing_ServiceHelper;
    return instance;
}

void TQuorvelEventing_ServiceHelper::FreeInstance()
{
    delete instance;
    // Back to null, so that a later GetInstance makes a new helper instead of returning the
    // deleted one.
    instance = nullptr;
}

QVariant TQuorvelEventing_ServiceHelper::CreateEvent(int AEventType, int ASubType, bool ADurable,
                                                     const QString& AEventData, TDateTime ADue)
{
    namespace Create = EventingContract::CreateEvent;
    using Arg = Create::Arg;
    // The reserved slot is sent as an invalid QVariant, which keeps its place in the array.
    return Call(Create::Call, Packed<Arg>({{Arg::Type, AEventType},
                                           {Arg::SubType, ASubType},
                                           {Arg::Durable, ADurable},
                                           {Arg::Data, AEventData},
                                           {Arg::Due, QVariant::fromValue(ADue)},
                                           {Arg::Reserved, QVariant()}}));
}
