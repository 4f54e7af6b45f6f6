/*
 * Sends a vehicle lookup request to an outside service over HTTP and turns the outcome into one
 * kind of reply, a flag and a text. The registered service refuses a blank request and passes
 * others to LookupVehicleBatch, which server code can also call directly. That function reads the
 * address from the configuration, checks it, posts the request and judges the HTTP status. A bad
 * address, a missing answer or a refusal comes back as false with the reason and is not raised.
 */
#include "AppServer/VehicleLookupServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/OutsideHttpPost.h"
#include "AppServer/ServerRights.h"
#include "AppServer/ServiceArgs.h"
#include "AppServer/VehicleDataStandIn.h"
#include "contracts/VehicleLookupContract.h"

#include <QUrl>

namespace {

constexpr long LookupTimeoutMs = 60000;

QVariantList answer(bool AOk, const QString& AText)
{
    namespace L = VehicleLookupContract::LookupBatch;
    return Packed<L::Reply>({{L::Reply::Ok, AOk}, {L::Reply::Answer, AText}});
}

// QUrl gives an IPv6 host without its brackets, so "::1" is compared bare. Other addresses of the
// 127 range do not count.
bool isLoopback(const QString& AHost)
{
    return AHost == QLatin1String("127.0.0.1") || AHost == QLatin1String("::1")
           || AHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

} // namespace

QVariantList LookupVehicleBatch(TAppServer& AServer, QSqlDatabase& ADb, const QString& ARequestXml)
{
    const TResultSet rs = AServer.Database().RunNative(
        ADb, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"),
        {QStringLiteral("VEHICLE_LOOKUP_BASE_ADDRESS")});
    QString address = rs.Rows.isEmpty() ? QString() : rs.Rows[0].value(0).toString().trimmed();
    // A missing or blank setting leads to the loopback address, which has to pass the same check
    // below as a configured one.
    if (address.isEmpty())
        address = TVehicleDataStandIn::LoopbackAddress(TVehicleDataStandIn::SeedFile(AServer.Options().Resources));
    const QUrl base(address);
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || base.host().isEmpty()
        || !(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(base.host()))))
        return answer(false, QStringLiteral("The vehicle lookup service's address is not an HTTPS address"));
    // With the slash added, an address that ends in /api and one that ends in /api/ both lead to
    // /api/batch.
    if (!address.endsWith(u'/'))
        address += u'/';
    const TOutsidePostResult result = PostToOutsideService(address + QStringLiteral("batch"), ARequestXml.toUtf8(),
                                                           {QByteArrayLiteral("Content-Type: application/xml")},
                                                           LookupTimeoutMs);
    if (!result.Answered)
        return answer(false, QStringLiteral("The vehicle lookup service did not answer (%1)").arg(result.Error));
    const QString body = QString::fromUtf8(result.Body);
    // Integer division keeps the hundreds: 204 gives 2 and passes, 404 gives 4 and is a refusal,
    // with the service's own body as the reason unless it is blank.
    if (result.Status / 100 != 2)
        return answer(false, body.trimmed().isEmpty()
                                 ? QStringLiteral("The vehicle lookup service refused the request (HTTP %1)")
                                       .arg(result.Status)
                                 : body);
    return answer(true, body);
}

void RegisterVehicleLookupServices(TAppServer& AServer)
{
    namespace L = VehicleLookupContract::LookupBatch;
    // The vehicle windows and the vehicle import look vehicles up.
    AServer.Services().Register(
        L::Call,
        [](TServiceContext& ctx, const QVariantList& args) -> QVariant {
            const QString request = TextArg(args, Position(L::Arg::RequestXml));
            if (request.trimmed().isEmpty())
                return answer(false, QStringLiteral("A vehicle lookup request is required"));
            return LookupVehicleBatch(ctx.Server, ctx.Db, request);
        },
        TServiceRight::AnyOf({QStringLiteral("@vehicles")}));
}
