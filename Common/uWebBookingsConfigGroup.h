/*
 * Maps the web booking options to stored keys and offers the week's opening hours as one value.
 * The hours are kept as separate texts behind private settings, so other code reaches them through
 * GetOperatingHours and SetOperatingHours, which move a whole TWeeklyOperatingHours at a time.
 * DaySettings links a day number to its two settings. The other options are typed settings with a
 * default, or keys listed by name only. To change one day, read the week, alter that day and write
 * the week back, because saving overwrites all seven.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

#include "vcl/DateTime.h"

#include <array>
#include <utility>

// The opening and closing time of one day; only the time of day counts.
class TOperatingHours
{
public:
    // GetOperatingHours fills this with a fraction of a day, so 0.5 is noon. A date part set by a
    // caller does not survive saving.
    TDateTime OpeningTime;
    // Carried independently of the opening time: neither reading nor saving compares the two, so
    // any ordering rule is up to the caller.
    TDateTime ClosingTime;
};

// The hours of the seven days of a week, Monday (1) to Sunday (7).
class TWeeklyOperatingHours
{
public:
    // EInvalidArgument outside 1..7.
    TOperatingHours& GetDay(int ADay);
    // Lets SetOperatingHours read from a const week, with the same range check as the other
    // overload.
    const TOperatingHours& GetDay(int ADay) const;

private:
    // Index 0 is Monday and 6 is Sunday, one less than the day number; the settings below are
    // declared Sunday first, so declaration order must not be used as an index.
    std::array<TOperatingHours, 7> m_days;
};

// The bookings customers make on the company's web site.
class TWebBookingsConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

private:
    // Each day's hours as text, Sunday first.
    QM_SETTING(QString, SundayOpening, "OperatingHoursSundayOpeningTime", QuorvelDBSettings, "00:00")
    QM_SETTING(QString, SundayClosing, "OperatingHoursSundayClosingTime", QuorvelDBSettings, "23:59")
    QM_SETTING(QString, MondayOpening, "OperatingHoursMondayOpeningTime", QuorvelDBSettings, "00:00")
    QM_SETTING(QString, MondayClosing, "OperatingHoursMondayClosingTime", QuorvelDBSettings, "23:59")
    QM_SETTING(QString, TuesdayOpening, "OperatingHoursTuesdayOpeningTime", QuorvelDBSettings, "00:00")
    QM_SETTING(QString, TuesdayClosing, "OperatingHoursTuesdayClosingTime", QuorvelDBSettings, "23:59")
    QM_SETTING(QString, WednesdayOpening, "OperatingHoursWednesdayOpeningTime", QuorvelDBSettings, "00:00")
    QM_SETTING(QString, WednesdayClosing, "OperatingHoursWednesdayClosingTime", QuorvelDBSettings, "23:59")
    QM_SETTING(QString, ThursdayOpening, "OperatingHoursThursdayOpeningTime", QuorvelDBSettings, "00:00")
    QM_SETTING(QString, ThursdayClosing, "OperatingHoursThursdayClosingTime", QuorvelDBSettings, "23:59")
    QM_SETTING(QString, FridayOpening, "OperatingHoursFridayOpeningTime", QuorvelDBSettings, "00:00")
    QM_SETTING(QString, FridayClosing, "OperatingHoursFridayClosingTime", QuorvelDBSettings, "23:59")
    QM_SETTING(QString, SaturdayOpening, "OperatingHoursSaturdayOpeningTime", QuorvelDBSettings, "00:00")
    QM_SETTING(QString, SaturdayClosing, "OperatingHoursSaturdayClosingTime", QuorvelDBSettings, "23:59")

public:
    // The list is kept as a single text, and this group does not split it. With nothing stored it
    // is empty, and the caller decides what an empty list means.
    QM_SETTING_RW(QString, AcceptedCreditCardTypesCommaText, "AcceptedCreditCardTypesCommaText", QuorvelDBSettings,
                  QString())
    QM_SETTING_RW(QString, AllowedSiteIDsCommaText, "AllowedSiteIDsCommaText", QuorvelDBSettings, QString())
    QM_SETTING_RW(bool, WebBookingsValidateCreditCard, "WEB_BOOKINGS_VALIDATE_CREDIT_CARD", QuorvelDBSettings, false)
    QM_SETTING_RW(QString, WebBookingsNewBookingEmailTemplateID, "WebBookingsNewBookingEmailTemplateID",
                  QuorvelDBSettings, QString())
    QM_SETTING_RW(QString, WebBookingsNewBookingEmailSubjectTemplateID, "WebBookingsNewBookingEmailSubjectTemplateID",
                  QuorvelDBSettings, QString())
    QM_SETTING_RW(QString, WebBookingsAcceptBookingEmailTemplateID, "WebBookingsAcceptBookingEmailTemplateID",
                  QuorvelDBSettings, QString())
    QM_SETTING_RW(QString, WebBookingsAcceptBookingEmailSubjectTemplateID,
                  "WebBookingsAcceptBookingEmailSubjectTemplateID", QuorvelDBSettings, QString())
    QM_SETTING_RW(QString, WebBookingsRejectBookingEmailTemplateID, "WebBookingsRejectBookingEmailTemplateID",
                  QuorvelDBSettings, QString())
    QM_SETTING_RW(QString, WebBookingsRejectBookingEmailSubjectTemplateID,
                  "WebBookingsRejectBookingEmailSubjectTemplateID", QuorvelDBSettings, QString())
    QM_SETTING_RW(bool, WebBookingsOneWayHires, "WEB_BOOKINGS_ONE_WAY_HIRES", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, WebBookingsAllowPromotionCode, "WEB_BOOKINGS_ALLOW_PROMOTION_CODE", QuorvelDBSettings, false)

private:
    // Keys named here have no typed getter or default in this class; code that needs one as a
    // typed value needs a setting declared for it.
    const TConfigKeys m_registeredOnly{
        this,
        QuorvelDBSettings(),
        {"WEB_BOOKING_PAYMENT_GATEWAY_SETTINGS", "WEB_BOOKING_PAYMENT_GATEWAY_VIEW_PASSWORD",
         "WEB_BOOKING_PAYMENT_GATEWAY", "WEB_BOOKING_PAYMENT_GATEWAY_TARGET",
         "WEB_BOOKING_PAYMENT_GATEWAY_COLLECT_RENTAL", "WEB_BOOKING_PAYMENT_GATEWAY_COLLECT_DEPOSIT",
         "WEB_BOOKINGS_ANALYTICS_ID", "WEB_BOOKINGS_ANALYTICS_DOMAIN", "WEB_BOOKINGS_PRIMARY_COLOUR",
         "WEB_BOOKINGS_SECONDARY_COLOUR"}};

public:
    // Monday to Sunday; a stored text that is no time raises EConvertError "'<text>' is not
    // a valid time", the days before it already filled.
    void GetOperatingHours(TWeeklyOperatingHours& AHours) const;
    // Each time as hours and minutes ("hh:nn").
    void SetOperatingHours(const TWeeklyOperatingHours& AHours) const;

private:
    // The opening and closing settings of a day, Monday (1) to Sunday (7).
    std::pair<const TConfigSetting<QString>*, const TConfigSetting<QString>*> DaySettings(int ADay) const;
};
