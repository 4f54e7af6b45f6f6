#pragma once

#include <QString>
#include <QVariantList>

class QSqlDatabase;
class TAppServer;

// "VEHICLE_LOOKUP_SERVICE" "VEHICLE_LOOKUP_BATCH" (request document as text): the request is
// posted to the outside vehicle-data service at the setting VEHICLE_LOOKUP_BASE_ADDRESS
// (+ "batch"; HTTPS, or HTTP to this machine only), or to this server's loopback stand-in when
// the setting is empty. [true, reply document] for a 2xx answer, else [false, the reason].
void RegisterVehicleLookupServices(TAppServer& AServer);

// The call itself, for the service and the retry processor.
QVariantList LookupVehicleBatch(TAppServer& AServer, QSqlDatabase& ADb, const QString& ARequestXml);
