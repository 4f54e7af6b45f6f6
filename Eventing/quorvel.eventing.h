#pragma once

#include "Eventing/quorvel.startup.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"
#include "vcl/Interfaces.h"

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

class TMWClientConnectionPool;
class IEvent;
class ICronEvent;
class IEventEngine;
class IEventHandler;
class IEventProvider;
class TEventEngineSettings;

// One message of the messaging layer: what travels through the engine's local hub and, encoded,
// through the messaging hub.
struct TEventMessage
{
    QString Subject;
    QString Target;       // the target information (the event's target node)
    QVariantList Args;    // the argument list
    QByteArray Data;      // the data stream
    QVariant VariantData; // the variant data field

    QByteArray Encode() const;
    // EMWProtocolError for bytes that are not a message.
    static TEventMessage Decode(const QByteArray& bytes);
};

// A handler's failure, kept as text so that it outlives the exception. Final: the event cannot
// succeed on another attempt.
struct TEventError
{
    QString ClassName;
    QString Message;
    bool Final = false;
};

using TEventHandlerMethod = std::function<void(void* Sender, const TIntf<IEvent>& AEvent)>;

class ENoHandlerException : public Exception
{
public:
    using Exception::Exception;
};

// Event scopes.
inline constexpr int EVENT_SCOPE_LOCAL = 1;  // delivered inside this client
inline constexpr int EVENT_SCOPE_GLOBAL = 2; // sent to every client through the messaging hub

class IEvent : public virtual IInterface
{
public:
    virtual QString GetEventID() = 0;
    virtual void SetEventID(const QString& AValue) = 0;
    virtual int GetEventType() = 0;
    virtual void SetEventType(int AValue) = 0;
    virtual int GetEventSubType() = 0;
    virtual void SetEventSubType(int AValue) = 0;
    virtual bool GetDurable() = 0;
    virtual void SetDurable(bool AValue) = 0;
    virtual QString GetEventTarget() = 0;
    virtual void SetEventTarget(const QString& AValue) = 0;
    virtual QVariantList& GetProperties() = 0;
    virtual QByteArray& GetDataStream() = 0;
    virtual TDateTime GetEventDue() = 0;
    virtual void SetEventDue(TDateTime AValue) = 0;
    virtual QString GetOriginNodeID() = 0;
    virtual void SetOriginNodeID(const QString& AValue) = 0;
    virtual QString GetEventData() = 0;
    virtual void SetEventData(const QString& AValue) = 0;
    virtual bool GetHandled() = 0;
    virtual void SetHandled(bool AValue) = 0;
    virtual std::optional<TEventError> GetError() = 0;
    virtual void SetError(const TEventError& AError) = 0;
    virtual QString GetErrorText() = 0;
    virtual void SetErrorText(const QString& AValue) = 0;
    virtual int GetProcessCount() = 0;
    virtual void SetProcessCount(int AValue) = 0;
    virtual TIntf<IEventProvider> GetProvider() = 0;
    virtual void SetProvider(const TIntf<IEventProvider>& AValue) = 0;
    virtual int GetScope() = 0;
    virtual void SetScope(int AValue) = 0;
    virtual bool GetPostProcess() = 0;
    virtual void SetPostProcess(bool AValue) = 0;
    virtual void Dispatch() = 0;
    virtual void Complete() = 0;
    virtual void PersistTo(int AProviderID) = 0;
};

class ICronEvent : public virtual IInterface
{
public:
    virtual QString GetCronExpression() = 0;
    virtual void SetCronExpression(const QString& AValue) = 0;
    virtual QString GetCronEventID() = 0;
    virtual void SetCronEventID(const QString& AValue) = 0;
    virtual QString GetCronTarget() = 0;
    virtual void SetCronTarget(const QString& AValue) = 0;
    virtual int GetEventType() = 0;
    virtual void SetEventType(int AValue) = 0;
    virtual int GetEventSubType() = 0;
    virtual void SetEventSubType(int AValue) = 0;
    virtual QString GetEventData() = 0;
    virtual void SetEventData(const QString& AValue) = 0;
    virtual bool GetDurable() = 0;
    virtual void SetDurable(bool AValue) = 0;
    virtual void Check() = 0;
    virtual void Persist(int AProviderID) = 0;
};

class IEventProvider : public virtual IInterface
{
public:
    virtual void SetEnabled(bool AValue) = 0;
    virtual bool GetEnabled() = 0;
    virtual IEventEngine* GetEngine() = 0;
    virtual int GetID() = 0;
};

class IEventPersistence : public virtual IInterface
{
public:
    virtual void PersistEvent(const TIntf<IEvent>& AEvent) = 0;
    virtual void PersistCronEvent(const TIntf<ICronEvent>& ACronEvent) = 0;
    virtual void UpdateEventStatus(const TIntf<IEvent>& AEvent) = 0;
};

class IEventPoller : public virtual IInterface
{
public:
    virtual void Poll() = 0;
};

// The engine's way out to the messaging hub.
class IMessagingConnector : public virtual IInterface
{
public:
    // Queues the message for the hub; raises when it cannot be sent.
    virtual void Send(const TEventMessage& AMessage, bool AFlag) = 0;
    // A message from the hub, for the engine.
    virtual void Receive(const TEventMessage& AMessage) = 0;
    virtual QObject* Transport() = 0;
};

class IEventEngine : public IStartup
{
public:
    virtual TIntf<IEvent> CreateEvent() = 0;
    virtual TIntf<ICronEvent> CreateCronEvent() = 0;
    virtual TIntf<IEvent> CreateGlobalEvent() = 0;
    virtual bool HasHandler(int AEventType) = 0;
    virtual bool RegisterHandler(const TIntf<IEventHandler>& AHandler) = 0;
    virtual bool AddHandler(int AEventType, const TIntf<IEventHandler>& AHandler, TEventHandlerMethod AMethod) = 0;
    virtual void ReleaseHandler(const TIntf<IEventHandler>& AHandler) = 0;
    virtual void UnregisterHandler(int AEventType) = 0;
    virtual QString GetNodeID() = 0;
    virtual void SetNodeID(const QString& AValue) = 0;
    virtual TMWClientConnectionPool* GetConnectionPool() = 0;
    virtual void SetConnectionPool(TMWClientConnectionPool* APool) = 0;
    virtual TIntf<IMessagingConnector> GetMessagingConnector() = 0;
    virtual void SetMessagingConnector(const TIntf<IMessagingConnector>& AConnector) = 0;
    virtual TIntf<IEventProvider> GetProvider(int AID) = 0;
    virtual TEventEngineSettings* GetSettings() = 0;
    virtual void HandleException(const std::exception& E) = 0;
    virtual bool GetPollingEnabled() = 0;
    virtual void SetPollingEnabled(bool AValue) = 0;
};

class IEventEngineInternal : public virtual IInterface
{
public:
    virtual void PostInbound(const TEventMessage& AMessage) = 0;
    // Persists, queues or publishes the event. Raises when a global event cannot be handed
    // to the messaging hub, so that its caller knows it was not sent.
    virtual void Dispatch(const TIntf<IEvent>& AEvent) = 0;
    virtual QList<TIntf<IEventPoller>> GetPollers() = 0;
    virtual QList<TIntf<ICronEvent>> GetCronEvents() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

// --- handlers

class IEventHandler : public virtual IInterface
{
public:
    virtual bool RegisterWithEngine() = 0;
    virtual bool GetSynchronised() = 0;
    // Registers with the given engine (the process-wide one for RegisterWithEngine).
    virtual bool DoRegister(IEventEngine* AEngine) = 0;
};

class TEventHandler : public TInterfacedObject, public IEventHandler
{
public:
    // Stores the flag and registers with the process-wide engine.
    bool Register(bool ASynchronised);
    bool RegisterWithEngine() override;
    bool GetSynchronised() override { return m_synchronised; }
    void SetSynchronised(bool AValue) { m_synchronised = AValue; }
    bool DoRegister(IEventEngine* AEngine) override { return false; }

private:
    bool m_synchronised = false;
};

class TSimpleEventHandler : public TEventHandler
{
public:
    explicit TSimpleEventHandler(int AEventType) : m_eventType(AEventType) {}
    bool DoRegister(IEventEngine* AEngine) override;
    virtual void HandleEvent(void* Sender, const TIntf<IEvent>& AEvent) {}
    int EventType() const { return m_eventType; }

private:
    int m_eventType;
};

class TDelegateEventHandler : public TSimpleEventHandler
{
public:
    TDelegateEventHandler(int AEventType, TEventHandlerMethod ADelegate)
        : TSimpleEventHandler(AEventType), m_delegate(std::move(ADelegate))
    {}
    void HandleEvent(void* Sender, const TIntf<IEvent>& AEvent) override;

private:
    TEventHandlerMethod m_delegate;
};

// Runs a synchronised handler's method in the main thread, with itself as sender.
class TEventHandlerVCLDispatcher : public QObject
{
    Q_OBJECT
public:
    TEventHandlerVCLDispatcher(const TIntf<IEventHandler>& AHandler, TEventHandlerMethod AMethod,
                               const TIntf<IEvent>& AEvent)
        : m_handler(AHandler), m_method(std::move(AMethod)), m_event(AEvent)
    {}
    void Execute() { m_method(this, m_event); }

private:
    TIntf<IEventHandler> m_handler;
    TEventHandlerMethod m_method;
    TIntf<IEvent> m_event;
};
