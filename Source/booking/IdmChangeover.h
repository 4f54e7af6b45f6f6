#pragma once

#include <QString>

// The vehicle changeovers of the booking screens, registered by them in the composition
// root (TUIManagerRegistry); the booking module calls them for its first vehicle row.
class IdmChangeover
{
public:
    struct TResult
    {
        bool ChangeoverMade = false;
        bool NewRowMade = false;
        QString NewRowKey;
        // "Fully Check In Previous Vehicle": the replaced row ReplacedRowKey is checked in at once.
        bool FullyCheckInPrevious = false;
        QString ReplacedRowKey;
    };
    virtual ~IdmChangeover() = default;
    virtual TResult NewVehicleChangeover(const QString& ABKVeh, bool ACopyCollection) = 0;
    virtual TResult PerformPlannedChangeover(const QString& ABKVeh) = 0;
};
