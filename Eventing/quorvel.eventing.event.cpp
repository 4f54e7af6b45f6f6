#include "Eventing/quorvel.eventing.event.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelApplication.h"
#include "Eventing/quorvel.eventing.engine.h"

#include <typeinfo>

namespace {

IEventEngine* engineOr(IEventEngine* AEngine)
{
    return AEngine ? AEngine : TEventEngine::GetInstance().get();
}

} // namespace

TEventError EventErrorOf(const std::exception& E, bool AFinal)
{
    const auto* ex = dynamic_cast<const Exception*>(&E);
    return TEventError{QString::fromLatin1(typeid(E).name()),
                       ex ? ex->Message() : QString::fromUtf8(E.what()), AFinal};
}

TEvent::TEvent(IEventEngine* AEngine)
    : m_engine(engineOr(AEngine)), m_eventID(CreateGUIDString(false, false)), m_eventTarget(m_engine->GetNodeID()),
      m_eventDue(Now())
{
}

void TEvent::SetError(const TEventError& AError)
{
    m_error = AError;
    m_handled = false;
}

void TEvent::Dispatch()
{
    TIntf<IEventEngine>(m_engine).As<IEventEngineInternal>()->Dispatch(TIntf<IEvent>(this));
}

void TEvent::Complete()
{
    if (!m_provider)
        return;
    m_provider.As<IEventPersistence>()->UpdateEventStatus(TIntf<IEvent>(this));
}

void TEvent::PersistTo(int AProviderID)
{
    const TIntf<IEventProvider> provider = m_engine->GetProvider(AProviderID);
    if (!provider)
        throw EAssertionFailed(QStringLiteral("IEventPersistence not supported by the EventProvider"));
    provider.As<IEventPersistence>()->PersistEvent(TIntf<IEvent>(this));
}

void TEventSerialiser::Serialise(const TIntf<IEvent>& AEvent, TEventMessage& AMessage)
{
    AMessage.Args = AEvent->GetProperties();
    AMessage.Data = AEvent->GetDataStream();
    const TIntf<IEventProvider> provider = AEvent->GetProvider();
    AMessage.VariantData = QVariantList{
        QVariant::fromValue<uchar>(FormatVersion),
        AEvent->GetEventID(),
        AEvent->GetEventType(),
        AEvent->GetEventSubType(),
        AEvent->GetEventData(),
        provider ? provider->GetID() : 0,
        QVariant::fromValue<uchar>(uchar(AEvent->GetScope())),
        AEvent->GetErrorText(),
        AEvent->GetProcessCount(),
        QVariant(),
    };
}

TIntf<IEvent> TEventSerialiser::Deserialise(const TEventMessage& AMessage, IEventEngine* AEngine)
{
    IEventEngine* engine = engineOr(AEngine);
    TIntf<IEvent> event(new TEvent(engine));
    event->GetProperties() = AMessage.Args;
    event->GetDataStream() = AMessage.Data;
    const QVariantList a = AMessage.VariantData.toList();
    if (a.size() != 10 || a[0].toInt() != FormatVersion)
        throw EAssertionFailed(QStringLiteral("Unknown event message format"));
    event->SetEventID(a[1].toString());
    event->SetEventType(a[2].toInt());
    event->SetEventSubType(a[3].toInt());
    event->SetEventData(a[4].toString());
    event->SetScope(a[6].toInt());
    event->SetErrorText(a[7].toString());
    event->SetProcessCount(a[8].toInt());
    const int providerID = a[5].toInt();
    if (providerID != 0) {
        const TIntf<IEventProvider> provider = engine->GetProvider(providerID);
        if (!provider)
            throw Exception(QStringLiteral("EventProvider not found. ID is %1").arg(providerID));
        event->SetProvider(provider);
    }
    return event;
}
