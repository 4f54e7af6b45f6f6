#include "Eventing/quorvel.eventing.h"

#include "Eventing/quorvel.eventing.engine.h"
#include "middleware/mwExceptions.h"
#include "middleware/mwVariantCodec.h"

QByteArray TEventMessage::Encode() const
{
    return TMWVariantCodec::Encode(QVariantList{Subject, Target, QVariant(Args), Data, VariantData});
}

TEventMessage TEventMessage::Decode(const QByteArray& bytes)
{
    const QVariant v = TMWVariantCodec::Decode(bytes);
    const QVariantList parts = v.toList();
    if (v.metaType().id() != QMetaType::QVariantList || parts.size() != 5)
        throw EMWProtocolError(QStringLiteral("Not an event message"));
    TEventMessage m;
    m.Subject = parts[0].toString();
    m.Target = parts[1].toString();
    m.Args = parts[2].toList();
    m.Data = parts[3].toByteArray();
    m.VariantData = parts[4];
    return m;
}

bool TEventHandler::Register(bool ASynchronised)
{
    m_synchronised = ASynchronised;
    return TEventEngine::GetInstance()->RegisterHandler(TIntf<IEventHandler>(this));
}

bool TEventHandler::RegisterWithEngine()
{
    return DoRegister(TEventEngine::GetInstance().get());
}

bool TSimpleEventHandler::DoRegister(IEventEngine* AEngine)
{
    return AEngine->AddHandler(m_eventType, TIntf<IEventHandler>(this),
                               [this](void* Sender, const TIntf<IEvent>& AEvent) { HandleEvent(Sender, AEvent); });
}

void TDelegateEventHandler::HandleEvent(void* Sender, const TIntf<IEvent>& AEvent)
{
    if (m_delegate)
        m_delegate(Sender, AEvent);
}
