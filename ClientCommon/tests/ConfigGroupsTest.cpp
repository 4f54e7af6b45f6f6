/*
 * Runs the client's configuration manager against an in-process server on a fresh SQLite file and
 * two ini files, and checks the keys, repositories and defaults of its groups. The text tables say
 * what is expected: ParseTable turns them into rows and the fixture's Groups() pairs them with the
 * live groups, so a group and its table must change together. Two tests walk that whole list; the
 * later ones plant raw text in a store and read it back through a single getter. The manager and
 * its helpers are process-wide, so SetUp and TearDown clear them around a test.
 */
#include "ClientLogCapture.h"

#include "InProcessAppClient.h"
#include "TestDatabases.h"
#include "TestSqliteFile.h"
#include "ClientCommon/uDashboardConfigGroup.h"
#include "ClientCommon/uEmailClientConfigGroup.h"
#include "ClientCommon/uGeneralClientConfigGroup.h"
#include "ClientCommon/uPostingConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "ClientCommon/uQuorvelHelpConfigGroup.h"
#include "ClientCommon/uVehicleAllocationChartConfigGroup.h"
#include "ClientCommon/uWEXConfigGroup.h"
#include "ClientCommon/uOnlineStorageHelper.h"
#include "Common/VehicleLookup.ConfigGroup.h"
#include "Common/qmClasses.h"
#include "Common/qmConfigSetting.h"
#include "Common/uAllocationChartSettingsConfigGroup.h"
#include "Common/uBookingConfigGroup.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uCurrencyConfigGroup.h"
#include "Common/uEmailConfigGroup.h"
#include "Common/uGeneralSettingsConfigGroup.h"
#include "Common/uInvoiceConfigGroup.h"
#include "Common/uKTNSettingsConfigGroup.h"
#include "Common/uQVExceptions.h"
#include "Common/uQuorvelDBConfigRepository.h"
#include "Common/uQuorvelEnvironment.h"
#include "Common/uQuorvelNetworkConfigGroup.h"
#include "Common/uReportConfigGroup.h"
#include "Common/uRivalConfigGroup.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"
#include "Common/uSunAccountsConfigGroup.h"
#include "Common/uWebBookingsConfigGroup.h"
#include "ClientCommon/uCustomUISettingsConfigGroup.h"
#include "ClientCommon/uInsuranceSettingsConfigGroup.h"
#include "ClientCommon/uKTNInvoicingConfigGroup.h"
#include "ClientCommon/uLogonSettingsConfigGroup.h"
#include "ClientCommon/uSchedulesConfigGroup.h"
#include "ClientCommon/uWebCamConfigGroup.h"
#include "Common/uDaySheetConfigGroup.h"
#include "Common/uFleetOnDemandEDIConfigGroup.h"
#include "Common/uGeneralCommonClientConfigGroup.h"
#include "Common/uInterimBillingConfigGroup.h"
#include "Common/uKTNTariffConfigGroup.h"
#include "Common/uKbmmwServerClientConfigGroup.h"
#include "Common/uMeasurementsConfigGroup.h"
#include "Common/uMobileConfigGroup.h"
#include "Common/uPaymentsSettingsConfigGroup.h"
#include "Common/uPersonalInjuryClaimConfigGroup.h"
#include "Common/uQuorvelReportServerClientConfigGroup.h"
#include "Common/uQuorvelSitesConfigGroup.h"
#include "Common/uRAConfigGroup.h"
#include "Common/uRetentionPolicyConfigGroup.h"
#include "Common/uSharedConfig.h"
#include "Common/uTariffConfigGroup.h"
#include "Common/uVISSettingsConfigGroup.h"
#include "Common/uVehicleSalesConfigGroup.h"
#include "Common/uZDTConfigGroup.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/IniFiles.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Readable failures.
inline void PrintTo(const QString& AText, std::ostream* AOut)
{
    *AOut << AText.toStdString();
}

namespace {

// Each group's keys as listed for it: key, repository (DB, INI or USER) and the default a
// read gives with nothing stored: true/false, a number, 'text', * (computed) or - (bound
// only, no accessor).
const char* BookingConfigGroupTable = R"(
BOOKING_BOOKING_FORM_STYLE                                               DB    1
BOOKING_DEFAULT_BOOKING_TAB                                              DB    0
BOOKING_USE_NEW_STYLE_BOOKING_VALIDATION                                 DB    false
BOOKING_USE_NEW_STYLE_CHECK_IN                                           DB    false
BOOKING_USE_NEW_DAILY_DIARY                                              DB    false
BookingCombinedCheckOutValidation                                        DB    true
BOOKING_VEHICLE_SERVICE_CHECK_AT_CONFIRM                                 DB    false
BOOKING_VEHICLE_SERVICE_CHECK_AT_RETURN                                  DB    false
BOOKING_DONT_DISPLAY_MOT_IF_ALL_OK                                       DB    false
BOOKING_DO_PRE_RENTAL_VEHICLE_CHECK                                      DB    true
BOOKING_ALLOW_EDITING_OF_PRE_RENTAL_CHECK                                DB    false
BOOKING_ALLOW_MIN_AGE_OVERRIDE                                           DB    false
BOOKING_ALLOW_CREATE_ACCOUNT                                             DB    false
BOOKING_COPY_DELIVERY_ADDRESS_TO_COLLECTION_ADDRESS                      DB    false
BOOKING_ALLOW_CHANGEOVER_DATE_TO_BE_ALTERED                              DB    false
BOOKING_ALLOW_CHANGE_CHARGE_GROUP_DURING_HIRE                            DB    false
BOOKING_PREVENT_EDITING_OF_BOOKING_CHARGES                               DB    false
BOOKING_RANUMBER_MUST_BE_GENERATED_BEFORE_PRINTING                       DB    false
BOOKING_ALLOW_SALES_CREDIT_NOTE                                          DB    false
BOOKING_ALLOW_AUTO_CANCEL_BOOKING_WITH_RA                                DB    false
BOOKING_ALLOW_CANCELLATION_WITH_SUNDRY_INVOICES                          DB    true
BOOKING_MAX_LENGTH_IN_DAYS                                               DB    -1
BOOKING_UNCONFIRMED_BOOKINGS_LAST_FOR_HOURS                              DB    -1
BOOKING_ALLOW_FIX_ALL                                                    DB    false
BOOKING_DISPLAY_FIX_ALL                                                  INI   false
EMAIL_FROM_SITE_EMAIL_ADDRESS                                            DB    true
BOOKING_DEFAULT_TO_ORIGINAL_RATE_PER_DAY                                 DB    false
BOOKING_ASK_WHETHER_TO_HONOUR_ORIGINAL_RATE_ON_EXTENSION                 DB    false
BOOKING_ITEMS_ON_WHICH_TO_CALC_DAILY_CHARGE                              DB    ''
BOOKING_CANCELLATION_CHARGE_ENABLED                                      DB    false
BOOKING_CANCELLATION_CHARGE_PERCENTAGE                                   DB    '10%'
BOOKING_CANCELLATION_CHARGE_DESC_ITEM                                    DB    'ADMIN'
BOOKING_CANCELLATION_CHARGE_VISIBLE                                      DB    false
BOOKING_FUEL_PRICES_BY_SITE                                              DB    false
BOOKING_VARY_FUEL_BY_CLIENT                                              DB    false
BOOKING_FUEL_RATE_IS_NET                                                 DB    false
BOOKING_ALLOW_FUEL_SUNDRY_INVOICE                                        DB    false
BOOKING_CREATE_FUEL_SUNDRY_INVOICE_ON_CHANGEOVER                         DB    false
BOOKING_FUEL_SUNDRY_INVOICE_NOTE                                         DB    ''
BOOKING_UPDATE_ON_HIRE_BOOKINGS_FUEL_PRICES                              DB    false
BOOKING_AUTO_CHECK_IN_VEHICLE_TRANSFER                                   DB    true
BOOKING_TRANSFER_STATUS                                                  DB    'CHECKED IN'
BOOKING_TRANSFER_TIME_IN_MINUTES                                         DB    60
QUORVEL_NETWORK_AUTO_USE_LAST_INSPECTION_IF_LESS_THAN_HOURS_OLD          DB    72
BOOKING_DEAL_WITH_FINALISED_RETURNS_ENABLED                              DB    false
BOOKING_DEAL_WITH_FINALISED_RETURNS_METHOD                               DB    0
BOOKING_DEAL_WITH_FINALISED_RETURNS_SITE                                 DB    ''
BOOKING_DEAL_WITH_FINALISED_RETURNS_ACCOUNT_CLIENT_METHOD                DB    0
BOOKING_DEAL_WITH_FINALISED_RETURNS_ACCOUNT_CLIENT_SITE                  DB    ''
MINIMUM_LENGTH_OF_COI                                                    DB    -1
MIN_LENGTH_OF_COI_EXTENSION                                              DB    -1
BOOKING_AUTO_LOAD_PHOTO                                                  DB    -
BOOKING_CORRECT_STATUSES                                                 DB    -
BOOKING_ENFORCE_HIGHER_QUOTE_VALUE_ON_EXTENSION                          DB    -
BOOKING_INVOICE_ON_CHECKOUT                                              DB    -
)";
// SetUp writes this key into the program's ini to send the user's ini to a folder of its own, so
// the stored value is not '' while these tests run. The comparison holds all the same, because it
// asks the setting for DefaultValue() and not for its current value.
const char* GeneralCommonClientConfigGroupTable = R"(
OverrideUserIniFilePath                                                  INI   ''
)";
// The file name marked * is computed: with nothing stored on the server it follows
// DefaultPostingConfigurationFileName from the program's ini. The two NEXT_ counters are marked -
// because they have no plain accessor; they are drawn through DrawNextTemplatePostingNo and
// DrawNextInvoiceExportSequenceNo. The spelling of a key is its identity, so CONSOLDIATED has to
// stand here exactly as the group binds it.
const char* PostingConfigGroupTable = R"(
ReplaceInvoicePrefix                                                     INI   true
DefaultPostingConfigurationFileName                                      INI   ''
ACCOUNTS_DEFAULT_POSTING_CONFIG_FILE_NAME                                DB    *
IgnoreAuditDuplicates                                                    INI   true
NEXT_TEMPLATE_POSTING_NO                                                 DB    -
NEXT_INVOICE_EXPORT_SEQUENCE_NO                                          DB    -
PostingSageDoAfterPostCheck                                              DB    true
POSTING_MERGE_NOMINALS_FOR_CONSOLDIATED_INVOICE                          DB    true
POST_CONSOLIDATED_WITHOUT_MERGING                                        DB    -
POSTING_CUSTOM_NOMINALS_ENABLED                                          DB    false
POSTING_MAX_NOMINAL_CODE_LENGTH                                          DB    8
SAGE_USE_CUSTOMER_ORDER_NO                                               DB    true
)";
// A table of one - row still checks something: the key must be bound to the program's ini, and
// FindSetting must return null for it. Giving the key an accessor means replacing the - with its
// default.
const char* WebCamConfigGroupTable = R"(
WebCamDriver                                                             INI   -
)";
// This group uses all three repositories: AllocVehicleInterval lies in the program's ini, the last
// two keys in the user's ini and the rest on the server. ALLOCATION_CHART_ROW_HEIGHT serves as the
// user-ini case of the malformed-value test, where a stored "12abc" has to read as the 1 given
// here.
const char* VehicleAllocationChartConfigGroupTable = R"(
ALLOCATION_CHART_SHOW_CAPTION                                            DB    true
ALLOCATION_CHART_PROPORTIONAL_DAY                                        DB    false
ALLOCATION_CHART_POST_DAY_HOURS                                          DB    1
ALLOCATION_CHART_PRE_DAY_HOURS                                           DB    1
ALLOCATION_CHART_NO_HINTS                                                DB    false
ALLOCATION_CHART_HINT_DELAY                                              DB    1000
AllocVehicleInterval                                                     INI   15
ALLOCATION_CHART_ROW_HEIGHT                                              USER  1
ALLOCATION_CHART_DAYS_DISPLAYED                                          USER  28
)";
const char* SchedulesConfigGroupTable = R"(
BillingScheduleDelayOffset                                               DB    0
)";
// UseLogon defaults to true, so the round trip stores false for it, and the user's ini then holds
// 0 under the section Logon.
const char* LogonSettingsConfigGroupTable = R"(
UseLogon                                                                 USER  true
Username                                                                 USER  ''
Site                                                                     USER  ''
PIN_NO                                                                   USER  -
)";
const char* CustomUISettingsConfigGroupTable = R"(
WindowState                                                              USER  0
)";
const char* InsuranceSettingsConfigGroupTable = R"(
ASK_CLIENT_INSURANCE_QUESTIONS                                           DB    true
ASK_ADD_DRIVER_INSURANCE_QUESTIONS_SETTING_NAME                          DB    true
)";
// For the two computed locations the defaults test asks only that an accessor exists. The video
// location also has a rule of its own: it reads back with one closing slash unless it is empty,
// whether or not the slash was stored.
const char* QuorvelHelpConfigGroupTable = R"(
QUORVEL_HELP_MENU_LOCATION                                               DB    *
REMOTE_SUPPORT_APPLICATION_FILENAME                                      DB    'QuorvelQS.exe'
QUORVEL_HELP_SYSTEM_VIDEO_FILENAME                                       DB    'movies.csv'
QUORVEL_HELP_SYSTEM_VIDEO_HOME_PAGE_NAME                                 DB    'quorvelhelpsystem.html'
QUORVEL_HELP_SYSTEM_VIDEO_LOCATION                                       DB    *
)";
// One row, although the group answers for more: GetEmailBCCRentalCompany and its two neighbours
// read server rows such as EMAIL_BCC_RENTAL_COMPANY. Those keys have no place here, because the
// table must equal RegisteredKeys() and they are not bound.
const char* EmailClientConfigGroupTable = R"(
NOTE_DEFAULT_SUBJECT                                                     DB    'Note from Quorvel'
)";
// The colour is a plain number and stands in decimal, the way TableText writes one; the same value
// in hexadecimal would not match.
const char* DashboardConfigGroupTable = R"(
DASHBOARD_BASE_COLOUR                                                    DB    16776960
)";
// PrintBatchSize is read through this group as well but is not bound by it, so it has no row. The
// double underscore in SECURITY__ADMIN_ENABLED belongs to the key.
const char* GeneralClientConfigGroupTable = R"(
DAILY_DIARY_AUTO_REFRESH                                                 DB    false
DAILY_DIARY_ALL_TO_DATE                                                  DB    true
DAILY_DIARY_TASKS_AUTO_REFRESH                                           DB    true
DAILY_DIARY_TASKS_ALL_TO_DATE                                            DB    true
DAILY_DIARY_ALLOW_SWITCH                                                 DB    false
DAILY_DIARY_DISPLAY_OUTSTANDING_INTERIM_BILLS                            DB    true
DAILY_DIARY_DISPLAY_UNPOSTED_INVOICES                                    DB    true
DAILY_DIARY_DISPLAY_UNPRINTED_UNEMAILED_INVOICES                         DB    true
DAILY_DIARY_KEEP_OUTSTANDING_BALANCE_ON_DAILY_DIARY                      DB    false
DAILY_DIARY_VOR_TYPE                                                     DB    'EXCLUDE'
DAILY_DIARY_VOR_RATE                                                     DB    ''
DEFAULT_ALL_SITES_ON_DAILY_DIARY                                         DB    false
DEFAULT_ALL_SITES_ON_ALLOC_CHART                                         DB    false
BOOK_IN_24_HOUR_SLOTS                                                    DB    false
DISPLAY_QUICK_START_ON_STARTUP                                           DB    false
SETUP_QUICK_START_HELP_LOCATION                                          DB    *
SETUP_QUICK_START_WELCOME_LOCATION                                       DB    *
HELP_ROOT_LOCATION                                                       DB    *
WEB_ADVERT_URL                                                           DB    *
WEB_ADVERT_LARGE_URL                                                     DB    *
MAXIMUM_ATTACHMENT_FILE_KB_SIZE                                          DB    1024
PREFERRED_SCANNER                                                        DB    ''
SECURITY__ADMIN_ENABLED                                                  INI   false
FORCE_FORM_AUTO_POPUP                                                    DB    true
LastTimeNewInvitesRan                                                    INI   -
MANDATORY_COLOUR                                                         INI   -
CONTROL_COLOUR                                                           INI   -
GENERAL_RSS_NEWS_FEED_URL                                                DB    -
SETUP_INITIAL_SECURITY_USER_HAS_BEEN_CREATED                             DB    -
SECURITY_DISPLAY_USERNAMES_AT_LOGON                                      DB    -
MOBILEV2_ENABLED                                                         DB    -
DISPLAY_URLS_INTERNALLY                                                  DB    -
)";
// WEX_USER_API_KEY has a default and an accessor like its neighbours, but the server lists it as a
// secret: the round trip expects a write to be refused and the default to remain.
// WEX_NEW_ENQUIRY_COUNT has no accessor; the counts lie under the key with a site added, such as
// WEX_NEW_ENQUIRY_COUNT_01, and GetWEXNewEnquiryCount adds them up.
const char* WEXConfigGroupTable = R"(
WEX_REST_SERVICE_URL                                                     DB    *
WEX_HIDE_FUNCTIONALITY                                                   DB    true
WEX_STORE_WEX_USER_CREDENTIALS                                           DB    false
WEX_STORED_WEX_USER_VALID_FOR_N_MINUTES                                  DB    120
WEX_NEW_ENQUIRY_COUNT                                                    DB    -
WEX_USER_API_KEY                                                         DB    'HMX'
)";
// The quotes are part of what is compared: TableText puts them round a text value, so an empty
// default is written as two quotes and not as a blank column.
const char* RackspaceConfigGroupTable = R"(
RACKSPACE_API_PKEY                                                       DB    ''
RACKSPACE_AUTH_ADDRESS                                                   DB    'https://identity.api.rackspacecloud.com/v2.0/tokens'
RACKSPACE_USER_NAME                                                      DB    'quorvel'
)";
// LAST_REDACTION_DATE is * because its default is the moment of the read, which no fixed text can
// match; a later test checks it against the clock instead.
const char* RetentionPolicyConfigGroupTable = R"(
RETENTION_POLICY_INVOICE_TIME                                            DB    7
RETENTION_POLICY_INVOICE_MIN_TIME                                        DB    7
RETENTION_POLICY_BOOKING_TIME                                            DB    3
RETENTION_POLICY_BOOKING_MIN_TIME                                        DB    0
RETENTION_POLICY_ENQUIRY_TIME                                            DB    1
RETENTION_POLICY_ENQUIRY_MIN_TIME                                        DB    0
RETENTION_POLICY_INVOICE_TIME_PERIOD                                     DB    -
RETENTION_POLICY_BOOKING_TIME_PERIOD                                     DB    -
RETENTION_POLICY_ENQUIRY_TIME_PERIOD                                     DB    -
REDACT_AFTER_DAYS                                                        DB    60
REDACT_AFTER_DAYS_MIN_VALUE                                              DB    7
LAST_REDACTION_DATE                                                      DB    *
RETENTION_POLICY_LINK                                                    DB    ''
RETENTION_POLICY_ACCEPTED                                                DB    false
RETENTION_POLICY_ACCEPTED_BY                                             DB    ''
)";
const char* RAConfigGroupTable = R"(
RENTAL_AGREEMENT_PRINT_CHARGES_ON_ACCOUNT                                DB    3
RENTAL_AGREEMENT_TYPE_LIST_ADDRESS                                       DB    -
RENTAL_AGREEMENTS_FOR_BOOKING_ADDRESS                                    DB    -
)";
// Of this long list the first two keys have an accessor. The others are listed because the
// comparison of keys fails as soon as one is dropped or added, and the repository of each row is
// checked too.
const char* MobileConfigGroupTable = R"(
MOBILE_DAMAGE_UI_EXTERNAL_BROWSER                                        DB    false
MOBILE_DELIVERY_COLLECTION_ENABLED                                       DB    false
MOBILE_CREATE_MOBILE_JOB_URL                                             DB    -
MOBILE_GET_MOBILE_TEMPLATE_URL                                           DB    -
MOBILE_GET_MOBILE_TEMPLATE_LIST_URL                                      DB    -
MOBILE_GET_MOBILE_TEMPLATE_CATEGORY_LIST_URL                             DB    -
MOBILE_BASE_ADDRESS_URL                                                  DB    -
MOBILE_GET_MOBILE_REGISTERED_DEVICE_LIST_URL                             DB    -
MOBILE_DEVICE_UNREGISTER                                                 DB    -
MOBILE_DEVICE_GET_JOB                                                    DB    -
MOBILE_DEVICE_CANCEL_JOB                                                 DB    -
MOBILE_INSPECTION_URL                                                    DB    -
MOBILE_INSPECTION_VIEW_VEHICLE_ENABLED                                   DB    -
MOBILE_INSPECTION_VIEW_CHECKIN_ENABLED                                   DB    -
MOBILE_DEVICE_GET_FROGS                                                  DB    -
MOBILE_DAMAGE_BASE_URL                                                   DB    -
MOBILE_INSPECTION_LIVE_JOBS                                              DB    -
MOBILE_DEVICE_GET_INSPECTION                                             DB    -
MOBILE_DISPLAY_HANDOVER_AT_CHECKOUT                                      DB    -
MOBILE_DEFAULT_AT_PRE_RENTAL                                             DB    -
MOBILE_HIDE_CREATE_JOB_FORM_IF_ALL_DATA_IS_PRESENT                       DB    -
MOBILE_UPDATE_DAMAGE_ITEM_STATE_URL                                      DB    -
MOBILE_DEVICE_GET_JOB_LIST                                               DB    -
MOBILE_INSPECTION_AND_JOB_LIST                                           DB    -
MOBILE_SYNC_MOBILE_JOB_DATA                                              DB    -
MOBILE_CHECK_CONFLICTING_JOBS                                            DB    -
MOBILE_FIND_JOBS_URL                                                     DB    -
MOBILE_DAMAGE_FOR_VEHICLE_URL                                            DB    -
MOBILE_FIND_EXISTING_JOBS_URL                                            DB    -
MOBILE_ACTIVE_TOKEN_URL                                                  DB    -
MOBILE_CANCEL_TOKEN_URL                                                  DB    -
MOBILE_CREATE_TOKEN_URL                                                  DB    -
MOBILE_REGISTERED_DEVICE_LIST                                            DB    -
MOBILE_FIX_DAMAGE_URL                                                    DB    -
MOBILE_UNFIX_DAMAGE_URL                                                  DB    -
MOBILE_FILE_SERVICE_BASE_URL                                             DB    -
MOBILE_DONT_SHOW_IF_ALL_OK                                               DB    -
MOBILE_CHANGEOVERS_ENABLED                                               DB    -
MOBILE_GET_RA_TYPES                                                      DB    -
)";
// The %s in the inter-company address is replaced by a token when GetInterCompanyHireURL builds
// the address, so it must survive in the default.
// QUORVEL_NETWORK_AUTO_USE_LAST_INSPECTION_IF_LESS_THAN_HOURS_OLD is bound by the booking group as
// well: the accessor and its default of 72 are there, while here the key is only bound. A key may
// thus occur in two groups, though not twice in one. QUORVEL_NETWORK_DRIVER_RISK_COMMENCED_ON
// holds a day number, and its 0 leaves the check active on any later day.
const char* QuorvelNetworkConfigGroupTable = R"(
QUORVEL_NETWORK_DRIVER_RISK_ENABLED                                      DB    true
QUORVEL_NETWORK_INTER_COMPANY_HIRE_WEB_ADDRESS                           DB    '?token=%s&view=createreservation'
QUORVEL_NETWORK_MESSAGE_BOARD_WEB_ADDRESS                                DB    -
QUORVEL_NETWORK_DRIVER_RISK_ASK_ON_CHECKIN                               DB    true
QUORVEL_NETWORK_DRIVER_RISK_ASK_ON_RETURN                                DB    true
QUORVEL_NETWORK_DRIVER_RISK_CHECK_ON_CONFIRM                             DB    true
QUORVEL_NETWORK_DRIVER_RISK_CHECK_ON_CHECK_OUT                           DB    true
QUORVEL_NETWORK_DRIVER_RISK_WSDL                                         DB    -
QUORVEL_NETWORK_USER_SERVICE_WSDL                                        DB    -
QUORVEL_NETWORK_VAADIN_BASE_ADDRESS                                      DB    *
QUORVEL_NETWORK_DRIVER_RISK_COMMENCED_ON                                 DB    0
QUORVEL_NETWORK_DRIVER_RISK_RETROSPECTIVE_TEXT                           DB    -
QUORVEL_NETWORK_DRIVER_RISK_RETROSPECTIVE_ALLOWED                        DB    true
QUORVEL_NETWORK_RISK_POSTCODE_MANDATORY                                  DB    true
QUORVEL_NETWORK_RISK_DOB_MANDATORY                                       DB    true
QUORVEL_NETWORK_AUTO_USE_LAST_INSPECTION_IF_LESS_THAN_HOURS_OLD          DB    -
RISK_BASE_ADDRESS                                                        DB    -
RISK_VISIBILITY_LEVELS                                                   DB    -
RISK_INCIDENT_TYPE                                                       DB    -
RISK_PERFORM_RISK_CHECK                                                  DB    -
RISK_CHECK_REST                                                          DB    -
RISK_REPORT_INCIDENT_ADDRESS                                             DB    -
GOOGLE_MAPS_KEY                                                          DB    -
QVLWEB2_ACCEPT                                                           DB    -
QVLWEB2_REJECT                                                           DB    -
QVLWEB2_BASE_ADDRESS                                                     DB    -
)";
// KTN_STATUS is held in a byte, which is why a stored 300 counts as malformed. KTN_MANAGE is text
// and not a number: its ten characters are flags addressed by position from 1, so the quotes
// matter and a leading 0 would have to be kept.
const char* KTNSettingsConfigGroupTable = R"(
KTN_HTTP_LOCATION                                                        DB    -
KTN_LOCATION_REGISTER                                                    DB    -
KTN_STATUS                                                               DB    0
COMPANY_UUID                                                             DB    -
KTN_LOCATION_UPDATE_ACRISS_CODES                                         DB    -
KTN_LOCATION_UPDATE_LOCATIONS                                            DB    -
KTN_LOCATION_UPDATE_COMPANY_DETAILS                                      DB    -
KTN_ENABLED                                                              DB    false
KTN_REGISTRATION_WELCOME                                                 DB    -
KTN_REGISTRATION_ITEM_WARNING                                            DB    -
KTN_REGISTRATION_FINISH                                                  DB    -
KTN_REGISTRATION_HELP_LOCATION                                           DB    -
KTN_USE_QUICK_REGISTRATION                                               DB    -
KTN_USE_QUICK_REGISTRATION_STATUS                                        DB    -
KTN_LOAD_DLL_EXTERNALLY                                                  DB    -
KTN_ACCEPT_BOOKING_LOCATION                                              DB    -
KTN_USE_SERVERSIDE_QUOTES                                                DB    -
KTN_STATS_TYPE                                                           DB    -
KTN_ONLINE_SERVER_BASE_ADDRESS                                           DB    -
KTN_QUOTE_LOCALLY_WHERE_POSSIBLE                                         DB    -
KTN_MANAGE                                                               DB    '1111111111'
KTN_BASE_ADDRESS                                                         DB    *
)";
const char* KTNTariffConfigGroupTable = R"(
DefaultKTNTariffRate                                                     DB    ''
DefaultKTNWebRate                                                        DB    ''
KTN_BILLABLE_ITEM_RENTAL                                                 DB    -
)";
const char* VISSettingsConfigGroupTable = R"(
VIS_BASE_HTTP_ADDRESS                                                    DB    -
VIS_CLAIM_DOCS_ADDRESS                                                   DB    -
VIS_RISK_QUOTE_ADDRESS                                                   DB    -
VIS_MI_REPORTS_ADDRESS                                                   DB    -
VIS_REGISTERED                                                           DB    false
VIS_REGISTRATION_ADDRESS                                                 DB    -
VIS_ENABLED                                                              DB    -
VIS_PRODUCT_NAME                                                         DB    'Tarnway'
VIS_TYPE                                                                 DB    0
VIS_DEFAULT_HOI                                                          DB    true
VIS_CHECK_ON_CONFIRM                                                     DB    true
VIS_TERMINATE_INSURANCE_ADDRESS                                          DB    -
VIS_START_INSURANCE_ADDRESS                                              DB    -
VIS_GREEN_CARD_ADDRESS                                                   DB    -
VIS_RISK_MANUAL_REFERRAL_ADDRESS                                         DB    -
VIS_EXTEND_INSURANCE_ADDRESS                                             DB    -
VIS_POLICY_NO                                                            DB    -
VIS_UPDATE_COMPANY_DETAILS                                               DB    -
VIS_CLAIM_NO_MASK                                                        DB    -
VIS_OFFLINE_REFERRAL_ADDRESS                                             DB    -
VIS_RISK_MANUAL_REFERRAL_BACK_DATED_CHECKOUT_ADDRESS                     DB    -
VIS_HELP_LINE_NO                                                         DB    ''
VIS_POPULATE_ANSWERS_FROM_PREVIOUS_ANSWERS_DAYS_ALLOWED                  DB    120
VIS_DEFAULT_COI                                                          DB    true
VIS_COI_ENABLED                                                          DB    false
)";
// The three file names belong to the installation and lie in the program's ini, while the flags
// and addresses of the same group are on the server.
const char* PersonalInjuryClaimConfigGroupTable = R"(
PERSONAL_INJURY_CLAIM_ENABLED                                            DB    -
PERSONAL_INJURY_CLAIM_REGISTERED                                         DB    false
PERSONAL_INJURY_CLAIM_URL_REGISTER                                       DB    -
PERSONAL_INJURY_CLAIM_URL_REPORT                                         DB    *
PERSONAL_INJURY_CLAIM_URL_DOC_SELLING_NOTES                              DB    *
PERSONAL_INJURY_CLAIM_URL_DOC_CONCEPT                                    DB    -
PERSONAL_INJURY_CLAIM_URL_DOC_TERMS_AND_CONDITIONS                       DB    -
PERSONAL_INJURY_CLAIM_URL_DOC_FAQ                                        DB    *
PERSONAL_INJURY_CLAIM_CLIENT_CERTIFICATE_FILE                            INI   ''
PERSONAL_INJURY_CLAIM_CLIENT_KEY_FILE                                    INI   ''
PERSONAL_INJURY_CLAIM_CA_FILE                                            INI   ''
)";
// The two dates are kept as day/month/year text, hence the quotes; their getters turn the text
// into a date. 0.0001 is the smallest power of ten that TableText still writes without an
// exponent, so a smaller default would have to be listed in the form 1e-05. RIVAL_ENABLED and some
// other flags have a second source: as long as nothing is stored, the getter asks the Setup row,
// and false here is only what DefaultValue() reports.
const char* RivalConfigGroupTable = R"(
RIVAL_ENABLED                                                            DB    false
RIVAL_DEFAULT_ON_HOI                                                     DB    false
RIVAL_DEFAULT_ON_COI                                                     DB    false
RIVAL_INVISIBLE                                                          DB    false
RIVAL_SITE_EMAIL_NAME                                                    DB    ''
RIVAL_SITE_EMAIL_ADDRESS                                                 DB    ''
RIVAL_REVENUE_EMAIL_ADDRESS                                              DB    ''
RIVAL_REVENUE_EMAIL_NAME                                                 DB    ''
RIVAL_MID_EMAIL_NAME                                                     DB    ''
RIVAL_MID_EMAIL_ADDRESS                                                  DB    ''
RIVAL_NEXT_MID                                                           DB    '01/01/2099'
RIVAL_NEXT_END_OF_MONTH_TO_RUN                                           DB    '01/01/2099'
RIVAL_HCI_PREMIUM                                                        DB    0.0001
RIVAL_COI_PREMIUM                                                        DB    0.001
RIVAL_INSURANCE_TAX                                                      DB    0.0001
RIVAL_PERCENTAGE_OF_RENTAL                                               DB    -
RIVAL_MINIMUM_MONTHLY_CHARGE                                             DB    150
RIVAL_CALC_USING_ALL_ITEMS                                               DB    false
RIVAL_CALC_METHOD                                                        DB    0
RIVAL_TIMER_FIRES_EVERY_SECS                                             DB    -
RIVAL_SEPARATE_REPORT_FOR_EACH_SITE                                      DB    false
RIVAL_SWITCH_OFF_PER_BOOKING_HIDDEN                                      DB    false
RIVAL_END_OF_MONTH_REPORT_TO_RUN                                         DB    -
)";
// The two * rows, for private and company clients, take their default from the older key ending in
// FOR_NEW_CLIENTS, so they change with it until they are written themselves.
// CLIENT_PHOTO_MANDATORY is the key that TClientDetailsWithAFault binds a second time in lower
// case.
const char* ClientDetailsSettingsConfigGroupTable = R"(
CLIENT_USE_PREVIOUS_AS_SOURCE_AFTER_ONE_HIRE                             DB    false
DEFAULT_LICENCING_AUTHORITY                                              DB    'DVLA'
CLIENT_SECOND_IDENTIFICATION_REQUIRED                                    DB    true
CLIENT_DETAILS_EMAIL_ADDRESS_MANDATORY                                   DB    false
CLIENT_DETAILS_EMPLOYER_NAME_MANDATORY                                   DB    false
CLIENT_DETAILS_EMPLOYER_ADDRESS_MANDATORY                                DB    false
CLIENT_DETAILS_EMPLOYER_TELEPHONE_MANDATORY                              DB    false
CLIENT_DETAILS_OCCUPATION_MANDATORY                                      DB    true
CLIENT_DETAILS_LICENCE_ISSUE_NO_MANDATORY                                DB    false
CLIENT_DETAIL_SOURCE_OF_CLIENT_MANDATORY                                 DB    true
CLIENT_DETAILS_ORDER_REF_DEFAULTS_TO_MANDATORY_FOR_NEW_CLIENTS           DB    false
CLIENT_DETAILS_MOBILE_PHONE_NO_MANDATORY                                 DB    false
CLIENT_DETAILS_TRACK_CHANGES                                             DB    false
CLIENT_PHOTO_MANDATORY                                                   DB    false
ADD_DRIVER_PHOTO_MANDATORY                                               DB    false
CLIENT_CHECK_FOR_BAD_RISK_ON_CHECKOUT                                    DB    true
CLIENT_ATTACHMENTS_ENABLED                                               DB    false
CLIENT_ATTACHMENTS_ENFORCE_MAIN_DRIVER_PAPER_LICENCE                     DB    -
CLIENT_ATTACHMENTS_ENFORCE_MAIN_DRIVER_PHOTO_CARD                        DB    -
CLIENT_ATTACHMENTS_ENFORCE_MAIN_DRIVER_SECOND_ID                         DB    -
CLIENT_ATTACHMENTS_ENFORCE_ADD_DRIVER_PAPER_LICENCE                      DB    -
CLIENT_ATTACHMENTS_ENFORCE_ADD_DRIVER_PHOTO_CARD                         DB    -
CLIENT_ATTACHMENTS_ENFORCE_ADD_DRIVER_SECOND_ID                          DB    -
CLIENT_ATTACHMENTS_DELETE_ORIGINAL_FILE                                  DB    false
CLIENT_DEFAULT_BILLING_SCHEDULE_FOR_PRIVATE                              DB    false
CLIENT_DEFAULT_BILLING_SCHEDULE_FOR_COMPANY                              DB    false
CLIENT_DEFAULT_BILLING_SCHEDULE_FOR_ACCOUNT                              DB    false
CLIENT_DETAILS_ORDER_REF_DEFAULTS_TO_MANDATORY_FOR_NEW_PRIVATE_CLIENTS   DB    *
CLIENT_DETAILS_ORDER_REF_DEFAULTS_TO_MANDATORY_FOR_NEW_COMPANY_CLIENTS   DB    *
CLIENT_DETAILS_NATIONAL_INSURANCE_NO_VISIBLE                             DB    false
CLIENT_DETAILS_HOME_PHONE_NO_MANDATORY                                   DB    true
CLIENT_DETAILS_USE_NEW_GRABBER                                           DB    false
CLIENT_DETAILS_NEW_GRABBER_WEBCAM                                        DB    ''
CLIENT_DETAILS_NEW_GRABBER_FORMAT                                        DB    ''
CLIENT_DETAILS_LICENCE_CHECK_LASTS_FOR_WEEKS                             DB    28
CLIENT_DETAILS_LICENCE_CHECK_ENFORCE                                     DB    false
CLIENT_AUTO_CREATE_ACCOUNT                                               DB    false
CLIENT_ACCOUNT_REF_PREFIX                                                DB    'Z'
CLIENT_ACCOUNT_REF_ENABLED                                               DB    false
)";
// BATCH_EMAIL_GLOBAL_FROM_SITE_ADDRESS is computed: until it is stored it gives the
// DefaultFromEmailAddress of the program's ini, so its default comes from another repository than
// its own.
const char* InvoiceConfigGroupTable = R"(
ALLOW_DELETE_FINAL_INVOICE_IF_DAYSHEETED                                 DB    false
ALLOW_DELETE_FINAL_INVOICE_IF_PRINTED                                    DB    false
MANUAL_PURCHASE_INVOICE_NUMBERS                                          DB    false
ALLOW_RECHARGE_TOTAL_NET_ON_PURCHASE_INVOICES                            DB    false
PURCHASE_INVOICE_ALLOW_RECHARGE_CATEGORISATION                           DB    false
CONSOLIDATED_INVOICE_ALL_TYPES_CAN_BE_CONSOLIDATED                       DB    false
CONSOLIDATED_INVOICE_CONSOLIDATE_BY_CLIENT_NOT_SITE                      DB    false
GENERATE_ZERO_GROSS_INVOICE                                              DB    -
CONSOLIDATED_INVOICE_PREVIEW_AFTER_GENERATED                             DB    true
CONSOLIDATED_INVOICE_PRODUCE_EXPORT_AFTER_GENERATED                      DB    -
INVOICE_DEFAULT_SEARCH_TO_LOGGED_IN_SITE                                 DB    false
INTERIM_BILLING_USE_MODIFIED_DESCRIPTION_FOR_THESE_ITEMS                 DB    -
INVOICE_DISPLAY_OUTSTANDING_BALANCE                                      DB    false
BATCH_EMAIL_CC_ACCOUNT_EMAIL_ADDRESS                                     DB    true
BATCH_EMAIL_CC_FROM_ADDRESS                                              DB    true
BATCH_EMAIL_FALLBACK_TO_CLIENT_EMAIL_ADDRESS                             DB    true
BATCH_EMAIL_SEND_FROM_SITE_ADDRESS                                       DB    true
BATCH_EMAIL_GLOBAL_FROM_SITE_ADDRESS                                     DB    *
BATCH_EMAIL_GLOBAL_FROM_SITE_NAME                                        DB    ''
INVOICE_ALLOW_NEGATIVE_AMOUNTS                                           DB    false
)";
const char* InterimBillingConfigGroupTable = R"(
ALLOW_AMEND_SUM_OF_BILLS_FINAL_INVOICE                                   DB    false
INTERIM_BILL_POPULATE_REGISTRATION_NO                                    DB    0
)";
const char* PaymentSettingsConfigGroupTable = R"(
CREDIT_CARD_DETAILS_MANDATORY                                            DB    true
ALLOW_MORE_THAN_ONE_BANKED_DEPOSIT                                       DB    false
DISABLE_PAYMENTS_FOR_ACCOUNT_CUSTOMERS                                   DB    false
CREDIT_CARD_NOTE_MANDATORY_SETTING_NAME                                  DB    false
PAYMENT_MAESTRO_CARD_START_DATE_MANDATORY                                DB    false
PAYMENT_ALLOW_PART_REFUND_OF_DEPOSIT                                     DB    false
PAYMENT_ENSURE_PAYMENT_IS_TAKEN_BEFORE_CHECKOUT                          DB    false
PAYMENT_SPLIT_INSURANCE_PAYMENTS                                         DB    false
PAYMENT_INSURANCE_ITEM_CATEGORY_ID                                       DB    ''
PAYMENT_REFUND_SELECTED_PAYMENT_ONLY                                     DB    -
PAYMENT_REFUND_UPTO_TOTAL_OF_SELECTED_PAYMENT_METHOD                     DB    -
PAYMENT_REFUND_BY_USED_METHOD_OF_PAYMENT_ONLY                            DB    -
PAYMENT_NEW_PAYMENT                                                      DB    -
PAYMENT_ALLOW_HELD_DEPOSIT                                               DB    true
PAYMENT_WRITE_OFF_METHOD_ENABLED                                         DB    false
PAYMENT_STORE_MINIMAL_CARD_DETAILS                                       DB    -
OCD                                                                      DB    true
PAYMENT_USE_WEX_PAYMENTS                                                 DB    false
)";
// Only the first key has an accessor; for the others the table fixes the name and the repository
// and requires that FindSetting finds nothing.
const char* DaySheetConfigGroupTable = R"(
DAY_SHEET_AUTO_CREATE                                                    DB    false
SEPARATE_ACCOUNTS_DAY_SHEET                                              DB    -
SEPARATE_PAYMENTS_DAY_SHEET                                              DB    -
GENERATE_ACCOUNTS_DAY_SHEET_AT_HEAD_OFFICE_ONLY                          DB    -
ONLY_ONE_DAY_SHEET_PER_DAY                                               DB    -
USE_CUSTOM_DAY_SHEET_IDENTIFIER                                          DB    -
CUSTOM_DAY_SHEET_IDENTIFIER_FORMAT                                       DB    -
FIXED_LENGTH_DAY_SHEET_TOTAL                                             DB    -
FIXED_LENGTH_DAY_SHEET_TOTAL_COUNT                                       DB    -
DAY_SHEET_TOTAL_DECIMAL_POINT                                            DB    -
DAY_SHEET_TOTAL_POSITIVE_SIGN                                            DB    -
DAY_SHEET_TOTAL_NEGATIVE_SIGN                                            DB    -
ACCOUNTS_DAY_SHEET_NO_IDENTIFIER                                         DB    -
RETAIL_DAY_SHEET_NO_IDENTIFIER                                           DB    -
PAYMENTS_DAY_SHEET_NO_IDENTIFIER                                         DB    -
DATE_FORMAT                                                              DB    -
DAY_SHEET_AUTO_CREATE_END_OF_MONTH_DAYSHEET                              DB    -
)";
// The export folder is computed because it depends on the installation: when hosted it lies below
// the company data folder. DAYHSEET is how the group spells that key, and the table has to match
// it letter for letter.
const char* SunAccountsConfigGroupTable = R"(
SUN_ACCOUNTS_ENABLED                                                     DB    false
SUN_ACCOUNTS_EMAIL_ADDRESS                                               DB    *
SUN_ACCOUNTS_ALLOW_CREATE_FROM_DAYHSEET                                  DB    -
SUN_ACCOUNTS_MARK_AS_POSTED                                              DB    true
SUN_ACCOUNTS_EXPORT_FOLDER                                               DB    *
)";
const char* ReportConfigGroupTable = R"(
REPORT_INTERNAL_QUOTE                                                    DB    ''
REPORT_INTERNAL_ADDITIONAL_DRIVER                                        DB    ''
REPORT_INTERNAL_CHANGEOVERS                                              DB    ''
REPORT_INTERNAL_GREENCARD                                                DB    ''
REPORT_INTERNAL_BOOKINGPAYMENTS                                          DB    ''
REPORT_INTERNAL_DAYSHEET_PAYMENTS                                        DB    ''
REPORT_INTERNAL_DAYSHEET_CASH                                            DB    -
REPORT_INTERNAL_DAYSHEET_ACCOUNT                                         DB    -
REPORT_INTERNAL_DAYSHEET_PARTBILL_SUNDRY                                 DB    ''
REPORT_INTERNAL_HELD_DEPOSITS                                            DB    ''
REPORT_INTERNAL_INVOICE_QUOTE                                            DB    'invoice\proforma.fr3'
REPORT_INTERNAL_INVOICE_ORIGINAL                                         DB    'invoice\original.fr3'
REPORT_INTERNAL_INVOICE_COPY                                             DB    'invoice\copy.fr3'
REPORT_INTERNAL_CONSOLIDATED_INVOICE_ORIGINAL                            DB    'consolidatedinvoice\original.fr3'
REPORT_INTERNAL_CONSOLIDATED_INVOICE_COPY                                DB    'consolidatedinvoice\copy.fr3'
REPORT_INTERNAL_PAYMENT_RECEIPT                                          DB    ''
REPORT_INTERNAL_CHECK_SHEET                                              DB    ''
REPORT_ALLOW_EDIT                                                        DB    false
CACHE_REPORTS                                                            DB    false
REPORT_INTERNAL_DAILYDIARY                                               DB    'DailyDiary.rav'
REPORT_INTERNAL_VOR_DAILY_DIARY                                          DB    *
REPORT_INTERNAL_DELIVERY_COLLECTION_REPORT                               DB    'Booking\deliverycollection.fr3'
REPORT_INTERNAL_VEHICLE_JOB                                              DB    ''
REPORT_INTERNAL_CONSOLIDATED_INVOICE_ORIGINAL_EMAIL                      DB    'consolidatedinvoice\original.fr3'
REPORT_INTERNAL_CONSOLIDATED_INVOICE_COPY_EMAIL                          DB    'consolidatedinvoice\copy.fr3'
REPORT_INTERNAL_INVOICE_ORIGINAL_EMAIL                                   DB    'invoice\original.fr3'
REPORT_INTERNAL_INVOICE_COPY_EMAIL                                       DB    'invoice\copy.fr3'
REPORT_INTERNAL_NOTE                                                     DB    'booking\note.fr3'
)";
// Most of the mail settings are the installation's and lie in the program's ini; Password and
// EMAIL_SERVER_ADDRESS are the exceptions on the server. The one accessor,
// DefaultFromEmailAddress, is also what the invoice group falls back on.
const char* EmailConfigGroupTable = R"(
Host                                                                     INI   -
Port                                                                     INI   -
SMTPRequiresLogon                                                        INI   -
UserID                                                                   INI   -
Password                                                                 DB    -
WebBookingsFromName                                                      INI   -
WebBookingsFromEmailAddress                                              INI   -
DefaultFromName                                                          INI   -
DefaultFromEmailAddress                                                  INI   ''
SendEmailViaSwitchboard                                                  INI   -
BCCRentalCompany                                                         INI   -
EMAIL_SERVER_ADDRESS                                                     DB    -
)";
const char* QuorvelReportServerClientConfigGroupTable = R"(
ReportServerHost                                                         INI   -
ReportServerPort                                                         INI   -
)";
// The opening and closing times are stored as hour:minute text, one key for each end of each day,
// and GetOperatingHours and SetOperatingHours handle the fourteen keys together. The table begins
// with Sunday, but in TWeeklyOperatingHours day 1 is Monday and day 7 is Sunday. The order of rows
// has no meaning, since the keys are sorted before they are compared.
const char* WebBookingsConfigGroupTable = R"(
OperatingHoursSundayOpeningTime                                          DB    '00:00'
OperatingHoursSundayClosingTime                                          DB    '23:59'
OperatingHoursMondayOpeningTime                                          DB    '00:00'
OperatingHoursMondayClosingTime                                          DB    '23:59'
OperatingHoursTuesdayOpeningTime                                         DB    '00:00'
OperatingHoursTuesdayClosingTime                                         DB    '23:59'
OperatingHoursWednesdayOpeningTime                                       DB    '00:00'
OperatingHoursWednesdayClosingTime                                       DB    '23:59'
OperatingHoursThursdayOpeningTime                                        DB    '00:00'
OperatingHoursThursdayClosingTime                                        DB    '23:59'
OperatingHoursFridayOpeningTime                                          DB    '00:00'
OperatingHoursFridayClosingTime                                          DB    '23:59'
OperatingHoursSaturdayOpeningTime                                        DB    '00:00'
OperatingHoursSaturdayClosingTime                                        DB    '23:59'
AcceptedCreditCardTypesCommaText                                         DB    ''
AllowedSiteIDsCommaText                                                  DB    ''
WEB_BOOKINGS_VALIDATE_CREDIT_CARD                                        DB    false
WebBookingsNewBookingEmailTemplateID                                     DB    ''
WebBookingsNewBookingEmailSubjectTemplateID                              DB    ''
WebBookingsAcceptBookingEmailTemplateID                                  DB    ''
WebBookingsAcceptBookingEmailSubjectTemplateID                           DB    ''
WebBookingsRejectBookingEmailTemplateID                                  DB    ''
WebBookingsRejectBookingEmailSubjectTemplateID                           DB    ''
WEB_BOOKINGS_ONE_WAY_HIRES                                               DB    false
WEB_BOOKINGS_ALLOW_PROMOTION_CODE                                        DB    false
WEB_BOOKING_PAYMENT_GATEWAY_SETTINGS                                     DB    -
WEB_BOOKING_PAYMENT_GATEWAY_VIEW_PASSWORD                                DB    -
WEB_BOOKING_PAYMENT_GATEWAY                                              DB    -
WEB_BOOKING_PAYMENT_GATEWAY_TARGET                                       DB    -
WEB_BOOKING_PAYMENT_GATEWAY_COLLECT_RENTAL                               DB    -
WEB_BOOKING_PAYMENT_GATEWAY_COLLECT_DEPOSIT                              DB    -
WEB_BOOKINGS_ANALYTICS_ID                                                DB    -
WEB_BOOKINGS_ANALYTICS_DOMAIN                                            DB    -
WEB_BOOKINGS_PRIMARY_COLOUR                                              DB    -
WEB_BOOKINGS_SECONDARY_COLOUR                                            DB    -
)";
// GetGeneralBrokerSystem keeps its first answer for the rest of the run, so a test that needs it
// true has to store the row before the first read.
const char* GeneralSettingsConfigGroupTable = R"(
GENERAL_COURTESY_SYSTEM                                                  DB    false
GENERAL_TARIFF_SYSTEM                                                    DB    0
LOG_HTTP_TRAFFIC                                                         DB    false
GENERAL_BROKER_SYSTEM                                                    DB    false
GENERAL_BROKER_SCHEME_ID                                                 DB    'KTNB2B'
BROKER_CLIENT_ID                                                         DB    ''
GENERAL_NOTE_RECORD_USER_DETAILS                                         DB    false
GENERAL_NOTE_ALLOW_EDIT                                                  DB    false
GENERAL_ID_PREFIX                                                        DB    ''
GENERAL_WEBSITE_ADDRESS                                                  DB    ''
GENERAL_UPDATES_ADDRESS                                                  DB    ''
GENERAL_CSV_EXPORT_ENCODING                                              DB    'UTF-8'
)";
const char* QuorvelSitesConfigGroupTable = R"(
SITES_INCLUDE_MANAGED_SITES_IN_CRES_UNALLOC_COUNT                        DB    false
SITES_INCLUDE_ONLY_VIRTUAL_MANAGED_SITES_IN_CRES_UNALLOC_COUNT           DB    false
SITES_ALLOW_MANAGED_SITES_BOOKINGS_TO_BE_CHECKED_OUT                     DB    false
SITES_ALLOW_VIRTUAL_MANAGED_SITES_BOOKINGS_TO_BE_CHECKED_OUT             DB    false
)";
// ALLOC_CHART_TYPE yields to ALLOCATION_CHART_SERVICE_MODE: a mode from 1 to 3 gives the type one
// lower, and with mode 0 the stored type counts. The defaults agree with this, as mode 2 gives
// type 1. The test company is seeded with mode 1 all the same, so its first read gives 0.
const char* AllocationChartSettingsConfigGroupTable = R"(
ALLOCATION_CHART_SERVICE_MODE                                            DB    2
ALLOC_CHART_TYPE                                                         DB    1
ALLOCATION_CHART_MODEL_NAME_TYPE                                         DB    0
ALLOCATION_CHART_USE_MANAGE_SITES                                        DB    false
ALLOCATION_CHART_SUPPORT_EMAIL_ADDRESS                                   DB    *
ALLOCATION_CHART_ALLOW_BEST_FIT                                          INI   false
)";
// The parentheses in the first key are allowed here because the raw string ends only at a closing
// parenthesis followed by a quote. A space inside a key would not be, as the rows are cut at
// spaces.
const char* SharedConfigGroupTable = R"(
BookListDailyDiaryFiresEvery(secs)                                       DB    -
GeneralBookingEmailTemplateID                                            DB    ''
GeneralBookingEmailSubjectTemplateID                                     DB    ''
ALLOC_CHART_WEEKS_IN_PAST                                                DB    6
ALLOC_CHART_WEEKS_IN_FUTURE                                              DB    39
OLD_USERS_REMOVED                                                        DB    -
)";
const char* MeasurementConfigGroupTable = R"(
MEASUREMENT_MILEAGE_UNIT                                                 DB    0
MEASUREMENT_MILEAGE_ALLOW_CONVERSION                                     DB    true
)";
const char* TariffConfigGroupTable = R"(
DefaultWebRate                                                           DB    'STD'
DefaultTariffRate                                                        DB    'STD'
)";
const char* VehicleSalesConfigGroupTable = R"(
VEHICLE_SALES_IMAGE_WIDTH                                                DB    640
VEHICLE_SALES_IMAGE_HEIGHT                                               DB    480
VEHICLE_SALES_THUMBNAIL_IMAGE_WIDTH                                      DB    640
VEHICLE_SALES_THUMBNAIL_IMAGE_HEIGHT                                     DB    480
)";
// The columns here are one space apart instead of aligned; ParseTable skips empty parts between
// spaces, so the width makes no difference.
const char* KbmmwServerClientConfigGroupTable = R"(
SrvInitialConnectionString INI -
SrvFallbackConnectionString1 INI -
SrvFallbackConnectionString2 INI -
MaxConnectRetries INI -
MaxConnectRetriesAlt INI -
)";
const char* KTNInvoicingConfigGroupTable = R"(
KTN_INVOICING_ENABLED DB -
KTN_INVOICING_DBHOST DB -
KTN_INVOICING_DBPORT DB -
KTN_INVOICING_DBNAME DB -
KTN_INVOICING_DBUSERNAME DB -
KTN_INVOICING_DBPASSWORD DB -
KTN_INVOICING_DESCITEMID DB -
KTN_INVOICING_SOURCEID DB -
)";
const char* VehicleLookupConfigGroupTable = R"(
VEHICLE_LOOKUP_BASE_ADDRESS DB -
VEHICLE_LOOKUP_REGISTER_ADDRESS DB -
VEHICLE_LOOKUP_REGISTERED DB -
VEHICLE_LOOKUP_SUBSCRIBED DB -
VEHICLE_LOOKUP_TERMS_ADDRESS DB -
VEHICLE_LOOKUP_BATCH_LOOKUP DB -
)";
const char* ZDTConfigGroupTable = R"(
ZDT_AFS_ENABLED DB false
)";
// The empty default means that nothing is overridden. GetCurrencyString is still not empty then,
// since it falls back on the locale's symbol.
const char* CurrencyConfigGroupTable = R"(
OverrideCurrencyString INI ''
)";
const char* FleetOnDemandEDIConfigGroupTable = R"(
FOD_EDI_DAMAGE_ITEMS DB ''
FOD_EDI_FINE_ITEMS DB ''
FOD_EDI_CLIENT_NOS DB ''
FOD_EDI_EMAIL_ADDRESS DB ''
FOD_EDI_ENABLED DB false
)";

// One line of a table as text. Repository keeps the short name until RepositoryName translates it,
// and Default keeps its quotes because TableText produces them too.
struct TRow
{
    QString Key;
    QString Repository;
    QString Default;
};

// Cuts a table into rows at the spaces. The line BOOKING_TRANSFER_STATUS, DB, 'CHECKED IN' gives
// the key, then DB, then the rest with its quotes. A line with too few columns is not refused: the
// parts it lacks come out empty and show up as a failed comparison later.
QList<TRow> ParseTable(const char* ATable)
{
    QList<TRow> rows;
    // The raw strings begin with a line break, right after the opening parenthesis; skipping empty
    // parts keeps that from becoming a row without a key.
    for (const QString& line : QString::fromUtf8(ATable).split(u'\n', Qt::SkipEmptyParts)) {
        const QString key = line.section(u' ', 0, 0, QString::SectionSkipEmpty);
        const QString repository = line.section(u' ', 1, 1, QString::SectionSkipEmpty);
        // Runs from the third part to the end, because a text default may hold spaces of its own:
        // taking just one part would leave 'CHECKED and lose IN'.
        const QString def = line.section(u' ', 2, -1, QString::SectionSkipEmpty).trimmed();
        rows.append({key, repository, def});
    }
    return rows;
}

// Anything other than INI or USER counts as the server's database, so a mistyped short name is not
// reported here but as a wrong repository when the group is compared.
QString RepositoryName(const QString& AShort)
{
    if (AShort == QLatin1String("INI"))
        return QuorvelIniSettings();
    if (AShort == QLatin1String("USER"))
        return QuorvelUserIniSettings();
    return QuorvelDBSettings();
}

// A setting's value as the tables write it.
QString TableText(const QVariant& AValue)
{
    // The type of the value decides the form, so the test also notices a changed type: a text 60
    // gives '60' and the number gives 60. An integer and a byte look alike, however, and 0 in a
    // table may stand for either.
    switch (AValue.metaType().id()) {
    case QMetaType::Bool: return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // Fifteen significant digits give back the decimal that was typed, so 0.0001 prints as 0.0001
    // and not with the binary error behind it; a whole number such as 150 prints without a decimal
    // point.
    case QMetaType::Double: return QString::number(AValue.toDouble(), 'g', 15);
    case QMetaType::UChar: return QString::number(AValue.value<quint8>());
    case QMetaType::QString: return u'\'' + AValue.toString() + u'\'';
    default: return AValue.toString();
    }
}

// An in-process server on a fresh SQLite file; the program's ini in a company folder of
// its own (hosted) and the user's ini in a second folder.
class ConfigGroupsTest : public ::testing::Test
{
protected:
    // Builds the surroundings from nothing in an order that matters. Singletons of an earlier test
    // go first. The folders and the program's ini must exist before anything looks for settings,
    // since that ini tells where the user's ini lies. The command line then points to the company
    // folder, the in-process server opens its database file, and the class of the manager is
    // registered last.
    void SetUp() override
    {
        FreeSingletonManager();
        RegisterQuorvelClientErrorControllerUnit();
        QDir(m_dir.path()).mkdir(QStringLiteral("company"));
        QDir(m_dir.path()).mkdir(QStringLiteral("user"));
        // Without this entry the user's ini would be looked for in its ordinary place, outside the
        // temporary folder. With it, USER keys end up in user/quorvel.ini and INI keys in
        // company/quorvel.ini, so a key written to the wrong store is noticed.
        TIniFile(MachineIni())
            .WriteString(QStringLiteral("General"), QStringLiteral("OverrideUserIniFilePath"),
                         m_dir.filePath(QStringLiteral("user")));
        // Hosted mode makes the program take its ini from the company folder named here, which has
        // to be the folder that MachineIni() writes to.
        TCommandLine::SetArguments(
            {QStringLiteral("quorvel"), QStringLiteral("ishosted:1"),
             QStringLiteral("CompanyDataDirectory:") + m_dir.filePath(QStringLiteral("company"))});
        m_app = std::make_unique<TInProcessAppClient>(TestSqliteUrl(m_dir.filePath(QStringLiteral("server.db"))));
        RegisterQuorvelAppClientConfigManagerClass();
    }

    // Takes things down before what they rest on: the manager and the helper that reads server
    // settings go while the in-process server still exists, and the server goes before the
    // remaining singletons. The command line is put back so that the next test does not start out
    // hosted.
    void TearDown() override
    {
        FreeQuorvelConfigManager();
        TQuorvelConfigManager::UnregisterConfigManagerClass();
        TQuorvelDBConfigRepositoryServiceHelper::ReleaseInstance();
        TCommandLine::Reset();
        m_app.reset();
        FreeSingletonManager();
    }

    QString MachineIni() const { return m_dir.filePath(QStringLiteral("company/quorvel.ini")); }
    QString UserIni() const { return m_dir.filePath(QStringLiteral("user/quorvel.ini")); }
    static TQuorvelAppClientConfigManager* Manager() { return QuorvelAppClientConfigManager(); }

    QString ServerRow(const QString& AKey)
    {
        return TQuorvelDBConfigRepositoryServiceHelper::GetInstance()
            ->ReadSetting(AKey, QStringLiteral("<none>"))
            .toString();
    }
    // Writes past the group and its typed accessors, which lets a test plant text that no setter
    // would produce, such as "ten" for an integer, and change a value behind the getter's back.
    void StoreOnServer(const QString& AKey, const QString& AText)
    {
        TQuorvelDBConfigRepositoryServiceHelper::GetInstance()->WriteSetting(AKey, AText);
    }
    // The text a key's store holds for it, "<none>" when it holds nothing.
    QString StoredText(TConfigGroup* AGroup, const QString& AKey)
    {
        // The group itself is asked where the key belongs, so a test need not know. In the ini
        // files the group's section name is needed as well; on the server the key alone finds the
        // row.
        const QString repository = AGroup->GetSettingRepositoryName(AKey);
        if (repository == QuorvelDBSettings())
            return ServerRow(AKey);
        TIniFile ini(repository == QuorvelIniSettings() ? MachineIni() : UserIni());
        return ini.ReadString(AGroup->GetSectionName(), AKey, QStringLiteral("<none>"));
    }

    // Pairs a live group with the table that describes it. Neither pointer is owned here.
    struct TGroupTable
    {
        TConfigGroup* Group;
        const char* Table;
    };
    // The list is kept by hand, and the tests that walk it see just these groups: a new group is
    // checked once it has a table and a line here. Asking the manager inside the function, rather
    // than in a static list, matters because TearDown frees the manager and the pointers with it.
    static QList<TGroupTable> Groups()
    {
        TQuorvelAppClientConfigManager* m = Manager();
        return {
            {m->BookingConfigGroup(), BookingConfigGroupTable},
            {m->GeneralCommonClientConfigGroup(), GeneralCommonClientConfigGroupTable},
            {m->KbmmwServerClientConfigGroup(), KbmmwServerClientConfigGroupTable},
            {m->PostingConfigGroup(), PostingConfigGroupTable},
            {m->WebCamConfigGroup(), WebCamConfigGroupTable},
            {m->VehicleAllocationChartConfigGroup(), VehicleAllocationChartConfigGroupTable},
            {m->SchedulesConfigGroup(), SchedulesConfigGroupTable},
            {m->LogonSettingsConfigGroup(), LogonSettingsConfigGroupTable},
            {m->CustomUISettingsConfigGroup(), CustomUISettingsConfigGroupTable},
            {m->InsuranceSettingsConfigGroup(), InsuranceSettingsConfigGroupTable},
            {m->QuorvelHelpConfigGroup(), QuorvelHelpConfigGroupTable},
            {m->EmailClientConfigGroup(), EmailClientConfigGroupTable},
            {m->KTNInvoicingConfigGroup(), KTNInvoicingConfigGroupTable},
            {m->DashboardConfigGroup(), DashboardConfigGroupTable},
            {m->GeneralClientConfigGroup(), GeneralClientConfigGroupTable},
            {m->WEXConfigGroup(), WEXConfigGroupTable},
            {m->RackspaceConfigGroup(), RackspaceConfigGroupTable},
            {m->RetentionPolicyConfigGroup(), RetentionPolicyConfigGroupTable},
            {m->RAConfigGroup(), RAConfigGroupTable},
            {m->MobileConfigGroup(), MobileConfigGroupTable},
            {m->QuorvelNetworkConfigGroup(), QuorvelNetworkConfigGroupTable},
            {m->KTNSettingsConfigGroup(), KTNSettingsConfigGroupTable},
            {m->KTNTariffConfigGroup(), KTNTariffConfigGroupTable},
            {m->VehicleLookupConfigGroup(), VehicleLookupConfigGroupTable},
            {m->ZDTConfigGroup(), ZDTConfigGroupTable},
            {m->VISSettingsConfigGroup(), VISSettingsConfigGroupTable},
            {m->PersonalInjuryClaimConfigGroup(), PersonalInjuryClaimConfigGroupTable},
            {m->RivalConfigGroup(), RivalConfigGroupTable},
            {m->ClientDetailsSettingsConfigGroup(), ClientDetailsSettingsConfigGroupTable},
            {m->InvoiceConfigGroup(), InvoiceConfigGroupTable},
            {m->InterimBillingConfigGroup(), InterimBillingConfigGroupTable},
            {m->PaymentSettingsConfigGroup(), PaymentSettingsConfigGroupTable},
            {m->DaySheetConfigGroup(), DaySheetConfigGroupTable},
            {m->SunAccountsConfigGroup(), SunAccountsConfigGroupTable},
            {m->ReportConfigGroup(), ReportConfigGroupTable},
            {m->EmailConfigGroup(), EmailConfigGroupTable},
            {m->QuorvelReportServerClientConfigGroup(), QuorvelReportServerClientConfigGroupTable},
            {m->CurrencyConfigGroup(), CurrencyConfigGroupTable},
            {m->WebBookingsConfigGroup(), WebBookingsConfigGroupTable},
            {m->GeneralSettingsConfigGroup(), GeneralSettingsConfigGroupTable},
            {m->QuorvelSitesConfigGroup(), QuorvelSitesConfigGroupTable},
            {m->AllocationChartSettingsConfigGroup(), AllocationChartSettingsConfigGroupTable},
            {m->SharedConfigGroup(), SharedConfigGroupTable},
            {m->MeasurementConfigGroup(), MeasurementConfigGroupTable},
            {m->TariffConfigGroup(), TariffConfigGroupTable},
            {m->VehicleSalesConfigGroup(), VehicleSalesConfigGroupTable},
            {m->FleetOnDemandEDIConfigGroup(), FleetOnDemandEDIConfigGroupTable},
        };
    }

    // Declared before the server object so that it is destroyed after it; the server's database
    // file lies in this folder.
    QTemporaryDir m_dir;
    std::unique_ptr<TInProcessAppClient> m_app;
};

// Compares in both directions. The set of bound keys must equal the set of listed ones, so a key
// that was added to a group without a row fails as much as a row without a key. After that the
// repository, the accessor and the default are checked row by row.
TEST_F(ConfigGroupsTest, EachGroupBindsItsKeysToTheirRepositoriesWithTheirDefaults)
{
    for (const TGroupTable& entry : Groups()) {
        const QString group = QString::fromLatin1(entry.Group->metaObject()->className());
        const QList<TRow> rows = ParseTable(entry.Table);
        QStringList listed;
        for (const TRow& row : rows)
            listed.append(row.Key);
        QStringList bound = entry.Group->RegisteredKeys();
        // Sorting takes the order of declaration out of the comparison. Joined into one text, a
        // missing, an extra or a doubled key still makes the two sides differ, and the failure
        // shows both lists whole.
        listed.sort();
        bound.sort();
        EXPECT_EQ(bound.join(u' ').toStdString(), listed.join(u' ').toStdString()) << group.toStdString();
        for (const TRow& row : rows) {
            const std::string where = (group + u' ' + row.Key).toStdString();
            EXPECT_EQ(entry.Group->GetSettingRepositoryName(row.Key).toStdString(),
                      RepositoryName(row.Repository).toStdString())
                << where;
            TConfigSettingBase* setting = entry.Group->FindSetting(row.Key);
            if (row.Default == QLatin1String("-")) {
                // The - is a claim and not a gap: once the key gets an accessor, this fails until
                // the table states the default.
                EXPECT_EQ(setting, nullptr) << where << " has an accessor";
                continue;
            }
            // Ends the test at once, because the next step uses the pointer; the checks around it
            // report and go on.
            ASSERT_NE(setting, nullptr) << where << " has no accessor";
            // A computed default is left alone once its accessor has been found; other tests look
            // at most of the rules behind them.
            if (row.Default == QLatin1String("*"))
                continue;
            EXPECT_EQ(TableText(setting->DefaultValue()).toStdString(), row.Default.toStdString()) << where;
        }
    }
}

// A value of the setting's type that differs from its default.
QVariant OtherValue(const TConfigSettingBase* ASetting)
{
    // Chooses the value from the type of the default, so a new setting joins the round trip
    // without a line of its own. BOOKING_MAX_LENGTH_IN_DAYS with -1 gets 37, a setting whose
    // default were 37 would get 38, and a Boolean is turned round. The value must differ from the
    // default, since otherwise a write that did nothing would pass unnoticed.
    const QVariant def = ASetting->DefaultValue();
    switch (def.metaType().id()) {
    case QMetaType::Bool: return !def.toBool();
    case QMetaType::Int: return def.toInt() == 37 ? 38 : 37;
    case QMetaType::UChar: return QVariant::fromValue(quint8(def.value<quint8>() == 7 ? 8 : 7));
    // 2.25 is exact in binary, so it comes back equal after a trip through text. Unlike the
    // branches above there is no second choice, so no default may be 2.25.
    case QMetaType::Double: return 2.25;
    // The key makes the text different for each setting, so a value that landed under the wrong
    // key is seen. The apostrophe and the comma check that the stores take such characters as they
    // are.
    default: return QStringLiteral("it's %1, stored").arg(ASetting->Key());
    }
}

// Writes a value through each accessor, reads it back and then looks into the store itself. Keys
// the server treats as secret take the other path: the write must throw, and the read must still
// give the default.
TEST_F(ConfigGroupsTest, EverySettingRoundTripsThroughItsStore)
{
    // A secret is the server's: a workstation's write is refused and it reads as unset.
    QStringList secrets;
    // The list of secrets is read from the server's own table, so it need not be repeated here and
    // follows the server when that changes.
    for (const QVariantList& row :
         RunOnServer(m_app->Server(), QStringLiteral("SELECT configuration_name FROM configuration_secret")).Rows)
        secrets << row[0].toString();
    // Guards against an empty or wrong list, with which the refusal below would not be tried as
    // intended.
    ASSERT_TRUE(secrets.contains(QStringLiteral("WEX_USER_API_KEY")));
    int refused = 0;
    for (const TGroupTable& entry : Groups()) {
        for (TConfigSettingBase* setting : entry.Group->Settings()) {
            const std::string where = setting->Key().toStdString();
            const QVariant value = OtherValue(setting);
            // The repository is tested too, because the rule belongs to the server's rows; a key
            // of the same name in an ini file would be an ordinary setting.
            if (entry.Group->GetSettingRepositoryName(setting->Key()) == QuorvelDBSettings()
                && secrets.contains(setting->Key())) {
                EXPECT_THROW(setting->SetValue(value), Exception) << where;
                EXPECT_EQ(setting->Value(), setting->DefaultValue()) << where;
                ++refused;
                continue;
            }
            setting->SetValue(value);
            EXPECT_EQ(setting->Value(), value) << where;
            // Reading back through the setting could be satisfied by a value it merely remembers;
            // this shows that the text reached the store the key is bound to.
            EXPECT_NE(StoredText(entry.Group, setting->Key()), QStringLiteral("<none>")) << where;
        }
    }
    // Together with the list above this proves that at least one setting was in fact refused, not
    // just that a secret exists.
    EXPECT_GT(refused, 0);
    // The stores hold plain text, Booleans as 1/0 in the ini files.
    TIniFile machine(MachineIni());
    // BOOKING_DISPLAY_FIX_ALL defaults to false, so OtherValue wrote true and the file holds 1;
    // UseLogon goes the other way, from true to 0. The section names Main and Logon are checked
    // along with the values.
    EXPECT_EQ(machine.ReadString(QStringLiteral("Main"), QStringLiteral("BOOKING_DISPLAY_FIX_ALL"), QString()),
              QStringLiteral("1"));
    EXPECT_EQ(TIniFile(UserIni()).ReadString(QStringLiteral("Logon"), QStringLiteral("UseLogon"), QString()),
              QStringLiteral("0"));
    // The 37 chosen for an integer default of -1, and below it the 2.25 chosen for a number, as
    // they stand in the server's rows.
    EXPECT_EQ(ServerRow(QStringLiteral("BOOKING_MAX_LENGTH_IN_DAYS")), QStringLiteral("37"));
    EXPECT_EQ(ServerRow(QStringLiteral("RIVAL_HCI_PREMIUM")), QStringLiteral("2.25"));
}

// A value that cannot be read as its setting's type must not stop the client: the getter gives the
// default and leaves a warning that lets someone find the row. The stored text is planted past the
// setter, as the setter takes a typed value.
TEST_F(ConfigGroupsTest, AMalformedStoredValueGivesTheDefaultWithAWarning)
{
    TQuorvelAppClientConfigManager* m = Manager();
    // One case for each kind of fault and store. "300" is a proper number but too large for a
    // byte, which ends at 255; "12abc" and "0,001x" begin with digits, so they also show that a
    // valid beginning is not enough. "yes" is tried on the server and in the ini file.
    struct
    {
        TConfigGroup* Group;
        const char* Key;
        const char* Stored;
    } cases[] = {
        {m->BookingConfigGroup(), "BOOKING_MAX_LENGTH_IN_DAYS", "ten"},                   // server, integer
        {m->BookingConfigGroup(), "BOOKING_DO_PRE_RENTAL_VEHICLE_CHECK", "yes"},          // server, Boolean
        {m->RivalConfigGroup(), "RIVAL_COI_PREMIUM", "0,001x"},                           // server, number
        {m->KTNSettingsConfigGroup(), "KTN_STATUS", "300"},                               // server, byte out of range
        {m->BookingConfigGroup(), "BOOKING_DISPLAY_FIX_ALL", "yes"},                      // ini, Boolean
        {m->VehicleAllocationChartConfigGroup(), "ALLOCATION_CHART_ROW_HEIGHT", "12abc"}, // user ini, integer
    };
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.Key);
        const QString repository = c.Group->GetSettingRepositoryName(key);
        if (repository == QuorvelDBSettings())
            StoreOnServer(key, QString::fromLatin1(c.Stored));
        else
            TIniFile(repository == QuorvelIniSettings() ? MachineIni() : UserIni())
                .WriteString(c.Group->GetSectionName(), key, QString::fromLatin1(c.Stored));
        // Started after the text is planted and before the read, and anew for each case, so a
        // warning found below comes from this read. With false it leaves the logging of HTTP
        // traffic off.
        TClientLogCapture log(false);
        TConfigSettingBase* setting = c.Group->FindSetting(key);
        ASSERT_NE(setting, nullptr) << c.Key;
        EXPECT_EQ(setting->Value(), setting->DefaultValue()) << c.Key;
        bool warned = false;
        // One line has to hold both the key and the offending text; a warning that names just one
        // of them does not count.
        for (const QString& line : log.Messages(QStringLiteral("WARN")))
            warned = warned || (line.contains(key) && line.contains(QString::fromLatin1(c.Stored)));
        EXPECT_TRUE(warned) << c.Key;
    }
    // Hexadecimal and True/False are values, not faults.
    StoreOnServer(QStringLiteral("BOOKING_MAX_LENGTH_IN_DAYS"), QStringLiteral("0x1F"));
    // 0x1F is 1 x 16 + 15 = 31. The same key held "ten" a moment ago, so this also shows that the
    // getter does not keep the earlier default.
    EXPECT_EQ(m->BookingConfigGroup()->GetBookingMaxLengthInDays(), 31);
    TIniFile(MachineIni())
        .WriteString(QStringLiteral("Main"), QStringLiteral("BOOKING_DISPLAY_FIX_ALL"), QStringLiteral("True"));
    // The word is accepted although the settings write 1 and 0 themselves, so a file edited by
    // hand works too.
    EXPECT_TRUE(m->BookingConfigGroup()->GetBookingDisplayFixAll());
}

// Some defaults are not constants but the value of another setting. The cases read first with
// nothing stored, then change the source behind the getter and read again, so they fail if the
// default is worked out once and kept.
TEST_F(ConfigGroupsTest, SettingsWhoseDefaultFollowsAnotherSetting)
{
    TQuorvelAppClientConfigManager* m = Manager();
    // The VOR diary follows the daily diary's report.
    EXPECT_EQ(m->ReportConfigGroup()->GetReportInternalVORDailyDiary(), QStringLiteral("DailyDiary.rav"));
    StoreOnServer(QStringLiteral("REPORT_INTERNAL_DAILYDIARY"), QStringLiteral("diary2.rav"));
    EXPECT_EQ(m->ReportConfigGroup()->GetReportInternalVORDailyDiary(), QStringLiteral("diary2.rav"));

    // Both order-reference settings follow the older common key until written.
    TClientDetailsSettingsConfigGroup* client = m->ClientDetailsSettingsConfigGroup();
    EXPECT_FALSE(client->GetClientDetailsOrderRefDefaultsToMandatoryForNewPrivateClients());
    StoreOnServer(QStringLiteral("CLIENT_DETAILS_ORDER_REF_DEFAULTS_TO_MANDATORY_FOR_NEW_CLIENTS"),
                  QStringLiteral("True"));
    EXPECT_TRUE(client->GetClientDetailsOrderRefDefaultsToMandatoryForNewPrivateClients());
    EXPECT_TRUE(client->GetClientDetailsOrderRefDefaultsToMandatoryForNewCompanyClients());
    // From here on only the company key has a row. It must answer false from that row, while the
    // private key still follows the common key and stays true; this shows that writing one of the
    // two neither changes the common key nor detaches the other.
    client->SetClientDetailsOrderRefDefaultsToMandatoryForNewCompanyClients(false);
    EXPECT_FALSE(client->GetClientDetailsOrderRefDefaultsToMandatoryForNewCompanyClients());
    EXPECT_TRUE(client->GetClientDetailsOrderRefDefaultsToMandatoryForNewPrivateClients());

    // The invoice batch sender follows the installation's default sender.
    EXPECT_EQ(m->InvoiceConfigGroup()->GetBatchEmailGlobalFromSiteAddress(), QString());
    // The source is in the program's ini under EMail, while the setting that follows it is a
    // server key. Nothing is written under BATCH_EMAIL_GLOBAL_FROM_SITE_ADDRESS itself.
    TIniFile(MachineIni())
        .WriteString(QStringLiteral("EMail"), QStringLiteral("DefaultFromEmailAddress"),
                     QStringLiteral("hire@example.org"));
    EXPECT_EQ(m->InvoiceConfigGroup()->GetBatchEmailGlobalFromSiteAddress(), QStringLiteral("hire@example.org"));

    // The posting file follows the installation's file.
    TIniFile(MachineIni())
        .WriteString(QStringLiteral("Accounts"), QStringLiteral("DefaultPostingConfigurationFileName"),
                     QStringLiteral("p.xml"));
    // The same crossing from the server key to the ini, this time within one group but with two
    // different keys.
    EXPECT_EQ(m->PostingConfigGroup()->GetAccountsDefaultPostingConfigFileName(), QStringLiteral("p.xml"));

    // The Sun export folder lies in the company data folder when hosted.
    EXPECT_EQ(m->SunAccountsConfigGroup()->GetSunAccountsExportFolder(),
              m_dir.filePath(QStringLiteral("company")) + QStringLiteral("/sunexport/"));

    // Nothing stored: the last redaction is the moment of the read.
    const TDateTime before = Now();
    // The clock may have moved on between the two reads, so the test asks for a time not earlier
    // than the first one; equality would fail now and then.
    EXPECT_GE(m->RetentionPolicyConfigGroup()->GetLastRedactionDate().Value(), before.Value());
}

TEST_F(ConfigGroupsTest, SettingsWithRulesOfTheirOwn)
{
    // The rules below are independent of one another but share one server and one manager, so a
    // row stored by one part is still there for the next.
    TQuorvelAppClientConfigManager* m = Manager();
    // The video location ends in exactly one "/"; an empty one stays empty.
    struct
    {
        const char* stored;
        const char* read;
    } locations[] = {{"https://v.example/videos/", "https://v.example/videos/"},
                     {"https://v.example/videos", "https://v.example/videos/"},
                     {"", ""}};
    for (const auto& l : locations) {
        // Writes through the setter and reads through the getter, so the test does not care which
        // of the two adds the slash. What it fixes is the outcome: an existing slash is not
        // doubled, and an empty location does not turn into a lone slash.
        m->QuorvelHelpConfigGroup()->SetQuorvelHelpSystemVideoLocation(QString::fromLatin1(l.stored));
        EXPECT_EQ(m->QuorvelHelpConfigGroup()->GetQuorvelHelpSystemVideoLocation(), QString::fromLatin1(l.read))
            << l.stored;
    }

    // The chart type: the service mode less one, else the stored type.
    TAllocationChartSettingsConfigGroup* chart = m->AllocationChartSettingsConfigGroup();
    // The demonstration company is seeded with mode 1: the grid chart.
    EXPECT_EQ(chart->GetAllocChartType(), 0);
    // The mode wins while it is positive, and the type is the mode less one: 2 gives 1 and 3 gives
    // 2, following the 0 that the seeded mode 1 gave.
    StoreOnServer(QStringLiteral("ALLOCATION_CHART_SERVICE_MODE"), QStringLiteral("2"));
    EXPECT_EQ(chart->GetAllocChartType(), 1);
    StoreOnServer(QStringLiteral("ALLOCATION_CHART_SERVICE_MODE"), QStringLiteral("3"));
    EXPECT_EQ(chart->GetAllocChartType(), 2);
    // With mode 0 the stored type decides. None is stored yet, so its default of 1 answers, which
    // is also what mode 2 gave; the 4 written next is what proves that the stored type is really
    // read. The same write with mode 2 still in place would have left the answer at 1.
    StoreOnServer(QStringLiteral("ALLOCATION_CHART_SERVICE_MODE"), QStringLiteral("0"));
    EXPECT_EQ(chart->GetAllocChartType(), 1);
    chart->SetAllocChartType(4);
    EXPECT_EQ(chart->GetAllocChartType(), 4);

    // The broker network's flags and status.
    TKTNSettingsConfigGroup* ktn = m->KTNSettingsConfigGroup();
    EXPECT_TRUE(ktn->GetKTNManageFlag4() && ktn->GetKTNManageFlag5() && ktn->GetKTNManageFlag10());
    // Positions count from 1. In 1110011110 the fourth, fifth and tenth characters are 0, so the
    // three flags tested turn false, whereas the default of ten ones had them all true.
    StoreOnServer(QStringLiteral("KTN_MANAGE"), QStringLiteral("1110011110"));
    EXPECT_FALSE(ktn->GetKTNManageFlag4());
    EXPECT_FALSE(ktn->GetKTNManageFlag5());
    EXPECT_FALSE(ktn->GetKTNManageFlag10());
    // Three characters hold no fourth one: a flag beyond the end of the text reads false instead
    // of failing.
    StoreOnServer(QStringLiteral("KTN_MANAGE"), QStringLiteral("111"));
    EXPECT_FALSE(ktn->GetKTNManageFlag4());
    // The front screen's entries are refused by their own flag only.
    const struct
    {
        // The flags as stored, then what positions 4, 5 and 10 should allow. In 1111011110 the
        // fourth character is 1 and the fifth and tenth are 0, so entry 4 passes and the other two
        // are refused.
        const char* Flags;
        bool Allowed4, Allowed5, Allowed10;
    } manage[] = {{"1111111111", true, true, true},
                  {"1110111111", false, true, true},
                  {"1111011110", true, false, false},
                  {"0000000000", false, false, false}};
    for (const auto& c : manage) {
        StoreOnServer(QStringLiteral("KTN_MANAGE"), QString::fromLatin1(c.Flags));
        // Tries all three positions against the same text, so a refusal that depended on the wrong
        // flag would show up in the second or third row.
        for (const auto& [position, allowed] :
             {std::pair{4, c.Allowed4}, std::pair{5, c.Allowed5}, std::pair{10, c.Allowed10}}) {
            // Starts empty for each position and is filled only by a caught exception, so empty
            // afterwards means that the entry was allowed.
            QString refusal;
            try {
                ktn->RequireKTNManage(position);
            } catch (const EQVException& e) {
                refusal = e.Message();
            }
            EXPECT_EQ(refusal.isEmpty(), allowed) << c.Flags << " " << position;
            if (!allowed)
                EXPECT_TRUE(refusal.startsWith(
                    QStringLiteral("This functionality should now be managed from KTNDesktop Application.")));
        }
    }
    // Strictly above: 4 does not count, 5 does.
    ktn->SetKTNStatus(4);
    EXPECT_FALSE(ktn->IsKTNStatusAbove4());
    ktn->SetKTNStatus(5);
    EXPECT_TRUE(ktn->IsKTNStatusAbove4());

    // Driver risk: the hire address, and active from the day after it commenced.
    TQuorvelNetworkConfigGroup* network = m->QuorvelNetworkConfigGroup();
    // The token takes the place of %s in the default, and the result is put after the base
    // address. That base is computed, so the test reads it instead of naming it.
    EXPECT_EQ(network->GetInterCompanyHireURL(QStringLiteral("T0K")),
              network->GetQuorvelNetworkVaadinBaseAddress() + QStringLiteral("?token=T0K&view=createreservation"));
    const TDateTime day = EncodeDate(2026, 3, 10);
    // No commencement day is stored, so the default of 0 applies, and a day in 2026 lies far
    // beyond it.
    EXPECT_TRUE(network->IsDriverRiskActiveOn(day));
    // The day is stored as its whole number. 0.75 of a day is 18:00, so the next line asks about
    // the evening of the commencement day itself and must get false; adding 1 gives midnight of
    // the following day, the first moment that is active. A plain comparison of date and time
    // would already say yes in the evening.
    StoreOnServer(QStringLiteral("QUORVEL_NETWORK_DRIVER_RISK_COMMENCED_ON"), QString::number(int(day.Value())));
    EXPECT_FALSE(network->IsDriverRiskActiveOn(TDateTime(day.Value() + 0.75)));
    EXPECT_TRUE(network->IsDriverRiskActiveOn(TDateTime(day.Value() + 1)));
    // The switch comes before the date: the moment that was active just now is no longer so.
    network->SetQuorvelNetworkDriverRiskEnabled(false);
    EXPECT_FALSE(network->IsDriverRiskActiveOn(TDateTime(day.Value() + 1)));

    // The broker system is read once per run.
    StoreOnServer(QStringLiteral("GENERAL_BROKER_SYSTEM"), QStringLiteral("True"));
    EXPECT_TRUE(m->GeneralSettingsConfigGroup()->GetGeneralBrokerSystem());
    // The row changes, but the answer stays true, because the first read settled it for the life
    // of this manager.
    StoreOnServer(QStringLiteral("GENERAL_BROKER_SYSTEM"), QStringLiteral("False"));
    EXPECT_TRUE(m->GeneralSettingsConfigGroup()->GetGeneralBrokerSystem());

    // The installation's currency override wins over the locale's symbol.
    EXPECT_FALSE(m->CurrencyConfigGroup()->GetCurrencyString().isEmpty());
    // The key lies under the section FastReportServer, the group's place in the program's ini;
    // written under another section it would not be found.
    TIniFile(MachineIni())
        .WriteString(QStringLiteral("FastReportServer"), QStringLiteral("OverrideCurrencyString"),
                     QStringLiteral("EUR"));
    EXPECT_EQ(m->CurrencyConfigGroup()->GetCurrencyString(), QStringLiteral("EUR"));

    // The dashboard colour is also a property.
    m->DashboardConfigGroup()->setProperty("dashboardColor", 255);
    // Qt accepts an unknown property name and keeps it as a dynamic property, so it is the getter
    // that proves dashboardColor is declared and writes the setting.
    EXPECT_EQ(m->DashboardConfigGroup()->GetDashboardBaseColour(), 255);
}

// Dates and money are kept as text on the server, and this pins the form of that text as well as
// the values. It also fixes how the two date getters differ when the text is no date.
TEST_F(ConfigGroupsTest, RivalDatesAndTheMinimumChargeKeepTheirValues)
{
    TRivalConfigGroup* rival = Manager()->RivalConfigGroup();
    EXPECT_EQ(rival->GetRivalNextMID(), EncodeDate(2099, 1, 1));
    EXPECT_EQ(rival->GetRivalNextEndOfMonthToRun(), EncodeDate(2099, 1, 1));
    rival->SetRivalNextMID(EncodeDate(2026, 2, 28));
    // Day first, then month, with leading zeros. The 28 cannot be a month, so a getter that read
    // the parts in the other order would fail on the next line.
    EXPECT_EQ(ServerRow(QStringLiteral("RIVAL_NEXT_MID")), QStringLiteral("28/02/2026"));
    EXPECT_EQ(rival->GetRivalNextMID(), EncodeDate(2026, 2, 28));
    StoreOnServer(QStringLiteral("RIVAL_NEXT_MID"), QStringLiteral("soon"));
    StoreOnServer(QStringLiteral("RIVAL_NEXT_END_OF_MONTH_TO_RUN"), QStringLiteral("soon"));
    // The same unreadable text has two outcomes: the MID date falls back to its default of 1
    // January 2099, whereas the end-of-month date raises EConvertError. Making the two getters
    // alike would break one of these checks.
    EXPECT_EQ(rival->GetRivalNextMID(), EncodeDate(2099, 1, 1));
    try {
        rival->GetRivalNextEndOfMonthToRun();
        // Reached only if nothing was thrown; without it a getter that quietly gave a date would
        // pass.
        FAIL() << "a run date that is no date was read";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'soon' is not a valid date"));
    }
    // The charge keeps its pence.
    EXPECT_EQ(rival->GetRivalMinimumMonthlyCharge(), Currency(150));
    // The default is a whole amount and could hide a setting that is kept as an integer; 149.99
    // would then come back as something else.
    rival->SetRivalMinimumMonthlyCharge(Currency(149.99));
    EXPECT_EQ(rival->GetRivalMinimumMonthlyCharge(), Currency(149.99));
}

TEST_F(ConfigGroupsTest, RivalFlagsFollowTheSetupRowUntilStored)
{
    {
        // The query lives in a block of its own, so it is freed before the settings are read.
        std::unique_ptr<TMWClientQuery> q(QuorvelDataLayer()->CreateQuery(nullptr, QString()));
        // The flag column counts -1 as true. The second column is set to null on purpose, to show
        // that a missing value reads as false and does not raise an error.
        q->SetSQL(QStringLiteral("update Setup set RIVAL_INSURANCE_AVAILABLE = -1, RIVAL_INSURANCE_INVISIBLE = null"));
        QuorvelDataLayer()->ExecQuery(q.get(), {}, true, rlkFromComment);
    }
    // The update went straight to the table, past the group that serves the Setup row, so that
    // group is told to fetch the row again.
    Manager()->SetupTableSettingsGroup()->RefreshSetupTable();
    TRivalConfigGroup* rival = Manager()->RivalConfigGroup();
    EXPECT_TRUE(rival->GetRivalEnabled()) << "no RIVAL_ENABLED stored: the Setup row answers";
    EXPECT_FALSE(rival->GetRivalDefaultOnHOI());
    EXPECT_FALSE(rival->GetRivalInvisible()) << "a null column reads false";
    // Stores the opposite of what the Setup row says. The row still holds -1, so a false answer
    // can come only from the stored setting.
    rival->SetRivalEnabled(false);
    EXPECT_FALSE(rival->GetRivalEnabled()) << "once stored, the Setup row no longer matters";
    rival->SetRivalDefaultOnHOI(true);
    EXPECT_TRUE(rival->GetRivalDefaultOnHOI());
}

TEST_F(ConfigGroupsTest, OperatingHoursAreReadAndWrittenForTheWholeWeek)
{
    // The week is read and written as one object, through two calls that cover all the daily keys
    // of this group.
    TWebBookingsConfigGroup* web = Manager()->WebBookingsConfigGroup();
    TWeeklyOperatingHours hours;
    web->GetOperatingHours(hours);
    // Days run from 1 to 7. With nothing stored the defaults give a full day, from 00:00 to 23:59.
    for (int day = 1; day <= 7; ++day) {
        EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), hours.GetDay(day).OpeningTime), QStringLiteral("00:00"))
            << day;
        EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), hours.GetDay(day).ClosingTime), QStringLiteral("23:59"))
            << day;
    }
    // Day 1 is Monday and day 7 is Sunday, as the rows read below show. The 30 seconds are there
    // to be lost: the text keeps hours and minutes, so 08:05:30 is stored as 08:05 and comes back
    // as 08:05:00.
    hours.GetDay(1).OpeningTime = EncodeTime(8, 5, 30, 0);
    hours.GetDay(7).ClosingTime = EncodeTime(13, 0, 0, 0);
    web->SetOperatingHours(hours);
    EXPECT_EQ(ServerRow(QStringLiteral("OperatingHoursMondayOpeningTime")), QStringLiteral("08:05"));
    EXPECT_EQ(ServerRow(QStringLiteral("OperatingHoursSundayClosingTime")), QStringLiteral("13:00"));
    // A new object, so that the values checked are those just read and not the ones left over from
    // writing.
    TWeeklyOperatingHours back;
    web->GetOperatingHours(back);
    EXPECT_EQ(back.GetDay(1).OpeningTime, EncodeTime(8, 5, 0, 0));
    EXPECT_EQ(back.GetDay(7).ClosingTime, EncodeTime(13, 0, 0, 0));
    EXPECT_THROW(hours.GetDay(8), EInvalidArgument);

    // One bad time makes the whole read fail, naming the text, instead of falling back to the
    // default as a malformed simple setting does.
    StoreOnServer(QStringLiteral("OperatingHoursWednesdayOpeningTime"), QStringLiteral("noon"));
    try {
        web->GetOperatingHours(back);
        FAIL() << "a time that is no time was read";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'noon' is not a valid time"));
    }
}

TEST_F(ConfigGroupsTest, ValuesTheServerGivesItsClients)
{
    TQuorvelAppClientConfigManager* m = Manager();
    // Nothing is stored yet, so the answer is false; the rows written next are the server's EMAIL_
    // keys and not the ini keys of the mail group.
    EXPECT_FALSE(m->EmailClientConfigGroup()->GetEmailBCCRentalCompany());
    StoreOnServer(QStringLiteral("EMAIL_BCC_RENTAL_COMPANY"), QStringLiteral("True"));
    StoreOnServer(QStringLiteral("EMAIL_DEFAULT_FROM_EMAIL_ADDRESS"), QStringLiteral("desk@example.org"));
    StoreOnServer(QStringLiteral("EMAIL_WEB_BOOKINGS_FROM_EMAIL_ADDRESS"), QStringLiteral("web@example.org"));
    EXPECT_TRUE(m->EmailClientConfigGroup()->GetEmailBCCRentalCompany());
    EXPECT_EQ(m->EmailClientConfigGroup()->GetEmailDefaultFromEmailAddress(), QStringLiteral("desk@example.org"));
    EXPECT_EQ(m->EmailClientConfigGroup()->GetEmailWebBookingsFromEmailAddress(), QStringLiteral("web@example.org"));

    // The print batch size is asked once per run.
    StoreOnServer(QStringLiteral("PrintBatchSize"), QStringLiteral("20"));
    EXPECT_EQ(m->GeneralClientConfigGroup()->GetPrintBatchSize(), 20);
    // The new figure is ignored and 20 stays, because the first read was kept. A test that needs
    // another size has to store it before anything asks.
    StoreOnServer(QStringLiteral("PrintBatchSize"), QStringLiteral("30"));
    EXPECT_EQ(m->GeneralClientConfigGroup()->GetPrintBatchSize(), 20);

    // New portal enquiries of the sites asked for.
    StoreOnServer(QStringLiteral("WEX_NEW_ENQUIRY_COUNT_01"), QStringLiteral("3"));
    StoreOnServer(QStringLiteral("WEX_NEW_ENQUIRY_COUNT_02"), QStringLiteral("0"));
    StoreOnServer(QStringLiteral("WEX_NEW_ENQUIRY_COUNT_03"), QStringLiteral("4"));
    EXPECT_EQ(m->WEXConfigGroup()->GetWEXNewEnquiryCount(QStringLiteral("01,02")), 3);
    // Adds up the sites named in the list: 3 for 01, 4 for 03 and nothing for 09, which has no
    // row, makes 7. Unknown sites count as 0 and raise no error, so a list with 09 alone gives 0.
    EXPECT_EQ(m->WEXConfigGroup()->GetWEXNewEnquiryCount(QStringLiteral("01,03,09")), 7);
    EXPECT_EQ(m->WEXConfigGroup()->GetWEXNewEnquiryCount(QStringLiteral("09")), 0);
    // The enquiry check's answer.
    EXPECT_FALSE(m->WEXConfigGroup()->GetWEXEnquiryEnabled());
    // JSON knows only the lower-case true, so this answer is not a valid one and leaves the check
    // off; the same text in lower case turns it on.
    m->WEXConfigGroup()->EnquiryEnabledResponse(QStringLiteral("{\"enabled\":TRUE}"));
    EXPECT_FALSE(m->WEXConfigGroup()->GetWEXEnquiryEnabled());
    m->WEXConfigGroup()->EnquiryEnabledResponse(QStringLiteral("{\"enabled\":true}"));
    EXPECT_TRUE(m->WEXConfigGroup()->GetWEXEnquiryEnabled());
}

// The client-record group with a declaration fault in the middle of keys of its own: the same
// key as one of the group's, in another case.
class TClientDetailsWithAFault : public TClientDetailsSettingsConfigGroup
{
public:
    using TClientDetailsSettingsConfigGroup::TClientDetailsSettingsConfigGroup;

private:
    // A member is initialised after the base class, so the group's own keys are already bound when
    // this list is. Binding goes through the list in order: the first key is new, the second
    // clashes with CLIENT_PHOTO_MANDATORY because keys are compared without regard to case, and
    // the third is not reached.
    const TConfigKeys m_extra{
        this, QuorvelDBSettings(), {"CLIENT_EXTRA_BEFORE", "client_photo_mandatory", "CLIENT_EXTRA_AFTER"}};
};

// A key bound twice is a mistake in the program, but it must not keep the client from starting.
// The test checks that the fault is shown as a message, that the group survives, and exactly which
// keys it is left with.
TEST_F(ConfigGroupsTest, AFailureWhileTheClientRecordGroupBindsItsKeysIsShownAndTheKeysBeforeItStay)
{
    // Collects the messages instead of opening windows, for as long as the scope object below it
    // lives.
    TScriptedDialogPresenter presenter;
    TDialogPresenterScope scope(presenter);
    TClientLogCapture log(false);
    // Asking for the group here also makes sure that the manager and its groups exist before the
    // faulty one is added, so a message found later belongs to that one.
    const QStringList declared = Manager()->ClientDetailsSettingsConfigGroup()->RegisteredKeys();
    ASSERT_TRUE(presenter.Messages.isEmpty()) << "the group as declared binds without a fault";

    TClientDetailsWithAFault* group = nullptr;
    ASSERT_NO_THROW(group = Manager()->AddConfigGroup<TClientDetailsWithAFault>());
    // Has to stop the test when it fails, since the next line takes the first message.
    ASSERT_EQ(presenter.Messages.size(), 1);
    // The message names the parent class because the derived one has no Q_OBJECT, and Qt then
    // reports the class name of the nearest ancestor that has it.
    EXPECT_EQ(presenter.Messages[0].Text,
              QStringLiteral("Please report to Quorvel Support :The setting client_photo_mandatory "
                             "is registered twice in TClientDetailsSettingsConfigGroup"));
    // The order counts here, unlike in the table test: the keys of the parent come first, followed
    // by the one key bound before the clash.
    EXPECT_EQ(group->RegisteredKeys(), declared + QStringList{QStringLiteral("CLIENT_EXTRA_BEFORE")});
    // The first binding of the key still answers; a key after the failure is not bound.
    StoreOnServer(QStringLiteral("CLIENT_PHOTO_MANDATORY"), QStringLiteral("True"));
    EXPECT_TRUE(group->GetClientPhotoMandatory());
    // The key is bound but has nothing stored, so the default handed in comes back and nothing is
    // thrown.
    EXPECT_EQ(group->ReadString(QStringLiteral("CLIENT_EXTRA_BEFORE"), QStringLiteral("default")),
              QStringLiteral("default"));
    try {
        group->ReadString(QStringLiteral("CLIENT_EXTRA_AFTER"), QString());
        ADD_FAILURE() << "a key after the failure was read";
    } catch (const EqmConfigManagerException& e) {
        // The number at the end is how many keys the group has bound: those of the parent plus
        // CLIENT_EXTRA_BEFORE.
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to retrieve the following setting: CLIENT_EXTRA_AFTER : %1")
                                   .arg(declared.size() + 1));
    }
}

TEST_F(ConfigGroupsTest, PostingCountersAreDrawnOnTheServer)
{
    TPostingConfigGroup* posting = Manager()->PostingConfigGroup();
    // A draw gives the present number and moves the counter on by one. With nothing stored the
    // first is 0 and the second 1; after 500 is stored for the other counter, that one gives 500
    // and then 501.
    EXPECT_EQ(posting->DrawNextTemplatePostingNo(), 0);
    EXPECT_EQ(posting->DrawNextTemplatePostingNo(), 1);
    // Neither counter has an accessor in the table, so the starting number is written through the
    // server helper.
    TQuorvelDBConfigRepositoryServiceHelper::GetInstance()->WriteSetting(
        QStringLiteral("NEXT_INVOICE_EXPORT_SEQUENCE_NO"), QStringLiteral("500"));
    EXPECT_EQ(posting->DrawNextInvoiceExportSequenceNo(), 500);
    EXPECT_EQ(posting->DrawNextInvoiceExportSequenceNo(), 501);
    // The two counters are apart.
    EXPECT_EQ(posting->DrawNextTemplatePostingNo(), 2);
}

} // namespace
