#pragma once

#include "vcl/DateTime.h"

#include <QString>

#include <functional>

// The permitted dates of the retention policy: records newer than these are a reason to keep
// a client's personal data.
struct TRetentionDates
{
    TDateTime Invoice;
    TDateTime Booking;
    TDateTime Enquiry;
    // From the policy settings, counted back from ANow.
    static TRetentionDates FromPolicy(TDateTime ANow);
};

// Whether a client may be redacted, and the cancelling of a scheduled redaction.
class TRedactClient
{
public:
    static constexpr int RedactionEventType = 8888;

    std::function<TDateTime()> Clock = [] { return ::Now(); };

    // True when the client has no reason for processing left (named query "ClientCanBeRedacted").
    bool ClientCanBeRedacted(const QString& AClientNo);
    // Removes the client's waiting or reserved redaction events and clears its schedule marks.
    void CancelRedaction(const QString& AClientNo);
};
