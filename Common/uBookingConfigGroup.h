/*
 * Ties each booking rule to a value type, an accessor name, a stored key, the repository that
 * holds it and a default. All settings use QuorvelDBSettings except BookingDisplayFixAll, which
 * uses QuorvelIniSettings and so can differ from BookingAllowFixAll. The key text is what finds a
 * stored value: renaming an accessor is a code change, but renaming a key cuts off the values
 * already kept under it. That also goes for BookingCombinedCheckOutValidation, whose key is in
 * mixed case unlike its neighbours. The class only describes the settings; acting on them, special
 * numbers included, is up to the code that reads them.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The company-wide rules of bookings; one value for every workstation except the "Fix All"
// button, which each installation shows or not.
class TBookingConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    // The whole group answers with this one section name. In the settings below, -1 does not have
    // one common meaning: for BookingMaxLengthInDays and BookingUnconfirmedBookingsLastForHours it
    // lifts the limit, while for MinimumLengthOfCOI and MinLengthOfCOIExtension it is the
    // strictest choice, the entire booking, and 0 is what turns the check off. A reader that tests
    // for "greater than 0" would therefore skip the cover check at its default.
    // BookingCancellationChargePercentage is text with its percent sign, "10%" by default, so it
    // has to be parsed before any arithmetic. The two finalised-returns sites start empty, which
    // fits their methods' default of 0, leave at site.
    QString GetSectionName() override { return QStringLiteral("Main"); }

    // Screens, checks and limits. BookingBookingFormStyle: 0 classic, 1 new booking form.
    QM_SETTING_R(int, BookingBookingFormStyle, "BOOKING_BOOKING_FORM_STYLE", QuorvelDBSettings, 1)
    QM_SETTING_R(int, BookingDefaultBookingTab, "BOOKING_DEFAULT_BOOKING_TAB", QuorvelDBSettings, 0)
    QM_SETTING_RW(bool, BookingUseNewStyleBookingValidation, "BOOKING_USE_NEW_STYLE_BOOKING_VALIDATION",
                  QuorvelDBSettings, false)
    QM_SETTING_R(bool, BookingUseNewStyleCheckIn, "BOOKING_USE_NEW_STYLE_CHECK_IN", QuorvelDBSettings, false)
    QM_SETTING_R(bool, BookingUseNewDailyDiary, "BOOKING_USE_NEW_DAILY_DIARY", QuorvelDBSettings, false)
    QM_SETTING_R(bool, BookingCombinedCheckOutValidation, "BookingCombinedCheckOutValidation", QuorvelDBSettings, true)
    QM_SETTING_RW(bool, BookingVehicleServiceCheckAtConfirm, "BOOKING_VEHICLE_SERVICE_CHECK_AT_CONFIRM",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingVehicleServiceCheckAtReturn, "BOOKING_VEHICLE_SERVICE_CHECK_AT_RETURN",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingDontDisplayMOTIfAllOK, "BOOKING_DONT_DISPLAY_MOT_IF_ALL_OK", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingDoPreRentalVehicleCheck, "BOOKING_DO_PRE_RENTAL_VEHICLE_CHECK", QuorvelDBSettings, true)
    QM_SETTING_RW(bool, BookingAllowEditingOfPreRentalCheck, "BOOKING_ALLOW_EDITING_OF_PRE_RENTAL_CHECK",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingAllowMinAgeOverride, "BOOKING_ALLOW_MIN_AGE_OVERRIDE", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingAllowCreateAccount, "BOOKING_ALLOW_CREATE_ACCOUNT", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingCopyDeliveryAddressToCollectionAddress,
                  "BOOKING_COPY_DELIVERY_ADDRESS_TO_COLLECTION_ADDRESS", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingAllowChangeoverDateToBeAltered, "BOOKING_ALLOW_CHANGEOVER_DATE_TO_BE_ALTERED",
                  QuorvelDBSettings, false)
    QM_SETTING_R(bool, BookingAllowChangeChargeGroupDuringHire, "BOOKING_ALLOW_CHANGE_CHARGE_GROUP_DURING_HIRE",
                 QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingPreventEditingOfBookingCharges, "BOOKING_PREVENT_EDITING_OF_BOOKING_CHARGES",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingRANumberMustBeGeneratedBeforePrinting,
                  "BOOKING_RANUMBER_MUST_BE_GENERATED_BEFORE_PRINTING", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingAllowSalesCreditNote, "BOOKING_ALLOW_SALES_CREDIT_NOTE", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingAllowAutoCancelBookingWithRA, "BOOKING_ALLOW_AUTO_CANCEL_BOOKING_WITH_RA",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingAllowCancellationWithSundryInvoices, "BOOKING_ALLOW_CANCELLATION_WITH_SUNDRY_INVOICES",
                  QuorvelDBSettings, true)
    // Negative: no limit.
    QM_SETTING_RW(int, BookingMaxLengthInDays, "BOOKING_MAX_LENGTH_IN_DAYS", QuorvelDBSettings, -1)
    // Negative: unconfirmed bookings never expire.
    QM_SETTING_RW(int, BookingUnconfirmedBookingsLastForHours, "BOOKING_UNCONFIRMED_BOOKINGS_LAST_FOR_HOURS",
                  QuorvelDBSettings, -1)
    QM_SETTING_R(bool, BookingAllowFixAll, "BOOKING_ALLOW_FIX_ALL", QuorvelDBSettings, false)
    QM_SETTING_R(bool, BookingDisplayFixAll, "BOOKING_DISPLAY_FIX_ALL", QuorvelIniSettings, false)
    QM_SETTING_RW(bool, EmailFromSiteEmailAddress, "EMAIL_FROM_SITE_EMAIL_ADDRESS", QuorvelDBSettings, true)

    // Rates on extension.
    QM_SETTING_RW(bool, BookingDefaultToOriginalRatePerDay, "BOOKING_DEFAULT_TO_ORIGINAL_RATE_PER_DAY",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingAskWhetherToHonourOriginalRateOnExtension,
                  "BOOKING_ASK_WHETHER_TO_HONOUR_ORIGINAL_RATE_ON_EXTENSION", QuorvelDBSettings, false)
    QM_SETTING_RW(QString, BookingItemsOnWhichToCalcDailyCharge, "BOOKING_ITEMS_ON_WHICH_TO_CALC_DAILY_CHARGE",
                  QuorvelDBSettings, QString())

    // Cancellation charge.
    QM_SETTING_RW(bool, BookingCancellationChargeEnabled, "BOOKING_CANCELLATION_CHARGE_ENABLED", QuorvelDBSettings,
                  false)
    QM_SETTING_RW(QString, BookingCancellationChargePercentage, "BOOKING_CANCELLATION_CHARGE_PERCENTAGE",
                  QuorvelDBSettings, "10%")
    QM_SETTING_RW(QString, BookingCancellationChargeDescItem, "BOOKING_CANCELLATION_CHARGE_DESC_ITEM",
                  QuorvelDBSettings, "ADMIN")
    QM_SETTING_R(bool, BookingCancellationChargeVisible, "BOOKING_CANCELLATION_CHARGE_VISIBLE", QuorvelDBSettings,
                 false)

    // Fuel.
    QM_SETTING_RW(bool, BookingFuelPricesBySite, "BOOKING_FUEL_PRICES_BY_SITE", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingVaryFuelByClient, "BOOKING_VARY_FUEL_BY_CLIENT", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingFuelRateIsNet, "BOOKING_FUEL_RATE_IS_NET", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingAllowFuelSundryInvoice, "BOOKING_ALLOW_FUEL_SUNDRY_INVOICE", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, BookingCreateFuelSundryInvoiceOnChangeover, "BOOKING_CREATE_FUEL_SUNDRY_INVOICE_ON_CHANGEOVER",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(QString, BookingFuelSundryInvoiceNote, "BOOKING_FUEL_SUNDRY_INVOICE_NOTE", QuorvelDBSettings,
                  QString())
    QM_SETTING_R(bool, BookingUpdateOnHireBookingsFuelPrices, "BOOKING_UPDATE_ON_HIRE_BOOKINGS_FUEL_PRICES",
                 QuorvelDBSettings, false)

    // Vehicle transfers and inspections.
    QM_SETTING_RW(bool, BookingAutoCheckInVehicleTransfer, "BOOKING_AUTO_CHECK_IN_VEHICLE_TRANSFER", QuorvelDBSettings,
                  true)
    QM_SETTING_RW(QString, BookingTransferStatus, "BOOKING_TRANSFER_STATUS", QuorvelDBSettings, "CHECKED IN")
    QM_SETTING_RW(int, BookingTransferTimeInMinutes, "BOOKING_TRANSFER_TIME_IN_MINUTES", QuorvelDBSettings, 60)
    QM_SETTING_RW(int, QuorvelNetworkAutoUseLastInspectionIfLessThanHoursOld,
                  "QUORVEL_NETWORK_AUTO_USE_LAST_INSPECTION_IF_LESS_THAN_HOURS_OLD", QuorvelDBSettings, 72)

    // Returns of finalised bookings; the methods: 0 leave at site, 1 send to a specific site.
    QM_SETTING_RW(bool, BookingDealWithFinalisedReturnsEnabled, "BOOKING_DEAL_WITH_FINALISED_RETURNS_ENABLED",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(int, BookingDealWithFinalisedReturnsMethod, "BOOKING_DEAL_WITH_FINALISED_RETURNS_METHOD",
                  QuorvelDBSettings, 0)
    QM_SETTING_RW(QString, BookingDealWithFinalisedReturnsSite, "BOOKING_DEAL_WITH_FINALISED_RETURNS_SITE",
                  QuorvelDBSettings, QString())
    QM_SETTING_RW(int, BookingDealWithFinalisedReturnsAccountClientMethod,
                  "BOOKING_DEAL_WITH_FINALISED_RETURNS_ACCOUNT_CLIENT_METHOD", QuorvelDBSettings, 0)
    QM_SETTING_RW(QString, BookingDealWithFinalisedReturnsAccountClientSite,
                  "BOOKING_DEAL_WITH_FINALISED_RETURNS_ACCOUNT_CLIENT_SITE", QuorvelDBSettings, QString())

    // Insurance cover: -1 the entire booking, 0 no check, n days.
    QM_SETTING_RW(int, MinimumLengthOfCOI, "MINIMUM_LENGTH_OF_COI", QuorvelDBSettings, -1)
    QM_SETTING_RW(int, MinLengthOfCOIExtension, "MIN_LENGTH_OF_COI_EXTENSION", QuorvelDBSettings, -1)

private:
    // These keys are tied to the same database repository as the settings above but get no typed
    // accessor in this class, so code cannot read them through a getter of this group. A key that
    // needs one should move out of this list into a QM_SETTING line with the same spelling, rather
    // than stand in both places. The member receives the group itself as its first argument while
    // the group is still being constructed, and as the last member declared here it is initialised
    // after any data member above it. Being const, the list is fixed once the group exists.
    const TConfigKeys m_registeredOnly{
        this,
        QuorvelDBSettings(),
        {"BOOKING_AUTO_LOAD_PHOTO", "BOOKING_CORRECT_STATUSES", "BOOKING_ENFORCE_HIGHER_QUOTE_VALUE_ON_EXTENSION",
         "BOOKING_INVOICE_ON_CHECKOUT"}};
};
