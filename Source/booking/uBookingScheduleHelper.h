#pragma once

#include "vcl/DateTime.h"

#include <QString>

class QJsonObject;
class TDataSet;
class TSchedule;
class TScheduleConfiguration;

// Keeps a booking's interim-billing schedule in step with the booking. "The configuration" is
// the booking's own schedule configuration when it is not empty, else the client's.
class TBookingScheduleHelper
{
public:
    // Appends a NEW schedule when the configuration is not empty and active.
    static void CreateBillingSchedule(const QString& ABookingNo, TSchedule* ASchedule, TDateTime AChargeToTime,
                                      TDateTime AChargeFromTime, TDateTime AChargeToDate, TDateTime AChargeFromDate,
                                      TDateTime ABilledUpToDate, TScheduleConfiguration* AClientConfiguration,
                                      TScheduleConfiguration* ABookingConfiguration);
    // EBookingManager "ABillingSchedule cannot be empty when updating a billing ASchedule" for an
    // empty schedule.
    static void UpdateBillingSchedule(const QString& ABookingNo, TSchedule* ASchedule, const QString& AStatus,
                                      bool AOptedOut, bool AVOR, bool ANotYetBilled, bool APartBill2,
                                      TDateTime AChargeToTime, TDateTime AChargeFromTime, TDateTime AChargeToDate,
                                      TDateTime AChargeFromDate, TScheduleConfiguration* AClientConfiguration,
                                      TScheduleConfiguration* ABookingConfiguration);
};

// Numbers of the portal's JSON replies written into dataset fields.
class TSuperObjectDataSetHelper
{
public:
    // When AObject has AKey, its number goes to the field unless the field holds it already.
    static void SetFieldValueFromJson(TDataSet* ADataSet, const QString& AFieldName, const QString& AKey,
                                      const QJsonObject& AObject);
};
