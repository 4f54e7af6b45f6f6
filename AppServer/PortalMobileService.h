#pragma once

#include "AppServer/ServerHttp.h"

#include <QStringList>

class THttpThreadDatabase;

// The portal's mobile calls of one company, after its authentication:
//   mobile/serviceName, mobile/newEntityJobs/<kind>/<entity>[?stage=], mobile/createJob,
//   mobile/countCurrentJobs/<kind>/<entity>, mobile/deletePendingMobileJobsForEntity/<kind>/<entity>,
//   mobile/getUserForJob/<job type>
// over portal_mobile_job_types and portal_mobile_jobs. AArguments start with the function.
THttpReply ServePortalMobileCall(THttpThreadDatabase& ADb, const THttpRequest& ARequest, const QString& ACompany,
                                 const QStringList& AArguments);
