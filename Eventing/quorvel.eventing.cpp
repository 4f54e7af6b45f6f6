/*
 * Turns event messages into bytes and back, and enters handlers in the engine's table. Register
 * goes through the engine's RegisterHandler, which calls back the handler's DoRegister; the simple
 * handler there adds its event type with a lambda that leads to HandleEvent.
 */
#include "Eventing/quorvel.eventing.h"

#include "Eventing/quorvel.eventing.engine.h"
#include "contracts/EventMessageContract.h"
#include "middleware/mwExceptions.h"
#include "middleware/mwVariantCodec.h"

namespace {
using E = EventMessageContract::Element;
}

QByteArray TEventMessage::Encode() const
{
    return TMWVariantCodec::Encode(Packed<E>({{E::Subject, Subject},
                                              {E::Target, Target},
                                              {E::Args, QVariant(Args)},
                                              {E::Data, Data},
                                              {E::Header, VariantData}}));
}

TEventMessage TEventMessage::Decode(const QByteArray& bytes)
{
    const QVariant v = TMWVariantCodec::Decode(bytes);
    const QVariantList parts = v.toList();
    // The type is tested too because toList also converts a string list, so one of the right
    // length would pass the count alone.
    if (v.metaType().id() != QMetaType::QVariantList || parts.size() != CountOf<E>())
        throw EMWProtocolError(QStringLiteral("Not an event message"));
    TEventMessage m;
    m.Subject = At(parts, E::Subject).toString();
    m.Target = At(parts, E::Target).toString();
    m.Args = At(parts, E::Args).toList();
    m.Data = At(parts, E::Data).toByteArray();
    m.VariantData = At(parts, E::Header);
    return m;
}

bool TEventHandler::Register(bool ASynchronised)
{
    // Set before registering, since the delivery thread can read the flag as soon as the handler
    // is in the table.
    m_synchronised = ASynchronised;
    return TEventEngine::GetInstance()->RegisterHandler(TIntf<IEventHandler>(this));
}

bool TEventHandler::RegisterWithEngine()
{
    return DoRegister(TEventEngine::GetInstance().get());
}

bool TSimpleEventHandler::DoRegister(IEventEngine* AEngine)
{
    // The lambda holds a bare this; the reference passed beside it is stored in the same entry and
    // keeps the handler alive.
    return AEngine->AddHandler(m_eventType, TIntf<IEventHandler>(this),
                               [this](void* Sender, const TIntf<IEvent>& AEvent) { HandleEvent(Sender, AEvent); });
}

void TDelegateEventHandler::HandleEvent(void* Sender, const TIntf<IEvent>& AEvent)
{
    if (m_delegate)
        m_delegate(Sender, AEvent);
}
