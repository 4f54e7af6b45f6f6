/*
 * Answers batch vehicle lookups from a seed XML file and can host that answer on a loopback port
 * inside the process. A request passes the checks in Register's handler and reaches Answer, which
 * indexes the seed by normalised registration and builds each entry through completeElement, so
 * every entry has the same shape whether or not it was found. LoopbackAddress keeps one running
 * host per seed file path in a process-wide map guarded by hostsLock. Each host owns a thread, and
 * its HTTP server is created and destroyed on that thread.
 */
#include "AppServer/VehicleDataStandIn.h"

#include "AppServer/ServerHttp.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QTextStream>
#include <QThread>

#include <memory>

namespace {

// The children of each reply element in the service's order, with N for the numbers.
const char* const VehicleElements[] = {
    "RegNo", "BodyStyle", "CherishedTransferDate", "CherishedTransferMarker:B", "Colour", "CO2:N", "FuelType",
    "GrossWeight:N", "IssueDateOfLatestV5", "StartDateOfCurrentKeeper", "Aspiration", "BodyStyleDescription",
    "EngineCapacity:N", "Gears:N", "Make", "Model", "Transmission", "VIN", "DriveType",
    "FuelConsumptionCombinedMPG:N", "FuelConsumptionExtraUrbanMPG:N", "FuelConsumptionUrbanColdMPG:N", "Height:N",
    "KerbWeightMin:N", "KerbWeightMax:N", "Length:N", "LoadLength:N", "LeftRightHandDrive", "MarketSegment",
    "MarqueDescription", "MaximumTechnicallyPossibleMass:N", "ModelRangeDescription", "NumberOfDoors:N", "Seats:N",
    "MaxTowableBraked:N", "MaxTowableUnbraked:N", "CategoryCode", "CategoryDescription", "Wheelbase:N", "Width:N",
    "MakeModelPkey", "ModelYear", "MassInService:N", "CabType", "VanRoofConfig", "DateOfCurrentKeeper",
    "ABICode:N", "CO2Manufacture:N", "EngineModelCode", "EngineNo", "RegistrationDate", "VehicleLookupPkey"};
const char* const MakeModelElements[] = {"MakeModelPkey", "Make",        "Model",     "BodyStyle",
                                         "Transmission",  "DriveType",   "CategoryDescription",
                                         "EngineSize:N",  "NoOfDoors:N", "ModelSeries", "FuelType"};
const char* const ErrorElements[] = {"ErrorCode:N", "ErrorText"};

// Used for both the seed keys and the requested registration, so " ab12 cde" and "AB12CDE" both
// give "AB12CDE". Only the space character is removed; a tab would stay in the key.
QString matchKey(const QString& ARegistration)
{
    QString key = ARegistration.toUpper();
    key.remove(u' ');
    return key;
}

// AOut's child of that tag with every element of the list, in order: the seed's where it has
// one, else the default.
template <size_t N>
void completeElement(QDomDocument& ADoc, QDomElement& AOut, const QDomElement& ASeed, const char* ATag,
                     const char* const (&AElements)[N])
{
    QDomElement element = ADoc.createElement(QString::fromLatin1(ATag));
    for (const char* spec : AElements) {
        const QString text = QString::fromLatin1(spec);
        // "CO2:N" splits into the name "CO2" and the kind "N"; a plain "RegNo" has an empty kind
        // and so defaults to empty text.
        const QString name = text.section(u':', 0, 0);
        const QString kind = text.section(u':', 1, 1);
        const QDomElement seeded = ASeed.firstChildElement(name);
        QString value = seeded.isNull() ? QString() : seeded.text();
        // Defaults apply only when the element is absent. One that is present but empty in the
        // seed stays empty, even for a number.
        if (seeded.isNull() && kind == QLatin1String("N"))
            value = QStringLiteral("0");
        else if (seeded.isNull() && kind == QLatin1String("B"))
            value = QStringLiteral("false");
        QDomElement child = ADoc.createElement(name);
        // A text node is added even for an empty value; Answer relies on this when it replaces the
        // first child of RegNo.
        child.appendChild(ADoc.createTextNode(value));
        element.appendChild(child);
    }
    AOut.appendChild(element);
}

// The returned elements are handles into ADoc, not copies, so the caller supplies the document and
// keeps it while using them. An unreadable or malformed seed gives an empty table, so each lookup
// then ends in error 1000. When two entries share a key, the later one wins.
QHash<QString, QDomElement> readSeed(const QString& ASeedFile, QDomDocument& ADoc)
{
    QHash<QString, QDomElement> seeded;
    QFile file(ASeedFile);
    if (!file.open(QIODevice::ReadOnly) || !ADoc.setContent(&file))
        return seeded;
    for (QDomElement e = ADoc.documentElement().firstChildElement(QStringLiteral("xmlVehicle")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("xmlVehicle")))
        seeded.insert(matchKey(e.firstChildElement(QStringLiteral("Vehicle")).firstChildElement(QStringLiteral("RegNo")).text()),
                      e);
    return seeded;
}

class TLoopbackHost
{
public:
    explicit TLoopbackHost(const QString& ASeedFile)
    {
        m_thread.setObjectName(QStringLiteral("qv-vehicledata"));
        m_thread.start();
        auto* holder = new QObject;
        holder->moveToThread(&m_thread);
        // The server is built on m_thread, so its socket events are handled by that thread's loop.
        // The blocking call keeps the captured references valid and ensures m_port is set before
        // the constructor returns.
        QMetaObject::invokeMethod(
            holder,
            [&] {
                m_http = new TServerHttp;
                TVehicleDataStandIn::Register(*m_http, ASeedFile);
                // Port 0 lets the system pick a free port. If listening fails, m_port stays 0,
                // which LoopbackAddress turns into an empty string.
                if (m_http->listen(QHostAddress::LocalHost, 0))
                    m_port = m_http->serverPort();
            },
            Qt::BlockingQueuedConnection);
        delete holder;
    }
    ~TLoopbackHost()
    {
        auto* holder = new QObject;
        holder->moveToThread(&m_thread);
        // The server must be deleted on its own thread while the event loop still runs; after
        // quit() this blocking call would never return.
        QMetaObject::invokeMethod(
            holder, [this] { delete m_http; }, Qt::BlockingQueuedConnection);
        delete holder;
        m_thread.quit();
        m_thread.wait();
    }
    quint16 Port() const { return m_port; }

private:
    QThread m_thread;
    TServerHttp* m_http = nullptr;
    quint16 m_port = 0;
};

QMutex hostsLock;
std::map<QString, std::unique_ptr<TLoopbackHost>>& hosts()
{
    static std::map<QString, std::unique_ptr<TLoopbackHost>> all;
    return all;
}

void stopHosts()
{
    const QMutexLocker lock(&hostsLock);
    hosts().clear();
}

} // namespace

QString TVehicleDataStandIn::SeedFile(const QString& AResources)
{
    return QDir(AResources).filePath(QStringLiteral("vehicledata/DemoVehicleData.xml"));
}

QByteArray TVehicleDataStandIn::Answer(const QByteArray& ARequest, const QString& ASeedFile)
{
    QDomDocument request;
    if (!request.setContent(ARequest)
        || request.documentElement().tagName() != QLatin1String("VehicleLookupBatchRequest"))
        return {};
    QDomDocument seed;
    // The seed is read again for every request, so edits to the file show without a restart.
    const QHash<QString, QDomElement> seeded = readSeed(ASeedFile, seed);
    QDomDocument reply;
    QDomElement vehicles = reply.createElement(QStringLiteral("xmlVehicles"));
    reply.appendChild(vehicles);
    const QDomElement list = request.documentElement().firstChildElement(QStringLiteral("VehiclesRequest"));
    for (QDomElement r = list.firstChildElement(QStringLiteral("VehicleRequest")); !r.isNull();
         r = r.nextSiblingElement(QStringLiteral("VehicleRequest"))) {
        const QString registration = r.firstChildElement(QStringLiteral("RegNo")).text();
        QDomElement entry = seeded.value(matchKey(registration));
        // Declared outside the branch so that the document behind entry lasts until the reply
        // element is built.
        QDomDocument missing;
        // A blank registration is refused explicitly, because its empty key would match a seed
        // entry that has no RegNo.
        if (entry.isNull() || registration.trimmed().isEmpty()) {
            missing.setContent(QStringLiteral("<xmlVehicle><Error><ErrorCode>1000</ErrorCode><ErrorText>No vehicle "
                                              "data was found for the registration</ErrorText></Error></xmlVehicle>"));
            entry = missing.documentElement();
        }
        QDomElement out = reply.createElement(QStringLiteral("xmlVehicle"));
        completeElement(reply, out, entry.firstChildElement(QStringLiteral("Vehicle")), "Vehicle", VehicleElements);
        // The reply names the registration as it was asked for.
        QDomElement regNo = out.firstChildElement(QStringLiteral("Vehicle")).firstChildElement(QStringLiteral("RegNo"));
        regNo.removeChild(regNo.firstChild());
        regNo.appendChild(reply.createTextNode(registration));
        completeElement(reply, out, entry.firstChildElement(QStringLiteral("MakeModel")), "MakeModel",
                        MakeModelElements);
        // An entry without an Error element still gets one, with ErrorCode 0 and empty ErrorText.
        completeElement(reply, out, entry.firstChildElement(QStringLiteral("Error")), "Error", ErrorElements);
        vehicles.appendChild(out);
    }
    QString text;
    QTextStream stream(&text);
    vehicles.save(stream, -1);
    return text.toUtf8();
}

void TVehicleDataStandIn::Register(TServerHttp& AHttp, const QString& ASeedFile)
{
    AHttp.Route(
        BatchPath(),
        [ASeedFile](const THttpRequest& ARequest) {
            THttpReply reply;
            // An address that cannot be parsed is not loopback either, so it also gets 403.
            if (!QHostAddress(ARequest.Peer).isLoopback()) {
                reply.Status = 403;
                reply.Body = "Forbidden";
                return reply;
            }
            if (ARequest.Method != "POST") {
                reply.Status = 405;
                reply.Body = "Method not allowed";
                return reply;
            }
            reply.Body = Answer(ARequest.Body, ASeedFile);
            if (reply.Body.isEmpty()) {
                reply.Status = 400;
                reply.Body = "The request is not a VehicleLookupBatchRequest document";
                return reply;
            }
            reply.ContentType = "application/xml; charset=utf-8";
            return reply;
        },
        1024 * 1024);
}

QString TVehicleDataStandIn::LoopbackAddress(const QString& ASeedFile)
{
    // Held while a host starts, so two threads asking for the same seed cannot start two hosts.
    const QMutexLocker lock(&hostsLock);
    auto it = hosts().find(ASeedFile);
    if (it == hosts().end()) {
        // Registered just before the first host is added, so stopHosts runs once, when the
        // application object is destroyed.
        if (hosts().empty())
            qAddPostRoutine(stopHosts);
        it = hosts().emplace(ASeedFile, std::make_unique<TLoopbackHost>(ASeedFile)).first;
    }
    return it->second->Port() ? QStringLiteral("http://127.0.0.1:%1/vehicledata/").arg(it->second->Port()) : QString();
}
