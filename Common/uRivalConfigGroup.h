#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

#include "vcl/Currency.h"
#include "vcl/DateTime.h"

// The Rival insurance scheme with its premiums and monthly reports.
class TRivalConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    TRivalConfigGroup* GetSelf() { return this; }

    // Until a value is stored, these three give the answer of the older Setup-table columns.
    QM_SETTING_RW(bool, RivalEnabled, "RIVAL_ENABLED", QuorvelDBSettings,
                  [this] { return SetupDefault("RIVAL_INSURANCE_AVAILABLE"); })
    QM_SETTING_RW(bool, RivalDefaultOnHOI, "RIVAL_DEFAULT_ON_HOI", QuorvelDBSettings,
                  [this] { return SetupDefault("DEFAULT_RIVAL_INSURANCE"); })
    QM_SETTING_RW(bool, RivalDefaultOnCOI, "RIVAL_DEFAULT_ON_COI", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, RivalInvisible, "RIVAL_INVISIBLE", QuorvelDBSettings,
                  [this] { return SetupDefault("RIVAL_INSURANCE_INVISIBLE"); })
    QM_SETTING_RW(QString, RivalSiteEmailName, "RIVAL_SITE_EMAIL_NAME", QuorvelDBSettings, QString())
    QM_SETTING_RW(QString, RivalSiteEmailAddress, "RIVAL_SITE_EMAIL_ADDRESS", QuorvelDBSettings, QString())
    QM_SETTING_RW(QString, RivalRevenueEmailAddress, "RIVAL_REVENUE_EMAIL_ADDRESS", QuorvelDBSettings, QString())
    QM_SETTING_RW(QString, RivalRevenueEmailName, "RIVAL_REVENUE_EMAIL_NAME", QuorvelDBSettings, QString())
    QM_SETTING_RW(QString, RivalMidEmailName, "RIVAL_MID_EMAIL_NAME", QuorvelDBSettings, QString())
    QM_SETTING_RW(QString, RivalMidEmailAddress, "RIVAL_MID_EMAIL_ADDRESS", QuorvelDBSettings, QString())
    // Run dates, stored as text in the short date format; 01/01/2099 when none is stored.
    QM_SETTING(QString, RivalNextMID, "RIVAL_NEXT_MID", QuorvelDBSettings, [] { return FarDateText(); })
    QM_SETTING(QString, RivalNextEndOfMonthToRun, "RIVAL_NEXT_END_OF_MONTH_TO_RUN", QuorvelDBSettings,
               [] { return FarDateText(); })
    QM_SETTING_RW(double, RivalHCIPremium, "RIVAL_HCI_PREMIUM", QuorvelDBSettings, 0.0001)
    QM_SETTING_RW(double, RivalCOIPremium, "RIVAL_COI_PREMIUM", QuorvelDBSettings, 0.001)
    QM_SETTING_RW(double, RivalInsuranceTax, "RIVAL_INSURANCE_TAX", QuorvelDBSettings, 0.0001)

private:
    const TConfigKeys m_percentage{this, QuorvelDBSettings(), {"RIVAL_PERCENTAGE_OF_RENTAL"}};

public:
    // Read with the type it is written with, so pence survive a round trip.
    QM_SETTING(double, RivalMinimumMonthlyCharge, "RIVAL_MINIMUM_MONTHLY_CHARGE", QuorvelDBSettings, 150.0)
    QM_SETTING_RW(bool, RivalCalcUsingAllItems, "RIVAL_CALC_USING_ALL_ITEMS", QuorvelDBSettings, false)
    QM_SETTING_RW(quint8, RivalCalcMethod, "RIVAL_CALC_METHOD", QuorvelDBSettings, quint8(0))

private:
    const TConfigKeys m_timer{this, QuorvelDBSettings(), {"RIVAL_TIMER_FIRES_EVERY_SECS"}};

public:
    QM_SETTING_RW(bool, RivalSeparateReportForEachSite, "RIVAL_SEPARATE_REPORT_FOR_EACH_SITE", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, RivalSwitchOffPerBookingHidden, "RIVAL_SWITCH_OFF_PER_BOOKING_HIDDEN", QuorvelDBSettings, false)

private:
    const TConfigKeys m_endOfMonthReport{this, QuorvelDBSettings(), {"RIVAL_END_OF_MONTH_REPORT_TO_RUN"}};

public:
    // A stored text that is no date gives 01/01/2099.
    TDateTime GetRivalNextMID() const;
    void SetRivalNextMID(TDateTime AValue) const;
    // A stored text that is no date raises EConvertError "'<text>' is not a valid date".
    TDateTime GetRivalNextEndOfMonthToRun() const;
    void SetRivalNextEndOfMonthToRun(TDateTime AValue) const;
    Currency GetRivalMinimumMonthlyCharge() const;
    void SetRivalMinimumMonthlyCharge(Currency AValue) const;

    static TDateTime FarDate() { return EncodeDate(2099, 1, 1); }

private:
    static QString FarDateText();
    // The Boolean of a Setup-table column (false when null, or when the manager keeps no
    // Setup table).
    bool SetupDefault(const char* AColumn) const;
};
