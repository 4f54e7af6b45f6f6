/*
 * Builds events, hands them to an engine or a storing provider, and packs them into messages and
 * back. An event is tied to one engine at construction and dispatches and looks up providers
 * through it, while completion goes to the provider set on the event. The serialiser carries part
 * of an event's state; the rest takes a new event's defaults on arrival.
 */
#include "Eventing/quorvel.eventing.event.h"

#include "Common/qmUtils.h"
#include "Common/uQuorvelApplication.h"
#include "Eventing/quorvel.eventing.engine.h"
#include "contracts/EventMessageContract.h"

#include <typeinfo>

namespace {

IEventEngine* engineOr(IEventEngine* AEngine)
{
    return AEngine ? AEngine : TEventEngine::GetInstance().get();
}

} // namespace

TEventError EventErrorOf(const std::exception& E, bool AFinal)
{
    // Exception and its descendants supply their own text; other exceptions give what(), read as
    // UTF-8.
    const auto* ex = dynamic_cast<const Exception*>(&E);
    return TEventError{QString::fromLatin1(typeid(E).name()), ex ? ex->Message() : QString::fromUtf8(E.what()), AFinal};
}

// Members are initialised in declaration order, so the engine is resolved before its node ID is
// read for the default target. The engine pointer is not counted: the engine must outlive the
// event.
TEvent::TEvent(IEventEngine* AEngine)
    : m_engine(engineOr(AEngine)),
      m_eventID(CreateGUIDString(false, false)),
      m_eventTarget(m_engine->GetNodeID()),
      m_eventDue(Now())
{}

void TEvent::SetError(const TEventError& AError)
{
    // An error cancels an earlier handled mark, and setting handled again later does not clear the
    // error.
    m_error = AError;
    m_handled = false;
}

void TEvent::Dispatch()
{
    TIntf<IEventEngine>(m_engine).As<IEventEngineInternal>()->Dispatch(TIntf<IEvent>(this));
}

void TEvent::Complete()
{
    // Without a provider there is no stored state to update, so completing does nothing.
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
    using H = EventMessageContract::Header;
    AMessage.Args = AEvent->GetProperties();
    AMessage.Data = AEvent->GetDataStream();
    const TIntf<IEventProvider> provider = AEvent->GetProvider();
    AMessage.VariantData = Packed<H>({
        {H::FormatVersion, QVariant::fromValue<uchar>(FormatVersion)},
        {H::EventID, AEvent->GetEventID()},
        {H::EventType, AEvent->GetEventType()},
        {H::EventSubType, AEvent->GetEventSubType()},
        {H::EventData, AEvent->GetEventData()},
        {H::ProviderID, provider ? provider->GetID() : 0},
        {H::Scope, QVariant::fromValue<uchar>(uchar(AEvent->GetScope()))},
        {H::ErrorText, AEvent->GetErrorText()},
        {H::ProcessCount, AEvent->GetProcessCount()},
        {H::Reserved, QVariant()},
    });
}

TIntf<IEvent> TEventSerialiser::Deserialise(const TEventMessage& AMessage, IEventEngine* AEngine)
{
    using H = EventMessageContract::Header;
    IEventEngine* engine = engineOr(AEngine);
    TIntf<IEvent> event(new TEvent(engine));
    event->GetProperties() = AMessage.Args;
    event->GetDataStream() = AMessage.Data;
    const QVariantList a = AMessage.VariantData.toList();
    // A wrong element count or version is rejected before the header values are read.
    if (a.size() != CountOf<H>() || At(a, H::FormatVersion).toInt() != FormatVersion)
        throw EAssertionFailed(QStringLiteral("Unknown event message format"));
    event->SetEventID(At(a, H::EventID).toString());
    event->SetEventType(At(a, H::EventType).toInt());
    event->SetEventSubType(At(a, H::EventSubType).toInt());
    event->SetEventData(At(a, H::EventData).toString());
    event->SetScope(At(a, H::Scope).toInt());
    // Only the text travels; the error record stays unset on the new event.
    event->SetErrorText(At(a, H::ErrorText).toString());
    event->SetProcessCount(At(a, H::ProcessCount).toInt());
    const int providerID = At(a, H::ProviderID).toInt();
    if (providerID != 0) {
        const TIntf<IEventProvider> provider = engine->GetProvider(providerID);
        // IDs are resolved in the receiving engine: an event sent with provider 1 needs a provider
        // 1 here too, while 0 means it had none.
        if (!provider)
            throw Exception(QStringLiteral("EventProvider not found. ID is %1").arg(providerID));
        event->SetProvider(provider);
    }
    return event;
}
