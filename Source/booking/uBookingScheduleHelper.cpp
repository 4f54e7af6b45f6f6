/*
 * Creates a booking's billing schedule, later brings it back in line with the booking's dates,
 * configuration and status, and separately copies a JSON number into a dataset field. Both
 * schedule methods work on the TSchedule the caller passes in and prefer the booking's
 * configuration to the client's. Creation fills one appended record and posts it once. The update
 * is a series of comparisons that each post their own change, and it settles the schedule state
 * last.
 */
#include "Source/booking/uBookingScheduleHelper.h"

#include "Common/quorvel.common.logging.h"
#include "Common/uQuorvelDataLayer.h"
#include "Source/billing/uSchedule.h"
#include "Source/billing/uScheduleConfiguration.h"
#include "Source/booking/uBooking.h"
#include "Source/booking/uBookingStatusHelper.h"

#include <QJsonObject>

namespace {

const QString BookingType = QStringLiteral("BOOKING");
const QString BillingType = QStringLiteral("BILLING");

// The client's pointer comes back untested, so the result can be null or empty and the caller has
// to check it.
TScheduleConfiguration* Effective(TScheduleConfiguration* AClient, TScheduleConfiguration* ABooking)
{
    return ABooking && !ABooking->IsEmpty() ? ABooking : AClient;
}

bool IsEmpty(TScheduleConfiguration* AConfiguration)
{
    return !AConfiguration || AConfiguration->IsEmpty();
}

// Takes the whole day from one value and the time of day from the other: a date of 45000.75 with a
// time of 0.375 gives 45000.375.
TDateTime At(TDateTime ADate, TDateTime ATime)
{
    return TDateTime(ADate.DatePart() + ATime.TimePart());
}

} // namespace

void TBookingScheduleHelper::CreateBillingSchedule(const QString& ABookingNo, TSchedule* ASchedule,
                                                   TDateTime AChargeToTime, TDateTime AChargeFromTime,
                                                   TDateTime AChargeToDate, TDateTime AChargeFromDate,
                                                   TDateTime ABilledUpToDate,
                                                   TScheduleConfiguration* AClientConfiguration,
                                                   TScheduleConfiguration* ABookingConfiguration)
{
    TScheduleConfiguration* configuration = Effective(AClientConfiguration, ABookingConfiguration);
    // Leaving before Append keeps the dataset untouched, and the null test comes first so that
    // GetIsActive is not called on a null pointer.
    if (IsEmpty(configuration) || !configuration->GetIsActive())
        return;
    ASchedule->Append();
    ASchedule->SetScheduleState(TSchedule::ssNew);
    // Billing resumes the day after what was billed already.
    const TDateTime start = ABilledUpToDate >= AChargeFromDate.DatePart() && ABilledUpToDate != 0
                                ? At(TDateTime(ABilledUpToDate.DatePart() + 1), AChargeFromTime)
                                : At(AChargeFromDate, AChargeFromTime);
    // Billed up to day 45010 with charges from day 45000, the start is day 45011 at the
    // charge-from time. A billed date of 0, or one before the first charge day, leaves the
    // charge-from date in place.
    ASchedule->SetStartDate(start);
    ASchedule->SetRelatedItemID(ABookingNo);
    ASchedule->SetRelatedItemType(BookingType);
    ASchedule->SetScheduleType(BillingType);
    ASchedule->SetEndDate(At(AChargeToDate, AChargeToTime));
    ASchedule->SetScheduleConfigurationID(configuration->GetPkey());
    if (!configuration->GetInvoiceInArrears())
        ASchedule->SetScheduleDate(start);
    ASchedule->Post();
}

void TBookingScheduleHelper::UpdateBillingSchedule(const QString& ABookingNo, TSchedule* ASchedule,
                                                   const QString& AStatus, bool AOptedOut, bool AVOR,
                                                   bool ANotYetBilled, bool APartBill2, TDateTime AChargeToTime,
                                                   TDateTime AChargeFromTime, TDateTime AChargeToDate,
                                                   TDateTime AChargeFromDate,
                                                   TScheduleConfiguration* AClientConfiguration,
                                                   TScheduleConfiguration* ABookingConfiguration)
{
    if (!ASchedule || ASchedule->IsEmpty())
        throw EBookingManager(QStringLiteral("ABillingSchedule cannot be empty when updating a billing ASchedule"));
    TLogger* log = TQuorvelLogger::GetLogger();
    TScheduleConfiguration* configuration = ABookingConfiguration;
    if (IsEmpty(configuration)) {
        log->Info(QStringLiteral("Empty"));
        configuration = AClientConfiguration;
    }
    // Without a configuration the ID is a null string, which QString compares as equal to an empty
    // one, so a schedule that has no configuration ID counts as unchanged.
    const QString configurationID = configuration ? configuration->GetPkey() : QString();
    if (ASchedule->GetScheduleConfigurationID() != configurationID) {
        log->Info(QStringLiteral("ID Load"));
        // The reload comes before the setters; run after them, it could replace the new ID and the
        // zeroed dates.
        TScheduleComponentsManager::UpdateScheduleDueToModifiedScheduleConfiguration(ASchedule->GetPkey());
        ASchedule->LoadScheduleByRelatedItemID(ABookingNo, BookingType, BillingType);
        ASchedule->SetScheduleConfigurationID(configurationID);
        ASchedule->SetNextDate(0);
        ASchedule->SetScheduleDate(0);
        ASchedule->Post();
    }
    const TDateTime chargeTo = At(AChargeToDate, AChargeToTime);
    if (ASchedule->GetEndDate() != chargeTo) {
        log->Info(QStringLiteral("End Date"));
        ASchedule->SetNextDate(0);
        ASchedule->SetScheduleDate(0);
        ASchedule->SetEndDate(chargeTo);
        ASchedule->Post();
    }
    const TDateTime chargeFrom = At(AChargeFromDate, AChargeFromTime);
    // The start moves only with ANotYetBilled set and APartBill2 clear. Otherwise a start that
    // creation placed after the billed days stays where it is.
    if (ASchedule->GetStartDate() != chargeFrom && !APartBill2 && ANotYetBilled) {
        log->Info(QStringLiteral("CheckOutDate"));
        ASchedule->SetStartDate(chargeFrom);
        ASchedule->SetNextDate(0);
        ASchedule->SetScheduleDate(0);
        ASchedule->Post();
    }
    QString reason;
    // Later tests overwrite earlier ones, so the last match gives the text: a pre-hire booking
    // that is also VOR reports "Booking is VOR", and opting out outranks everything.
    if (IsEmpty(configuration) || !configuration->GetIsActive())
        reason = QStringLiteral("Scheduled set to Active = false");
    if (TBookingStatusHelper::IsPreHireStatus(AStatus))
        reason = QStringLiteral("Booking is Pre-Hire");
    if (AVOR)
        reason = QStringLiteral("Booking is VOR");
    if (AOptedOut)
        reason = QStringLiteral("Booking Opted Out");
    if (!reason.isEmpty()) {
        // A reason puts the schedule on hold from whatever state it was in, closed and event error
        // included.
        ASchedule->SetScheduleState(TSchedule::ssOnHold);
        ASchedule->SetAdditionalInformation(reason);
        ASchedule->Post();
        log->Info(QStringLiteral("AddInfo : ") + reason);
    } else if (ASchedule->GetScheduleState() == TSchedule::ssOnHold) {
        log->Info(QStringLiteral("Hold"));
        ASchedule->SetScheduleState(TSchedule::ssResumed);
        ASchedule->SetAdditionalInformation(QString());
        ASchedule->Post();
    } else if (ASchedule->GetScheduleState() == TSchedule::ssClosed && AStatus != QLatin1String("CHECKED IN")) {
        // A closed schedule is reopened as executed while the booking is not CHECKED IN.
        log->Info(QStringLiteral("Closed"));
        ASchedule->SetScheduleState(TSchedule::ssExecuted);
        ASchedule->SetAdditionalInformation(QString());
        ASchedule->Post();
    }
    if (ASchedule->GetScheduleState() == TSchedule::ssEventError) {
        log->Info(QStringLiteral("Error"));
        ASchedule->SetScheduleState(TSchedule::ssResumed);
        ASchedule->SetAdditionalInformation(QString());
        ASchedule->Post();
    }
    log->Info(QStringLiteral("Done"));
}

void TSuperObjectDataSetHelper::SetFieldValueFromJson(TDataSet* ADataSet, const QString& AFieldName,
                                                      const QString& AKey, const QJsonObject& AObject)
{
    if (!AObject.contains(AKey))
        return;
    TQuorvelDataLayer::SetFieldValue(ADataSet, AFieldName, AObject.value(AKey).toDouble(), false);
}
