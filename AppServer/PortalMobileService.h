#pragma once

#include "AppServer/ServerHttp.h"

#include <QStringList>

class THttpThreadDatabase;

// The portal's mobile calls of one company, after its authentication:
//   mobile/serviceName, mobile/newEntityJobs/<kind>/<entity>[?stage=], mobile/createJob,
//   mobile/countCurrentJobs/<kind>/<entity>, mobile/deletePendingMobileJobsForEntity/<kind>/<entity>,
//   mobile/getUserForJob/<job type>, mobile/getFrogs/<EXTERIOR|INTERIOR>
// over portal_mobile_job_types and portal_mobile_jobs. AArguments start with the function.
// AFrogPictures is the address the frogs' pictures lie under ("<address>/<frog id>").
THttpReply ServePortalMobileCall(THttpThreadDatabase& ADb, const THttpRequest& ARequest, const QString& ACompany,
                                 const QStringList& AArguments, const QString& AFrogPictures = QString());
// The picture of a demonstration frog, from the pictures folder of the server's resources;
// 404 for any other id.
THttpReply ServePortalFrogPicture(const QString& AResources, const QString& AFrogId);
// tracker/getVehicleTrackerDetails/<site>/<registration>: the vehicle's trackers from
// portal_vehicle_trackers; an empty answer for a vehicle without any.
THttpReply ServePortalTrackerCall(THttpThreadDatabase& ADb, const THttpRequest& ARequest, const QString& ACompany,
                                  const QStringList& AArguments);
// The active users whose profile holds the privilege: [{"id", "username"}].
THttpReply ServePortalUsersWithPrivilege(THttpThreadDatabase& ADb, const QString& ACompany, const QString& APrivilege);
