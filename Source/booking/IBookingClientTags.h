#pragma once

#include <QString>

// The tag check of the shared records that confirmation and check-out run on the booking's
// client and drivers. Registered in the composition root.
class IBookingClientTags
{
public:
    virtual ~IBookingClientTags() = default;
    // AStage 0 "CONFIRM", 1 "CHECK_OUT": true when the client may proceed.
    virtual bool CheckClientTagsForStage(const QString& AClientNo, const QString& AClientName, int AStage) = 0;
};
