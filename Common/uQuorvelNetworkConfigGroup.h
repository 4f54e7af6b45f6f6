/*
 * Binds each setting of the network to a key of the database settings with a type and a default,
 * and derives the hire address and the driver-risk state from them. The private key lists name
 * further keys without a typed getter or a default. They stand between the settings, and since C++
 * constructs members in declaration order, moving one changes the order of construction.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

#include "vcl/DateTime.h"

// The online network and its driver-risk checks.
class TQuorvelNetworkConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    // The main switch, read by IsDriverRiskEnabled and through it by IsDriverRiskActiveOn.
    QM_SETTING_RW(bool, QuorvelNetworkDriverRiskEnabled, "QUORVEL_NETWORK_DRIVER_RISK_ENABLED", QuorvelDBSettings, true)
    // A format with one "%s" for the token.
    QM_SETTING(QString, QuorvelNetworkInterCompanyHireWebAddress, "QUORVEL_NETWORK_INTER_COMPANY_HIRE_WEB_ADDRESS",
               QuorvelDBSettings, "?token=%s&view=createreservation")

private:
    // No member of this class reads the message board address.
    const TConfigKeys m_messageBoard{this, QuorvelDBSettings(), {"QUORVEL_NETWORK_MESSAGE_BOARD_WEB_ADDRESS"}};

public:
    // Four separate switches for check-in, return, confirmation and check-out, all on by default.
    // IsDriverRiskActiveOn does not consult them.
    QM_SETTING_RW(bool, QuorvelNetworkDriverRiskAskOnCheckin, "QUORVEL_NETWORK_DRIVER_RISK_ASK_ON_CHECKIN",
                  QuorvelDBSettings, true)
    QM_SETTING_RW(bool, QuorvelNetworkDriverRiskAskOnReturn, "QUORVEL_NETWORK_DRIVER_RISK_ASK_ON_RETURN",
                  QuorvelDBSettings, true)
    QM_SETTING_RW(bool, QuorvelNetworkDriverRiskCheckOnConfirm, "QUORVEL_NETWORK_DRIVER_RISK_CHECK_ON_CONFIRM",
                  QuorvelDBSettings, true)
    QM_SETTING_RW(bool, QuorvelNetworkDriverRiskCheckOnCheckOut, "QUORVEL_NETWORK_DRIVER_RISK_CHECK_ON_CHECK_OUT",
                  QuorvelDBSettings, true)

private:
    const TConfigKeys m_wsdl{
        this, QuorvelDBSettings(), {"QUORVEL_NETWORK_DRIVER_RISK_WSDL", "QUORVEL_NETWORK_USER_SERVICE_WSDL"}};

public:
    // The hire address is appended with nothing between, so the closing slash of this default is
    // what separates the two.
    QM_SETTING_R(QString, QuorvelNetworkVaadinBaseAddress, "QUORVEL_NETWORK_VAADIN_BASE_ADDRESS", QuorvelDBSettings,
                 "http://api.quorvel.example/quorvel-maven/")
    // A day number of the date-time scale.
    QM_SETTING(int, QuorvelNetworkDriverRiskCommencedOn, "QUORVEL_NETWORK_DRIVER_RISK_COMMENCED_ON", QuorvelDBSettings,
               0)
    TDateTime GetQuorvelNetworkDriverRiskCommencedOn() const
    {
        // The default 0 is day zero of the scale, so while no day is stored IsDriverRiskActiveOn
        // holds for every date from day 1 on, provided the checks are enabled.
        return TDateTime(QuorvelNetworkDriverRiskCommencedOnSetting.Get());
    }

private:
    const TConfigKeys m_retrospectiveText{
        this, QuorvelDBSettings(), {"QUORVEL_NETWORK_DRIVER_RISK_RETROSPECTIVE_TEXT"}};

public:
    // Not taken into account by IsDriverRiskActiveOn.
    QM_SETTING_R(bool, QuorvelNetworkDriverRiskRetrospectiveAllowed,
                 "QUORVEL_NETWORK_DRIVER_RISK_RETROSPECTIVE_ALLOWED", QuorvelDBSettings, true)
    QM_SETTING_RW(bool, QuorvelNetworkRiskPostcodeMandatory, "QUORVEL_NETWORK_RISK_POSTCODE_MANDATORY",
                  QuorvelDBSettings, true)
    QM_SETTING_RW(bool, QuorvelNetworkRiskDOBMandatory, "QUORVEL_NETWORK_RISK_DOB_MANDATORY", QuorvelDBSettings, true)

private:
    // Only the first of these keys carries the group's usual prefix; a search by that prefix
    // misses the others.
    const TConfigKeys m_risk{this,
                             QuorvelDBSettings(),
                             {"QUORVEL_NETWORK_AUTO_USE_LAST_INSPECTION_IF_LESS_THAN_HOURS_OLD", "RISK_BASE_ADDRESS",
                              "RISK_VISIBILITY_LEVELS", "RISK_INCIDENT_TYPE", "RISK_PERFORM_RISK_CHECK",
                              "RISK_CHECK_REST", "RISK_REPORT_INCIDENT_ADDRESS"}};

private:
    const TConfigKeys m_web{
        this, QuorvelDBSettings(), {"GOOGLE_MAPS_KEY", "QVLWEB2_ACCEPT", "QVLWEB2_REJECT", "QVLWEB2_BASE_ADDRESS"}};

public:
    // The base address followed by the hire address formatted with the token; EConvertError
    // when the stored format does not take one text.
    QString GetInterCompanyHireURL(const QString& AToken) const;
    // Says nothing about the start day; a decision about a given date needs IsDriverRiskActiveOn.
    bool IsDriverRiskEnabled() const { return GetQuorvelNetworkDriverRiskEnabled(); }
    // Enabled, and commenced on a day before ADate's day.
    bool IsDriverRiskActiveOn(TDateTime ADate) const;
};
