/*
 * Tells a client whether a method of payment is still unused, by counting the payments and
 * deferred payments that name it. The answer holds for the moment of the query, as nothing is
 * locked.
 */
#include "AppServer/PaymentServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/ServiceArgs.h"
#include "contracts/PaymentServiceContract.h"

namespace {

QVariant canModifyMethodOfPayment(TServiceContext& ctx, const QVariantList& args)
{
    namespace Modify = PaymentServiceContract::CanModifyMethodOfPayment;
    const QString method = TextArg(args, Position(Modify::Arg::MethodOfPayment)).trimmed();
    if (method.isEmpty())
        return false;
    TParamValues params;
    // The same name is bound once for :m1 and once for :m2.
    params.Values = {method, method};
    const TResultSet rs = ctx.Server.Database().Run(
        ctx.Db,
        QStringLiteral(
            "select (select count(*) from \"Payment\" where upper(\"Method of Payment\") = upper(:m1)) + "
            "(select count(*) from \"DeferredPayment\" where upper(\"Method of Payment\") = upper(:m2)) as used"),
        params);
    // The two counts arrive as one sum: 0 and 3 give 3, so false. A result without rows is false
    // too.
    return !rs.Rows.isEmpty() && rs.Rows[0].value(0).toInt() == 0;
}

} // namespace

void RegisterPaymentServices(TAppServer& AServer)
{
    AServer.Services().Register(PaymentServiceContract::CanModifyMethodOfPayment::Call, canModifyMethodOfPayment,
                                TServiceRight::AnyUser());
}
