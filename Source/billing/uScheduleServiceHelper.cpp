#include "uScheduleServiceHelper.h"

#include "vcl/StrUtils.h"

namespace {

bool CallBool(TScheduleServiceHelper* AHelper, const char* AService, const QString& AIDs)
{
    return AHelper->Call(QString::fromLatin1(AService), QString(), QString(), {AIDs}).toBool();
}

}  // namespace

bool TScheduleServiceHelper::ConfirmPartBills(const QString& AIDs) { return CallBool(this, "CONFIRM_PART_BILLS_SERVICE", AIDs); }
bool TScheduleServiceHelper::RejectPartBills(const QString& AIDs) { return CallBool(this, "REJECT_PART_BILLS_SERVICE", AIDs); }
bool TScheduleServiceHelper::ResetSchedule(const QString& AIDs) { return CallBool(this, "RESET_SCHEDULE", AIDs); }

QString TScheduleServiceHelper::QuotedIDList(const QStringList& AIDs)
{
    QStringList quoted;
    for (const QString& id : AIDs)
        quoted << QuotedStr(id);
    return quoted.join(u',');
}
