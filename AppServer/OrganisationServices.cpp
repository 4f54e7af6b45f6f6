/*
 * Finds the address of a postcode and queues requests for the broker network. The lookup
 * normalises the typed text and checks its shape before it touches the database, then answers with
 * the same seven fields whatever the outcome. Both broker calls end in QueueBrokerRequest, which
 * only inserts a row, so their success replies mean "queued" and say nothing about the broker's
 * answer.
 */
#include "AppServer/OrganisationServices.h"
#include "AppServer/ServiceArgs.h"

#include "AppServer/AppServer.h"
#include "AppServer/QueryService.h"
#include "contracts/BrokerNetworkContract.h"
#include "contracts/PostcodeContract.h"
#include "vcl/DateTime.h"

#include <QRegularExpression>
#include <QUuid>

namespace {

namespace Address = PostcodeContract::FindAddress;

// The address fields go out as empty strings, so a caller can read every position without looking
// at the code first.
QVariant postcodeReply(int code, const QString& error)
{
    return Packed<Address::Reply>({{Address::Reply::Code, code},
                                   {Address::Reply::Error, error},
                                   {Address::Reply::Line1, QString()},
                                   {Address::Reply::Line2, QString()},
                                   {Address::Reply::Town, QString()},
                                   {Address::Reply::County, QString()},
                                   {Address::Reply::Postcode, QString()}});
}

QVariant findAddress(TServiceContext& ctx, const QVariantList& args)
{
    // Brings the text to the form looked up in POSTCODE_KEY: " ab1 2cd" becomes "AB12CD".
    QString compact = TextArg(args, Position(Address::Arg::Postcode)).toUpper();
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    // Outward code of two to four characters, inward code of a digit and two letters.
    static const QRegularExpression shape(QStringLiteral("^[A-Z]{1,2}[0-9][A-Z0-9]?[0-9][A-Z]{2}$"));
    // Text that cannot be a postcode costs no query. "AB12CD" matches as AB, 1, 2CD and "AB123CD"
    // as AB, 12, 3CD; "A12C" fails because the inward code needs two letters.
    if (!shape.match(compact).hasMatch())
        return postcodeReply(5, QStringLiteral("Postcode Invalid"));
    const TResultSet rs =
        RunStatement(ctx,
                     QStringLiteral("select ADDRESS_LINE1, ADDRESS_LINE2, TOWN, COUNTY, POSTCODE from POSTCODE_ADDRESS "
                                    "where POSTCODE_KEY = :iKey"),
                     {compact});
    // Well formed but not in the table: the error text stays empty, so the caller must go by the
    // code.
    if (rs.Rows.isEmpty())
        return postcodeReply(6, QString());
    const auto& row = rs.Rows.first();
    // The indexes follow the select list above, so the two must change together. A null column is
    // sent as empty text.
    const auto col = [&](int i) { return row.value(i).isNull() ? QString() : row.value(i).toString(); };
    return Packed<Address::Reply>({{Address::Reply::Code, Address::Found},
                                   {Address::Reply::Error, QString()},
                                   {Address::Reply::Line1, col(0)},
                                   {Address::Reply::Line2, col(1)},
                                   {Address::Reply::Town, col(2)},
                                   {Address::Reply::County, col(3)},
                                   {Address::Reply::Postcode, col(4)}});
}

QVariant addToUpload(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = BrokerNetworkContract::AddToUpload::Arg;
    const QString kind = TextArg(args, Position(Arg::Kind));
    // A kind of blanks alone is refused, but an accepted kind is queued as it came, untrimmed.
    if (kind.trimmed().isEmpty())
        return false;
    QueueBrokerRequest(ctx, kind, TextArg(args, Position(Arg::Data)));
    return true;
}

// Needs no arguments, and the queued row carries empty data. Ok is set once the insert has
// returned.
QVariant registerWithBroker(TServiceContext& ctx, const QVariantList&)
{
    QueueBrokerRequest(ctx, QStringLiteral("register"), QString());
    using Reply = BrokerNetworkContract::Register::Reply;
    return Packed<Reply>({{Reply::Ok, true}, {Reply::Error, QString()}});
}

} // namespace

// Each request to the broker network is queued for the uploader, which runs outside the server.
void QueueBrokerRequest(TServiceContext& ctx, const QString& kind, const QString& data)
{
    // The values match the placeholders by position. A fresh UUID as key spares the sessions a
    // shared counter, and the user and time come from the server, not from the caller's arguments.
    RunStatement(ctx,
                 QStringLiteral("insert into KTN_UPLOAD_QUEUE (KTN_UPLOAD_QUEUE_ID, REQUEST_KIND, REQUEST_DATA, "
                                "REQUESTED_BY, REQUESTED_AT) "
                                "values (:iId, :iKind, :iData, :iUser, :iAt)"),
                 {QUuid::createUuid().toString(QUuid::WithoutBraces), kind, data, ctx.User, Now().Value()});
}

void RegisterOrganisationServices(TAppServer& AServer)
{
    // The lookup is open to any user; the calls that queue a request ask for one of the rights
    // listed, not all of them.
    AServer.Services().Register(Address::Call, findAddress, TServiceRight::AnyUser());
    AServer.Services().Register(BrokerNetworkContract::AddToUpload::Call, addToUpload,
                                TServiceRight::AnyOf({QStringLiteral("@ratecards"), QStringLiteral("@sites")}));
    AServer.Services().Register(BrokerNetworkContract::Register::Call, registerWithBroker,
                                TServiceRight::AnyOf({QStringLiteral("frmFrontScreen.acKTNCompanyDetails"),
                                                      QStringLiteral("frmFrontScreen.acKTNApply")}));
}
