/*
 * Gives typed access to the scheme's switches, product name, help line and day limit, and lists
 * its address and policy keys by name only. Typed settings and key lists alternate, and since C++
 * initialises members in declaration order, regrouping them changes the order of registration.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The VIS insurance scheme.
class TVISSettingsConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

private:
    const TConfigKeys m_addresses{
        this,
        QuorvelDBSettings(),
        {"VIS_BASE_HTTP_ADDRESS", "VIS_CLAIM_DOCS_ADDRESS", "VIS_RISK_QUOTE_ADDRESS", "VIS_MI_REPORTS_ADDRESS"}};

public:
    // Separate from VIS_ENABLED, which is listed below by name and has no typed getter here.
    QM_SETTING_R(bool, VISRegistered, "VIS_REGISTERED", QuorvelDBSettings, false)

private:
    const TConfigKeys m_registration{this, QuorvelDBSettings(), {"VIS_REGISTRATION_ADDRESS", "VIS_ENABLED"}};

public:
    QM_SETTING_R(QString, VISProductName, "VIS_PRODUCT_NAME", QuorvelDBSettings, "Tarnway")
    QM_SETTING_R(int, VISType, "VIS_TYPE", QuorvelDBSettings, 0)
    QM_SETTING_R(bool, VISDefaultHOI, "VIS_DEFAULT_HOI", QuorvelDBSettings, true)
    QM_SETTING_R(bool, VISCheckOnConfirm, "VIS_CHECK_ON_CONFIRM", QuorvelDBSettings, true)

private:
    const TConfigKeys m_cover{
        this,
        QuorvelDBSettings(),
        {"VIS_TERMINATE_INSURANCE_ADDRESS", "VIS_START_INSURANCE_ADDRESS", "VIS_GREEN_CARD_ADDRESS",
         "VIS_RISK_MANUAL_REFERRAL_ADDRESS", "VIS_EXTEND_INSURANCE_ADDRESS", "VIS_POLICY_NO",
         "VIS_UPDATE_COMPANY_DETAILS", "VIS_CLAIM_NO_MASK", "VIS_OFFLINE_REFERRAL_ADDRESS",
         "VIS_RISK_MANUAL_REFERRAL_BACK_DATED_CHECKOUT_ADDRESS"}};

public:
    // Empty until a number is stored, so a caller that shows it must cope with an empty text.
    QM_SETTING_R(QString, VISHelpLineNo, "VIS_HELP_LINE_NO", QuorvelDBSettings, QString())
    QM_SETTING_R(int, VISPopulateAnswersFromPreviousAnswersDaysAllowed,
                 "VIS_POPULATE_ANSWERS_FROM_PREVIOUS_ANSWERS_DAYS_ALLOWED", QuorvelDBSettings, 120)
    QM_SETTING_R(bool, VISDefaultCOI, "VIS_DEFAULT_COI", QuorvelDBSettings, true)
    QM_SETTING_R(bool, VISCOIEnabled, "VIS_COI_ENABLED", QuorvelDBSettings, false)
};
