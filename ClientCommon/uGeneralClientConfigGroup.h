/*
 * Gathers options that differ in where they are kept and whether they can be changed. Most are in
 * the database settings, while SecurityAdminEnabled is in the ini settings; the quick start help
 * location and the two advert addresses can only be read here. Each setting carries its own
 * default, such as 1024 KB, or 1 MB, for an attachment. The print batch size goes another way: the
 * first successful call fetches it from the server, and later calls on the same object return the
 * kept number, so a change on the server is not seen by that object.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The client-wide options of no functional area.
class TGeneralClientConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    // The section is called Main, which cannot be told from the class name.
    QString GetSectionName() override { return QStringLiteral("Main"); }

    // Daily diary and chart.
    QM_SETTING_RW(bool, DailyDiaryAutoRefresh, "DAILY_DIARY_AUTO_REFRESH", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, DailyDiaryAllToDate, "DAILY_DIARY_ALL_TO_DATE", QuorvelDBSettings, true)
    QM_SETTING_RW(bool, DailyDiaryTasksAutoRefresh, "DAILY_DIARY_TASKS_AUTO_REFRESH", QuorvelDBSettings, true)
    QM_SETTING_RW(bool, DailyDiaryTasksAllToDate, "DAILY_DIARY_TASKS_ALL_TO_DATE", QuorvelDBSettings, true)
    QM_SETTING_RW(bool, DailyDiaryAllowSwitch, "DAILY_DIARY_ALLOW_SWITCH", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, DailyDiaryDisplayOutstandingInterimBills, "DAILY_DIARY_DISPLAY_OUTSTANDING_INTERIM_BILLS",
                  QuorvelDBSettings, true)
    QM_SETTING_RW(bool, DailyDiaryDisplayUnpostedInvoices, "DAILY_DIARY_DISPLAY_UNPOSTED_INVOICES", QuorvelDBSettings,
                  true)
    QM_SETTING_RW(bool, DailyDiaryDisplayUnprintedUnemailedInvoices, "DAILY_DIARY_DISPLAY_UNPRINTED_UNEMAILED_INVOICES",
                  QuorvelDBSettings, true)
    QM_SETTING_RW(bool, DailyDiaryKeepOutstandingBalanceOnDailyDiary,
                  "DAILY_DIARY_KEEP_OUTSTANDING_BALANCE_ON_DAILY_DIARY", QuorvelDBSettings, false)
    QM_SETTING_RW(QString, DailyDiaryVORType, "DAILY_DIARY_VOR_TYPE", QuorvelDBSettings, "EXCLUDE")
    QM_SETTING_RW(QString, DailyDiaryVORRate, "DAILY_DIARY_VOR_RATE", QuorvelDBSettings, QString())
    QM_SETTING_RW(bool, DefaultAllSitesOnDailyDiary, "DEFAULT_ALL_SITES_ON_DAILY_DIARY", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, DefaultAllSitesOnAllocChart, "DEFAULT_ALL_SITES_ON_ALLOC_CHART", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookIn24HourSlots, "BOOK_IN_24_HOUR_SLOTS", QuorvelDBSettings, false)

    // Start-up, help and front screen.
    QM_SETTING_RW(bool, DisplayQuickStartOnStartup, "DISPLAY_QUICK_START_ON_STARTUP", QuorvelDBSettings, false)
    QM_SETTING_R(QString, SetupQuickStartHelpLocation, "SETUP_QUICK_START_HELP_LOCATION", QuorvelDBSettings,
                 "https://help.quorvel.example/quickstart/help.html")
    QM_SETTING_RW(QString, SetupQuickStartWelcomeLocation, "SETUP_QUICK_START_WELCOME_LOCATION", QuorvelDBSettings,
                  "https://help.quorvel.example/quickstart/welcome.html")
    QM_SETTING_RW(QString, HelpRootLocation, "HELP_ROOT_LOCATION", QuorvelDBSettings,
                  "http://helpserver/quorvel/index.html")
    QM_SETTING_R(QString, WebAdvertURL, "WEB_ADVERT_URL", QuorvelDBSettings, "https://www.quorvel.example/advert.html")
    QM_SETTING_R(QString, WebAdvertLargeURL, "WEB_ADVERT_LARGE_URL", QuorvelDBSettings,
                 "https://www.quorvel.example/risk.html")

    // Other options.
    QM_SETTING_RW(int, MaximumAttachmentFileKBSize, "MAXIMUM_ATTACHMENT_FILE_KB_SIZE", QuorvelDBSettings, 1024)
    QM_SETTING_RW(QString, PreferredScanner, "PREFERRED_SCANNER", QuorvelDBSettings, QString())
    QM_SETTING_RW(bool, SecurityAdminEnabled, "SECURITY__ADMIN_ENABLED", QuorvelIniSettings, false)
    QM_SETTING_RW(bool, ForceFormAutoPopup, "FORCE_FORM_AUTO_POPUP", QuorvelDBSettings, true)

    // The documents a bulk print sends per batch, as the server gives it; asked once per run.
    int GetPrintBatchSize();

private:
    // Three ini keys that have no accessor in this class and are named only by these strings. The
    // base class is complete when this member is built, so it can already be given the group.
    const TConfigKeys m_iniOnly{
        this, QuorvelIniSettings(), {"LastTimeNewInvitesRan", "MANDATORY_COLOUR", "CONTROL_COLOUR"}};
    // Five more keys without an accessor here, these in the database settings; a new key has to go
    // into the list of the repository that holds it.
    const TConfigKeys m_dbOnly{this,
                               QuorvelDBSettings(),
                               {"GENERAL_RSS_NEWS_FEED_URL", "SETUP_INITIAL_SECURITY_USER_HAS_BEEN_CREATED",
                                "SECURITY_DISPLAY_USERNAMES_AT_LOGON", "MOBILEV2_ENABLED", "DISPLAY_URLS_INTERNALLY"}};
    // Means something only once the flag below is set; the 0 before that is not a batch size.
    int m_printBatchSize = 0;
    // A flag of its own rather than a test for 0, so that a 0 from the server would also be kept
    // and not asked for again.
    bool m_printBatchSizeFetched = false;
};
