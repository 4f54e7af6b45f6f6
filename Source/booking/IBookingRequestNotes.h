#pragma once

#include "vcl/DateTime.h"

#include <QString>

// A request to the supplying hire company, kept as a note on the booking that alerts on entry.
struct TBookingRequestNote
{
    QString BookingNo;
    QString Text;
    QString HistoryType; // the note type: "EXTENSION" or "TERMINATE"
    QString TakenAtSiteId;
    QString TargetHireCompanyId; // the booking's supplier
    QString TargetSiteId;        // the supplier's location
    TDateTime ActionAt;
};

// The notes of the shared records, registered in the composition root.
class IBookingRequestNotes
{
public:
    virtual ~IBookingRequestNotes() = default;
    // Stored at once; raises when it cannot be stored.
    virtual void AddRequestNote(const TBookingRequestNote& ANote) = 0;
};
