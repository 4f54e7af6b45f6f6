/*
 * Accepts or closes a sales enquiry. Both handlers open a transaction, let lockedEnquiry claim the
 * vehicle and read the enquiry under that claim, ask refusal whether it may be acted on, and only
 * then write and commit. A status read before the claim must not decide anything, since another
 * call could change it in between. A refused call returns without committing, before it has
 * written a row.
 */
#include "AppServer/SalesEnquiryServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServerRights.h"
#include "AppServer/ServerTransaction.h"
#include "AppServer/ServiceArgs.h"
#include "contracts/SalesEnquiryContract.h"
#include "vcl/DateTime.h"

#include <QUuid>

namespace {

namespace S = SalesEnquiryContract;

QVariantList reply(int ACode, const QString& AMessage)
{
    return Packed<S::Reply>({{S::Reply::Code, ACode}, {S::Reply::Message, AMessage}});
}

// The enquiry's vehicle and status after its vehicle's lock; empty vehicle when none.
QPair<QString, QString> lockedEnquiry(TServiceContext& ACtx, TServerTransaction& ATransaction, const QString& AID)
{
    TServerDatabase& database = ACtx.Server.Database();
    const auto read = [&] {
        return database.RunNative(
            ACtx.Db, QStringLiteral("SELECT VEHICLE_ID, SALES_ENQUIRY_STATUS FROM SALES_ENQUIRY WHERE SALES_ENQUIRY_ID = ?"),
            {AID});
    };
    const TResultSet first = read();
    // The empty pair is what refusal reports as not found; no lock is claimed, as there is no
    // vehicle to name it after.
    if (first.Rows.isEmpty())
        return {};
    // The first read serves only to learn the vehicle. The lock is named after the vehicle, not
    // the enquiry, so that calls for different enquiries of one vehicle wait for each other.
    ATransaction.Claim(QStringLiteral("sales-enquiry-vehicle:") + first.Rows[0].value(0).toString());
    // Read again under the lock: another user may have sold the vehicle meanwhile.
    const TResultSet locked = read();
    return {locked.Rows[0].value(0).toString(), locked.Rows[0].value(1).toString()};
}

// Why an enquiry cannot be acted on; empty when it is open.
QString refusal(const QString& AID, const QString& AVehicle, const QString& AStatus)
{
    // Tested before the status, because a missing enquiry has an empty status too and would
    // otherwise be reported as no longer open.
    if (AVehicle.isEmpty())
        return QStringLiteral("The sales enquiry %1 was not found.").arg(AID);
    if (AStatus != QLatin1String(S::Open))
        return QStringLiteral("The sales enquiry is no longer open.");
    return QString();
}

// With enquiries A and B open and C already closed on one vehicle, accepting A makes A sold and B
// closed and leaves C as it was.
QVariant acceptEnquiry(TServiceContext& ctx, const QVariantList& args)
{
    const QString id = TextArg(args, Position(S::Arg::SalesEnquiryID));
    TServerDatabase& database = ctx.Server.Database();
    TServerTransaction transaction(ctx);
    const auto [vehicle, status] = lockedEnquiry(ctx, transaction, id);
    if (const QString why = refusal(id, vehicle, status); !why.isEmpty())
        return reply(S::Refused, why);
    database.RunNative(ctx.Db, QStringLiteral("UPDATE SALES_ENQUIRY SET SALES_ENQUIRY_STATUS = ? WHERE SALES_ENQUIRY_ID = ?"),
                       {QString::fromLatin1(S::Sold), id});
    database.RunNative(ctx.Db,
                       QStringLiteral("UPDATE SALES_ENQUIRY SET SALES_ENQUIRY_STATUS = ? WHERE VEHICLE_ID = ? AND "
                                      "SALES_ENQUIRY_ID <> ? AND SALES_ENQUIRY_STATUS = ?"),
                       {QString::fromLatin1(S::Closed), vehicle, id, QString::fromLatin1(S::Open)});
    const double today = Date().Value();
    const TResultSet sold = database.RunNative(
        ctx.Db, QStringLiteral("UPDATE VEHICLES_FOR_SALE SET STATE = ?, SOLD_DATE = ? WHERE VEHICLE_ID = ?"),
        {S::SoldState, today, vehicle});
    // No row changed means the vehicle has no for-sale row yet, so one is made. The vehicle's lock
    // keeps two accepting calls from both getting here and adding a row each.
    if (sold.RowsAffected == 0)
        database.RunNative(ctx.Db,
                           QStringLiteral("INSERT INTO VEHICLES_FOR_SALE (VEHICLE_FOR_SALE_ID, VEHICLE_ID, STATE, "
                                          "SOLD_DATE) VALUES (?, ?, ?, ?)"),
                           {QUuid::createUuid().toString(QUuid::WithoutBraces), vehicle, S::SoldState, today});
    transaction.Commit();
    return reply(S::Done, QString());
}

// Changes this one enquiry and leaves the vehicle's other enquiries and its for-sale state alone.
// It still takes the vehicle's lock, so it cannot close an enquiry that is just being accepted.
QVariant closeEnquiry(TServiceContext& ctx, const QVariantList& args)
{
    const QString id = TextArg(args, Position(S::Arg::SalesEnquiryID));
    TServerTransaction transaction(ctx);
    const auto [vehicle, status] = lockedEnquiry(ctx, transaction, id);
    if (const QString why = refusal(id, vehicle, status); !why.isEmpty())
        return reply(S::Refused, why);
    ctx.Server.Database().RunNative(
        ctx.Db, QStringLiteral("UPDATE SALES_ENQUIRY SET SALES_ENQUIRY_STATUS = ? WHERE SALES_ENQUIRY_ID = ?"),
        {QString::fromLatin1(S::Closed), id});
    transaction.Commit();
    return reply(S::Done, QString());
}

} // namespace

// One right serves both calls, and either of its two entries is enough.
void RegisterSalesEnquiryServices(TAppServer& AServer)
{
    const TServiceRight right =
        TServiceRight::AnyOf({QStringLiteral("frmFrontScreen.acViewSalesEnquiries"), QStringLiteral("@vehicles")});
    AServer.Services().Register(S::Accept, acceptEnquiry, right);
    AServer.Services().Register(S::Close, closeEnquiry, right);
}
