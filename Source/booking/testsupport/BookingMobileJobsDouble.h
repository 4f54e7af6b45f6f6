#pragma once

#include "Source/booking/IBookingMobileJobs.h"

// The mobile service as a test sets it: the signed-in site's flag and the status address.
class TBookingMobileJobsDouble : public IBookingMobileJobs
{
public:
    QString Url;
    bool SiteEnabled = true;
    bool IsSiteMobileEnabled(const QString&) override { return SiteEnabled; }
    QString GetStatusURL() override { return Url; }
    bool HasCurrentJobs(const QString&, const QString&, const QString&) override { return false; }
    bool DeletePendingJobs(const QString&, const QString&, QString&) override { return true; }
};
