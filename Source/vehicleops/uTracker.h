#pragma once

#include "ClientCommon/uWEXHttp.h"

#include <QString>

// The portal's tracking devices of a vehicle. Every request acts for the authorised user
// (asked for when none is remembered) and sends the "user-id" header when that user is valid.
class TTracker : public TWEXHTTP
{
public:
    bool NeedsUser() override { return RequiresPortalUser(); }
    bool RequiresPortalUser() const { return true; }

    // The portal's reply body whatever its status; raises EWEXMobile when none arrived.
    QString GetVehicleTrackerDetails(const QString& ARegistrationNo, const QString& ASiteId);
    // The portal's tracker page of the vehicle, in the browser.
    void ViewTracker(const QString& AVehicleId);
    // COMPANY_DETAILS_PKEY, read once per tracker.
    QString CompanyId();

private:
    QString m_companyId;
    bool m_companyIdRead = false;
};
