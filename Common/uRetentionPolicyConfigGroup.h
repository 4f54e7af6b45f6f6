/*
 * Declares the database settings for how long invoices, bookings and enquiries are retained and
 * when redaction is due, each with its key and the value that stands while nothing is stored. A
 * time and its minimum are separate settings, and nothing here compares them, so the limit is
 * applied by the code that uses them.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

#include "vcl/DateTime.h"

// The data-retention and redaction rules of client data.
class TRetentionPolicyConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    // With nothing stored, the invoice time equals its minimum (7 and 7), while bookings (3) and
    // enquiries (1) start above a minimum of 0.
    QM_SETTING_RW(int, RetentionPolicyInvoiceTime, "RETENTION_POLICY_INVOICE_TIME", QuorvelDBSettings, 7)
    QM_SETTING_R(int, RetentionPolicyInvoiceMinTime, "RETENTION_POLICY_INVOICE_MIN_TIME", QuorvelDBSettings, 7)
    QM_SETTING_RW(int, RetentionPolicyBookingTime, "RETENTION_POLICY_BOOKING_TIME", QuorvelDBSettings, 3)
    QM_SETTING_R(int, RetentionPolicyBookingMinTime, "RETENTION_POLICY_BOOKING_MIN_TIME", QuorvelDBSettings, 0)
    QM_SETTING_RW(int, RetentionPolicyEnquiryTime, "RETENTION_POLICY_ENQUIRY_TIME", QuorvelDBSettings, 1)
    QM_SETTING_R(int, RetentionPolicyEnquiryMinTime, "RETENTION_POLICY_ENQUIRY_MIN_TIME", QuorvelDBSettings, 0)

private:
    // These keys get no accessor here; the member is there for what its construction does with
    // them.
    const TConfigKeys m_registeredOnly{this,
                                       QuorvelDBSettings(),
                                       {"RETENTION_POLICY_INVOICE_TIME_PERIOD", "RETENTION_POLICY_BOOKING_TIME_PERIOD",
                                        "RETENTION_POLICY_ENQUIRY_TIME_PERIOD"}};

public:
    QM_SETTING_RW(int, RedactAfterDays, "REDACT_AFTER_DAYS", QuorvelDBSettings, 60)
    QM_SETTING_R(int, RedactAfterDaysMinValue, "REDACT_AFTER_DAYS_MIN_VALUE", QuorvelDBSettings, 7)
    // A date-time as a number; nothing stored reads as the moment of the read.
    QM_SETTING(double, LastRedactionDate, "LAST_REDACTION_DATE", QuorvelDBSettings, [] { return double(Now()); })
    TDateTime GetLastRedactionDate() const { return TDateTime(LastRedactionDateSetting.Get()); }
    // Acceptance and the accepting name are separate keys, so storing one leaves the other as it
    // was.
    QM_SETTING_RW(QString, RetentionPolicyLink, "RETENTION_POLICY_LINK", QuorvelDBSettings, QString())
    QM_SETTING_RW(bool, RetentionPolicyAccepted, "RETENTION_POLICY_ACCEPTED", QuorvelDBSettings, false)
    QM_SETTING_RW(QString, RetentionPolicyAcceptedBy, "RETENTION_POLICY_ACCEPTED_BY", QuorvelDBSettings, QString())
};
