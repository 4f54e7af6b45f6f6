/*
 * Describes the settings for client records: which details must be filled in, how photos,
 * attachments and licence checks are handled, and what new clients start with. Each line joins an
 * accessor to a key in the database repository and to a default. Most defaults are plain values,
 * but the two order-reference settings for new private and new company clients take theirs from an
 * older shared setting through its getter. Registration is overridden at the end of the class, so
 * that a failure there does not reach the caller as an Exception.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The rules of client records.
class TClientDetailsSettingsConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    // The defaults decide what is asked for where nothing is stored. In this first run of settings
    // the second identification, the occupation and the source of client start as required, while
    // the email address, employer details, licence issue number, mobile phone and both photos
    // start as optional. Changing a default thus changes the rule for installations that never
    // stored the key. CLIENT_DETAIL_SOURCE_OF_CLIENT_MANDATORY is written without the S after
    // DETAIL, unlike its neighbours, and must stay so to match stored values.
    QM_SETTING_RW(bool, ClientUsePreviousAsSourceAfterOneHire, "CLIENT_USE_PREVIOUS_AS_SOURCE_AFTER_ONE_HIRE",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(QString, DefaultLicencingAuthority, "DEFAULT_LICENCING_AUTHORITY", QuorvelDBSettings, "DVLA")
    QM_SETTING_RW(bool, ClientSecondIdentificationRequired, "CLIENT_SECOND_IDENTIFICATION_REQUIRED", QuorvelDBSettings,
                  true)
    QM_SETTING_RW(bool, ClientDetailsEmailAddressMandatory, "CLIENT_DETAILS_EMAIL_ADDRESS_MANDATORY", QuorvelDBSettings,
                  false)
    QM_SETTING_RW(bool, ClientDetailsEmployerNameMandatory, "CLIENT_DETAILS_EMPLOYER_NAME_MANDATORY", QuorvelDBSettings,
                  false)
    QM_SETTING_RW(bool, ClientDetailsEmployerAddressMandatory, "CLIENT_DETAILS_EMPLOYER_ADDRESS_MANDATORY",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, ClientDetailsEmployerTelephoneMandatory, "CLIENT_DETAILS_EMPLOYER_TELEPHONE_MANDATORY",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, ClientDetailsOccupationMandatory, "CLIENT_DETAILS_OCCUPATION_MANDATORY", QuorvelDBSettings,
                  true)
    QM_SETTING_RW(bool, ClientDetailsLicenceIssueNoMandatory, "CLIENT_DETAILS_LICENCE_ISSUE_NO_MANDATORY",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, ClientDetailSourceOfClientMandatory, "CLIENT_DETAIL_SOURCE_OF_CLIENT_MANDATORY",
                  QuorvelDBSettings, true)
    // The older key both order-reference defaults fall back to.
    QM_SETTING_R(bool, ClientDetailsOrderRefDefaultsToMandatoryForNewClients,
                 "CLIENT_DETAILS_ORDER_REF_DEFAULTS_TO_MANDATORY_FOR_NEW_CLIENTS", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, ClientDetailsMobilePhoneNoMandatory, "CLIENT_DETAILS_MOBILE_PHONE_NO_MANDATORY",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, ClientDetailsTrackChanges, "CLIENT_DETAILS_TRACK_CHANGES", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, ClientPhotoMandatory, "CLIENT_PHOTO_MANDATORY", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, AddDriverPhotoMandatory, "ADD_DRIVER_PHOTO_MANDATORY", QuorvelDBSettings, false)
    QM_SETTING_RW(bool, ClientCheckForBadRiskOnCheckout, "CLIENT_CHECK_FOR_BAD_RISK_ON_CHECKOUT", QuorvelDBSettings,
                  true)
    QM_SETTING_RW(bool, ClientAttachmentsEnabled, "CLIENT_ATTACHMENTS_ENABLED", QuorvelDBSettings, false)

private:
    // Keys without a typed accessor in this class: three documents (paper licence, photo card,
    // second ID) for each of two kinds of driver, which makes six. Data members are initialised in
    // the order they are declared, whatever their access section, so the place of this list
    // between the two public runs is part of the order and moving it can change when its keys are
    // set up.
    const TConfigKeys m_registeredOnly{
        this,
        QuorvelDBSettings(),
        {"CLIENT_ATTACHMENTS_ENFORCE_MAIN_DRIVER_PAPER_LICENCE", "CLIENT_ATTACHMENTS_ENFORCE_MAIN_DRIVER_PHOTO_CARD",
         "CLIENT_ATTACHMENTS_ENFORCE_MAIN_DRIVER_SECOND_ID", "CLIENT_ATTACHMENTS_ENFORCE_ADD_DRIVER_PAPER_LICENCE",
         "CLIENT_ATTACHMENTS_ENFORCE_ADD_DRIVER_PHOTO_CARD", "CLIENT_ATTACHMENTS_ENFORCE_ADD_DRIVER_SECOND_ID"}};

public:
    // The settings go on in a second public run. For the two order-reference settings further
    // down, a value stored under the new key counts first, and otherwise the lambda asks the older
    // setting. With the older key true and only the private key stored as false, private clients
    // get false and company clients get true; with none of the three stored, both get false. The
    // lambdas capture this, so they must not be called after the group is gone. The licence check
    // period is counted in weeks: the default 28 is 196 days.
    QM_SETTING_RW(bool, ClientAttachmentsDeleteOriginalFile, "CLIENT_ATTACHMENTS_DELETE_ORIGINAL_FILE",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, ClientDefaultBillingScheduleForPrivate, "CLIENT_DEFAULT_BILLING_SCHEDULE_FOR_PRIVATE",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, ClientDefaultBillingScheduleForCompany, "CLIENT_DEFAULT_BILLING_SCHEDULE_FOR_COMPANY",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, ClientDefaultBillingScheduleForAccount, "CLIENT_DEFAULT_BILLING_SCHEDULE_FOR_ACCOUNT",
                  QuorvelDBSettings, false)
    QM_SETTING_RW(bool, ClientDetailsOrderRefDefaultsToMandatoryForNewPrivateClients,
                  "CLIENT_DETAILS_ORDER_REF_DEFAULTS_TO_MANDATORY_FOR_NEW_PRIVATE_CLIENTS", QuorvelDBSettings,
                  [this] { return GetClientDetailsOrderRefDefaultsToMandatoryForNewClients(); })
    QM_SETTING_RW(bool, ClientDetailsOrderRefDefaultsToMandatoryForNewCompanyClients,
                  "CLIENT_DETAILS_ORDER_REF_DEFAULTS_TO_MANDATORY_FOR_NEW_COMPANY_CLIENTS", QuorvelDBSettings,
                  [this] { return GetClientDetailsOrderRefDefaultsToMandatoryForNewClients(); })
    QM_SETTING_R(bool, ClientDetailsNationalInsuranceNoVisible, "CLIENT_DETAILS_NATIONAL_INSURANCE_NO_VISIBLE",
                 QuorvelDBSettings, false)
    QM_SETTING_RW(bool, ClientDetailsHomePhoneNoMandatory, "CLIENT_DETAILS_HOME_PHONE_NO_MANDATORY", QuorvelDBSettings,
                  true)
    QM_SETTING_R(bool, ClientDetailsUseNewGrabber, "CLIENT_DETAILS_USE_NEW_GRABBER", QuorvelDBSettings, false)
    QM_SETTING_RW(QString, ClientDetailsNewGrabberWebcam, "CLIENT_DETAILS_NEW_GRABBER_WEBCAM", QuorvelDBSettings,
                  QString())
    QM_SETTING_RW(QString, ClientDetailsNewGrabberFormat, "CLIENT_DETAILS_NEW_GRABBER_FORMAT", QuorvelDBSettings,
                  QString())
    QM_SETTING_RW(int, ClientDetailsLicenceCheckLastsForWeeks, "CLIENT_DETAILS_LICENCE_CHECK_LASTS_FOR_WEEKS",
                  QuorvelDBSettings, 28)
    QM_SETTING_RW(bool, ClientDetailsLicenceCheckEnforce, "CLIENT_DETAILS_LICENCE_CHECK_ENFORCE", QuorvelDBSettings,
                  false)
    QM_SETTING_RW(bool, ClientAutoCreateAccount, "CLIENT_AUTO_CREATE_ACCOUNT", QuorvelDBSettings, false)
    QM_SETTING_RW(QString, ClientAccountRefPrefix, "CLIENT_ACCOUNT_REF_PREFIX", QuorvelDBSettings, "Z")
    QM_SETTING_RW(bool, ClientAccountRefEnabled, "CLIENT_ACCOUNT_REF_ENABLED", QuorvelDBSettings, false)

protected:
    // A failure while binding is shown, not raised; the keys bound before it stay.
    void RegisterSettings() override;
};
