/*
 * Each service method forwards its id string to one service call and returns the reply converted
 * to bool. CallBool passes the string to IdsArgs unchanged, so callers have to hand it over
 * already quoted, which QuotedIDList does.
 */
#include "uScheduleServiceHelper.h"

#include "contracts/InvoiceContract.h"
#include "vcl/StrUtils.h"

namespace {

bool CallBool(TScheduleServiceHelper* AHelper, const TServiceFunction& AFunction, const QString& AIDs)
{
    return AHelper->Call(AFunction, InvoiceContract::IdsArgs(AIDs)).toBool();
}

} // namespace

bool TScheduleServiceHelper::ConfirmPartBills(const QString& AIDs)
{
    return CallBool(this, InvoiceContract::ConfirmPartBills::Call, AIDs);
}
bool TScheduleServiceHelper::RejectPartBills(const QString& AIDs)
{
    return CallBool(this, InvoiceContract::RejectPartBills::Call, AIDs);
}
bool TScheduleServiceHelper::ResetSchedule(const QString& AIDs)
{
    return CallBool(this, InvoiceContract::ResetSchedule::Call, AIDs);
}

QString TScheduleServiceHelper::QuotedIDList(const QStringList& AIDs)
{
    QStringList quoted;
    for (const QString& id : AIDs)
        quoted << QuotedStr(id);
    // An empty list gives an empty string, not a pair of quotes.
    return quoted.join(u',');
}
