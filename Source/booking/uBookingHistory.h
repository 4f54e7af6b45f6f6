#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/qmExceptions.h"

VCL_DECLARE_EXCEPTION(EBookingHistoryManager, EqmBusinessComponentManager)

// Writes the notes of a booking's history (BOOKING_HISTORY).
class TBookingHistoryManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    // EBookingHistoryManager "Singleton violation for TBookingHistoryManager" for a second one.
    explicit TBookingHistoryManager(TComponent* AOwner = nullptr);

    static TBookingHistoryManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return nullptr; }

    // One row with a new lower-case GUID key.
    void AddHistory(const QString& ABookingNo, const QString& ANote);
};
