/*
 * Declares the record that holds how an item is billed: frequency, interval, duration, minimum
 * days and the invoicing flags. A row is found by related item, type and schedule type, or by its
 * own ID, which is how TSchedule reaches it. The accessors work on the current row, so a load or
 * an append has to come before them. Flags are written through one private helper so that they
 * share a stored form.
 */
#pragma once

#include "Common/uQuorvelBusinessObject.h"
#include "Common/qmExceptions.h"
#include "Source/billing/uScheduleComponentsManager.h"

VCL_DECLARE_EXCEPTION(EScheduleConfiguration, EQuorvelBusinessObject)

// The billing-schedule choices of a booking, a client or the whole company
// (schedule_configuration).
class TScheduleConfiguration : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    // TSchedule::GetScheduleConfiguration locates rows by this same field name, so the two must
    // agree.
    QString GetKeyFieldName() override { return QStringLiteral("SCHEDULE_CONFIGURATION_ID"); }

    // EScheduleConfiguration "Unable to load Schedule Configuration: %s".
    void LoadScheduleConfigurationByRelatedItemIDAndTypeAndScheduleType(const QString& ARelatedItemID,
                                                                        const QString& ARelatedItemType,
                                                                        const QString& AScheduleType);
    // Both the related item ID and type are GLOBAL for this row; only the schedule type varies.
    void LoadGlobalScheduleConfiguration(const QString& AScheduleType);
    // A non-empty related item type narrows the row to that type.
    void LoadScheduleConfigurationByID(const QString& AID, const QString& ARelatedItemType = QString());

    QString GetRelatedItemID() { return GetFieldAsString(QStringLiteral("RELATED_ITEM_ID")); }
    void SetRelatedItemID(const QString& AValue) { SetFieldAsString(QStringLiteral("RELATED_ITEM_ID"), AValue); }
    QString GetRelatedItemType() { return GetFieldAsString(QStringLiteral("RELATED_ITEM_TYPE")); }
    void SetRelatedItemType(const QString& AValue) { SetFieldAsString(QStringLiteral("RELATED_ITEM_TYPE"), AValue); }
    QString GetScheduleType() { return GetFieldAsString(QStringLiteral("SCHEDULE_TYPE")); }
    void SetScheduleType(const QString& AValue) { SetFieldAsString(QStringLiteral("SCHEDULE_TYPE"), AValue); }
    bool GetIsActive() { return GetFieldAsBoolean(QStringLiteral("IS_ACTIVE")); }
    void SetIsActive(bool AValue) { SetBool("IS_ACTIVE", AValue); }
    // Stored as its name; an unknown name reads as DAILY.
    TScheduleFrequency GetFrequency();
    // A value outside the enum is stored as DAILY, as GetFrequencyName falls back to it.
    void SetFrequency(TScheduleFrequency AValue);
    int GetInterval() { return GetFieldAsInteger(QStringLiteral("INTERVAL")); }
    // EScheduleComponentsManager "Invalid Interval" for 0; the field keeps its value.
    void SetInterval(int AValue);
    int GetDuration() { return GetFieldAsInteger(QStringLiteral("DURATION")); }
    // EScheduleComponentsManager "Invalid Duration" for 0.
    void SetDuration(int AValue);
    int GetMinimumScheduleDays() { return GetFieldAsInteger(QStringLiteral("MINIMUM_SCHEDULE_DAYS")); }
    // Unlike the interval and duration, 0 is accepted here.
    void SetMinimumScheduleDays(int AValue) { SetFieldValue(QStringLiteral("MINIMUM_SCHEDULE_DAYS"), AValue); }
    bool GetInvoiceInArrears() { return GetFieldAsBoolean(QStringLiteral("INVOICE_IN_ARREARS")); }
    void SetInvoiceInArrears(bool AValue) { SetBool("INVOICE_IN_ARREARS", AValue); }
    bool GetInvoiceDateToPreviousPeriod()
    {
        return GetFieldAsBoolean(QStringLiteral("INVOICE_DATE_TO_PREVIOUS_PERIOD"));
    }
    void SetInvoiceDateToPreviousPeriod(bool AValue) { SetBool("INVOICE_DATE_TO_PREVIOUS_PERIOD", AValue); }
    bool GetLastDayInclusive() { return GetFieldAsBoolean(QStringLiteral("LAST_DAY_INCLUSIVE")); }
    void SetLastDayInclusive(bool AValue) { SetBool("LAST_DAY_INCLUSIVE", AValue); }

protected:
    // Gives an appended row its generated primary key.
    void DoAfterAppend() override;

private:
    // True is stored as -1 and false as 0, the VCL form of a boolean in a number field. Code or
    // SQL that compares such a field with 1 would miss the true rows.
    void SetBool(const char* AName, bool AValue) { SetFieldValue(QString::fromLatin1(AName), AValue ? -1 : 0); }
    // Common path of the public loads; an empty ACondition leaves the SQL of the named query
    // unchanged.
    void Load(const QString& AQueryName, const QString& ACondition, const QVariantList& AParams);
};
