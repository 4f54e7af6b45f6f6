#pragma once

#include <QByteArray>
#include <QString>

class TServerHttp;

// The outside vehicle-data service as this server stands in for it: POST "/vehicledata/batch"
// with a "VehicleLookupBatchRequest" document is answered with an "xmlVehicles" document,
// one entry per requested registration in request order, from a seed file of demonstration
// vehicles ("xmlVehicles" whose entries name their registration in Vehicle/RegNo; blanks and
// letter case do not matter when matching). A registration the seed lacks is answered with
// error 1000; a seed entry may carry its own Error (1000 or 120) and still a MakeModel.
// Elements a seed entry leaves out are sent as the service does: numbers 0, texts empty.
// Only peers on this machine are served.
class TVehicleDataStandIn
{
public:
    static QString BatchPath() { return QStringLiteral("/vehicledata/batch"); }
    // The seed beside the schema: <resources>/vehicledata/DemoVehicleData.xml.
    static QString SeedFile(const QString& AResources);

    static void Register(TServerHttp& AHttp, const QString& ASeedFile);
    // The reply document for a request document; a request that is not one: empty.
    static QByteArray Answer(const QByteArray& ARequest, const QString& ASeedFile);
    // The base address of a stand-in for the seed listening on 127.0.0.1 in a thread of its
    // own, started on first use and stopped when the application ends.
    static QString LoopbackAddress(const QString& ASeedFile);
};
