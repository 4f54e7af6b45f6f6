#include "Eventing/quorvel.eventing.servicehelper.h"

#include "Common/uMessagingServices.h"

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
    instance = nullptr;
}

QVariant TQuorvelEventing_ServiceHelper::CreateEvent(int AEventType, int ASubType, bool ADurable,
                                                     const QString& AEventData, TDateTime ADue)
{
    const QVariantList args{AEventType, ASubType, ADurable, AEventData, QVariant::fromValue(ADue), QVariant()};
    return Call(QString::fromLatin1(EVENTING_SERVICE_NAME), QString(), QString::fromLatin1(CREATE_EVENT_FUNCTION_NAME),
                args);
}
