#include "AppServer/OrganisationServices.h"
#include "AppServer/ServiceArgs.h"

#include "AppServer/AppServer.h"
#include "AppServer/QueryService.h"
#include "vcl/DateTime.h"

#include <QRegularExpression>
#include <QUuid>

namespace {


QVariant postcodeReply(int code, const QString& error)
{
    return QVariantList{code, error, QString(), QString(), QString(), QString(), QString()};
}

QVariant findAddress(TServiceContext& ctx, const QVariantList& args)
{
    QString compact = TextArg(args, 0).toUpper();
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    // Outward code of two to four characters, inward code of a digit and two letters.
    static const QRegularExpression shape(QStringLiteral("^[A-Z]{1,2}[0-9][A-Z0-9]?[0-9][A-Z]{2}$"));
    if (!shape.match(compact).hasMatch())
        return postcodeReply(5, QStringLiteral("Postcode Invalid"));
    const TResultSet rs = RunStatement(ctx,
                              QStringLiteral("select ADDRESS_LINE1, ADDRESS_LINE2, TOWN, COUNTY, POSTCODE from POSTCODE_ADDRESS "
                                             "where POSTCODE_KEY = :iKey"),
                              {compact});
    if (rs.Rows.isEmpty())
        return postcodeReply(6, QString());
    const auto& row = rs.Rows.first();
    const auto col = [&](int i) { return row.value(i).isNull() ? QString() : row.value(i).toString(); };
    return QVariantList{0, QString(), col(0), col(1), col(2), col(3), col(4)};
}

QVariant addToUpload(TServiceContext& ctx, const QVariantList& args)
{
    const QString kind = TextArg(args, 0);
    if (kind.trimmed().isEmpty())
        return false;
    QueueBrokerRequest(ctx, kind, TextArg(args, 1));
    return true;
}

QVariant registerWithBroker(TServiceContext& ctx, const QVariantList&)
{
    QueueBrokerRequest(ctx, QStringLiteral("register"), QString());
    return QVariantList{true, QString()};
}

} // namespace

// Each request to the broker network is queued for the uploader, which runs outside the server.
void QueueBrokerRequest(TServiceContext& ctx, const QString& kind, const QString& data)
{
    RunStatement(ctx,
        QStringLiteral("insert into KTN_UPLOAD_QUEUE (KTN_UPLOAD_QUEUE_ID, REQUEST_KIND, REQUEST_DATA, REQUESTED_BY, REQUESTED_AT) "
                       "values (:iId, :iKind, :iData, :iUser, :iAt)"),
        {QUuid::createUuid().toString(QUuid::WithoutBraces), kind, data, ctx.User, Now().Value()});
}

void RegisterOrganisationServices(TAppServer& AServer)
{
    AServer.Services().Register(QStringLiteral("PROPOST"), QStringLiteral("FIND_ADDRESS"), findAddress, TServiceRight::AnyUser());
    AServer.Services().Register(QStringLiteral("KTN_ADD_TO_UPLOAD"), QString(), addToUpload, TServiceRight::AnyOf({QStringLiteral("@ratecards"), QStringLiteral("@sites")}));
    AServer.Services().Register(QStringLiteral("KTN_REGISTER"), QString(), registerWithBroker, TServiceRight::AnyOf({QStringLiteral("frmFrontScreen.acKTNCompanyDetails"), QStringLiteral("frmFrontScreen.acKTNApply")}));
}
