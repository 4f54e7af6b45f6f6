/*
 * Ties the mobile-job settings to the database repository in two ways. Two switches get a typed
 * bool accessor with false as the default, while the remaining keys are handed as plain texts to a
 * single TConfigKeys member and get no accessor, type or default in this class. The inherited
 * constructors build the group just as its base is built, and the key member then comes from its
 * in-class initializer.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The addresses and switches of the mobile-job service.
class TMobileConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    // True: the damage pages open in the system's handler for web addresses.
    QM_SETTING_R(bool, MobileDamageUIExternalBrowser, "MOBILE_DAMAGE_UI_EXTERNAL_BROWSER", QuorvelDBSettings, false)
    QM_SETTING_R(bool, MobileDeliveryCollectionEnabled, "MOBILE_DELIVERY_COLLECTION_ENABLED", QuorvelDBSettings, false)

private:
    // The object receives the group through this, which is already usable because the base class
    // is constructed before its members. As a const member it lives exactly as long as the group
    // and cannot be assigned another list. The texts are the identifiers of the settings, so a
    // changed letter names a different setting. To read one of these keys as a typed value through
    // this class, it needs a QM_SETTING declaration that states the type and the default, as the
    // two switches above have.
    const TConfigKeys m_registeredOnly{this,
                                       QuorvelDBSettings(),
                                       {"MOBILE_CREATE_MOBILE_JOB_URL",
                                        "MOBILE_GET_MOBILE_TEMPLATE_URL",
                                        "MOBILE_GET_MOBILE_TEMPLATE_LIST_URL",
                                        "MOBILE_GET_MOBILE_TEMPLATE_CATEGORY_LIST_URL",
                                        "MOBILE_BASE_ADDRESS_URL",
                                        "MOBILE_GET_MOBILE_REGISTERED_DEVICE_LIST_URL",
                                        "MOBILE_DEVICE_UNREGISTER",
                                        "MOBILE_DEVICE_GET_JOB",
                                        "MOBILE_DEVICE_CANCEL_JOB",
                                        "MOBILE_INSPECTION_URL",
                                        "MOBILE_INSPECTION_VIEW_VEHICLE_ENABLED",
                                        "MOBILE_INSPECTION_VIEW_CHECKIN_ENABLED",
                                        "MOBILE_DEVICE_GET_FROGS",
                                        "MOBILE_DAMAGE_BASE_URL",
                                        "MOBILE_INSPECTION_LIVE_JOBS",
                                        "MOBILE_DEVICE_GET_INSPECTION",
                                        "MOBILE_DISPLAY_HANDOVER_AT_CHECKOUT",
                                        "MOBILE_DEFAULT_AT_PRE_RENTAL",
                                        "MOBILE_HIDE_CREATE_JOB_FORM_IF_ALL_DATA_IS_PRESENT",
                                        "MOBILE_UPDATE_DAMAGE_ITEM_STATE_URL",
                                        "MOBILE_DEVICE_GET_JOB_LIST",
                                        "MOBILE_INSPECTION_AND_JOB_LIST",
                                        "MOBILE_SYNC_MOBILE_JOB_DATA",
                                        "MOBILE_CHECK_CONFLICTING_JOBS",
                                        "MOBILE_FIND_JOBS_URL",
                                        "MOBILE_DAMAGE_FOR_VEHICLE_URL",
                                        "MOBILE_FIND_EXISTING_JOBS_URL",
                                        "MOBILE_ACTIVE_TOKEN_URL",
                                        "MOBILE_CANCEL_TOKEN_URL",
                                        "MOBILE_CREATE_TOKEN_URL",
                                        "MOBILE_REGISTERED_DEVICE_LIST",
                                        "MOBILE_FIX_DAMAGE_URL",
                                        "MOBILE_UNFIX_DAMAGE_URL",
                                        "MOBILE_FILE_SERVICE_BASE_URL",
                                        "MOBILE_DONT_SHOW_IF_ALL_OK",
                                        "MOBILE_CHANGEOVERS_ENABLED",
                                        "MOBILE_GET_RA_TYPES"}};
};
