#pragma once

#include "contracts/EventMessageContract.h"

#include "Eventing/quorvel.eventing.h"

// The unit of work of the event engine. Dispatch, Complete and PersistTo go to the engine the
// event belongs to (the process-wide one unless it was made by another).
class TEvent : public TInterfacedObject, public IEvent
{
public:
    explicit TEvent(IEventEngine* AEngine = nullptr);

    QString GetEventID() override { return m_eventID; }
    void SetEventID(const QString& AValue) override { m_eventID = AValue; }
    int GetEventType() override { return m_eventType; }
    void SetEventType(int AValue) override { m_eventType = AValue; }
    int GetEventSubType() override { return m_eventSubType; }
    void SetEventSubType(int AValue) override { m_eventSubType = AValue; }
    bool GetDurable() override { return m_durable; }
    void SetDurable(bool AValue) override { m_durable = AValue; }
    QString GetEventTarget() override { return m_eventTarget; }
    void SetEventTarget(const QString& AValue) override { m_eventTarget = AValue; }
    QVariantList& GetProperties() override { return m_properties; }
    QByteArray& GetDataStream() override { return m_dataStream; }
    TDateTime GetEventDue() override { return m_eventDue; }
    void SetEventDue(TDateTime AValue) override { m_eventDue = AValue; }
    QString GetOriginNodeID() override { return m_originNodeID; }
    void SetOriginNodeID(const QString& AValue) override { m_originNodeID = AValue; }
    QString GetEventData() override { return m_eventData; }
    void SetEventData(const QString& AValue) override { m_eventData = AValue; }
    bool GetHandled() override { return m_handled; }
    void SetHandled(bool AValue) override { m_handled = AValue; }
    std::optional<TEventError> GetError() override { return m_error; }
    void SetError(const TEventError& AError) override;
    QString GetErrorText() override { return m_errorText; }
    void SetErrorText(const QString& AValue) override { m_errorText = AValue; }
    int GetProcessCount() override { return m_processCount; }
    void SetProcessCount(int AValue) override { m_processCount = AValue; }
    TIntf<IEventProvider> GetProvider() override { return m_provider; }
    void SetProvider(const TIntf<IEventProvider>& AValue) override { m_provider = AValue; }
    int GetScope() override { return m_scope; }
    void SetScope(int AValue) override { m_scope = AValue; }
    bool GetPostProcess() override { return m_postProcess; }
    void SetPostProcess(bool AValue) override { m_postProcess = AValue; }
    void Dispatch() override;
    void Complete() override;
    void PersistTo(int AProviderID) override;

    IEventEngine* Engine() const { return m_engine; }

private:
    IEventEngine* m_engine;
    QString m_eventID;
    int m_eventType = 0;
    int m_eventSubType = 0;
    bool m_durable = false;
    QString m_eventTarget;
    QVariantList m_properties;
    QByteArray m_dataStream;
    TDateTime m_eventDue;
    QString m_originNodeID;
    QString m_eventData;
    bool m_handled = false;
    std::optional<TEventError> m_error;
    QString m_errorText;
    int m_processCount = 0;
    TIntf<IEventProvider> m_provider;
    int m_scope = EVENT_SCOPE_LOCAL;
    bool m_postProcess = false;
};

// An event in a message: the argument list, the data stream and a ten-element array in the
// variant data field.
class TEventSerialiser
{
public:
    static constexpr int FormatVersion = EventMessageContract::FormatVersion;

    static void Serialise(const TIntf<IEvent>& AEvent, TEventMessage& AMessage);
    // EAssertionFailed for another format version; Exception "EventProvider not found. ID is
    // %s" when the engine has no provider of the carried id.
    static TIntf<IEvent> Deserialise(const TEventMessage& AMessage, IEventEngine* AEngine = nullptr);
};

// The failure record of an exception.
TEventError EventErrorOf(const std::exception& E, bool AFinal = false);
