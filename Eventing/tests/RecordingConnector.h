/*
 * Stands in for a messaging transport in tests: every message sent is appended to a list under a
 * mutex, and received messages are ignored.
 */
#pragma once

#include "Eventing/quorvel.eventing.h"
#include "vcl/Interfaces.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

// A connector that keeps what the engine sends.
class TRecordingConnector : public TInterfacedObject, public IMessagingConnector
{
public:
    void Send(const TEventMessage& AMessage, bool) override
    {
        QMutexLocker lock(&Mutex);
        Sent.append(AMessage);
    }
    void Receive(const TEventMessage&) override {}
    QObject* Transport() override { return nullptr; }
    QMutex Mutex;
    // Hold Mutex to read this while sends may still be running.
    QList<TEventMessage> Sent;
};
