#pragma once

#include "Source/tariffs/IMobileSites.h"

#include <QString>

// The mobile inspection service of vehicle operations as the booking engine uses it.
// Registered in the composition root by vehicle operations.
class IBookingMobileJobs : public IMobileSites
{
public:
    // The address of the mobile service's status check.
    virtual QString GetStatusURL() = 0;
    // True when the service counts current jobs for the entity; with a message it shows it and
    // offers to open the job list.
    virtual bool HasCurrentJobs(const QString& AEntityId, const QString& AKind, const QString& AMessage) = 0;
    // Deletes the entity's pending jobs; false with the refusal in AReason.
    virtual bool DeletePendingJobs(const QString& AEntityId, const QString& AKind, QString& AReason) = 0;
};
