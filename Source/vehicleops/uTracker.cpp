/*
 * Asks the portal for a vehicle's tracker details and opens its tracker page. The company key is
 * fetched once and kept, since both the address and the encoded keys in it depend on it.
 */
#include "Source/vehicleops/uTracker.h"

#include "ClientCommon/uOnlineServiceSettings.h"
#include "ClientCommon/uWEX.h"
#include "Source/vehicleops/uWEXMobile.h"
#include "portal/uWEXPkey.h"

QString TTracker::CompanyId()
{
    if (!m_companyIdRead) {
        // The separate flag lets an empty key count as read too.
        m_companyId = OnlineServiceSettings().GetCompanyDetailsPkey();
        m_companyIdRead = true;
    }
    return m_companyId;
}

QString TTracker::GetVehicleTrackerDetails(const QString& ARegistrationNo, const QString& ASiteId)
{
    QString registration = ARegistrationNo;
    // Spaces are dropped before encoding, so "AB12 CDE" and "AB12CDE" ask for the same vehicle.
    registration.remove(u' ');
    const QString company = CompanyId();
    const TIntf<IHTTPBuilderResponse> reply = Get(TWEXMobile::PortalURL(
        company, {QStringLiteral("tracker"), QStringLiteral("getVehicleTrackerDetails"),
                  TWEXPkey::EncodePkeyWithSuffix(ASiteId, company), TWEXPkey::EncodePkeyWithSuffix(registration, company)}));
    // Only a missing reply raises; an error status still returns its body.
    if (!reply)
        throw EWEXMobile(QStringLiteral("The online portal did not answer"));
    return reply->GetBody();
}

void TTracker::ViewTracker(const QString& AVehicleId)
{
    TDisplayWEXUI::GetInstance()->DisplayPage(QStringLiteral("VIEW_VEHICLE_TRACKER"), QStringLiteral("View Tracker"),
                                              QString(), {}, {QStringLiteral("VEHICLE_ID"), AVehicleId});
}
