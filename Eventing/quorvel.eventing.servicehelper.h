#pragma once

#include "Common/uQuorvelServiceHelper.h"
#include "vcl/DateTime.h"

// Creates events on the server, which stores them in its event table.
class TQuorvelEventing_ServiceHelper : public TQuorvelServiceHelper
{
    Q_OBJECT
public:
    explicit TQuorvelEventing_ServiceHelper(TComponent* AOwner = nullptr) : TQuorvelServiceHelper(AOwner) {}

    static TQuorvelEventing_ServiceHelper* GetInstance(); // made on first use
    static void FreeInstance();

    // [type, sub type, durable, data, due, Unassigned] -> the server's reply, unchanged.
    QVariant CreateEvent(int AEventType, int ASubType, bool ADurable, const QString& AEventData, TDateTime ADue);
};
