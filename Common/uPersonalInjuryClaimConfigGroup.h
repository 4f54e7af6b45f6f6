#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// The personal-injury claim service of the broker network.
class TPersonalInjuryClaimConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;
    // The workstation's own keys (its certificate files) live in this section of the ini.
    QString GetSectionName() override { return QStringLiteral("PersonalInjuryClaim"); }

private:
    const TConfigKeys m_enabled{this, QuorvelDBSettings(), {"PERSONAL_INJURY_CLAIM_ENABLED"}};

public:
    QM_SETTING_R(bool, PersonalInjuryClaimRegistered, "PERSONAL_INJURY_CLAIM_REGISTERED", QuorvelDBSettings, false)

private:
    const TConfigKeys m_register{this, QuorvelDBSettings(), {"PERSONAL_INJURY_CLAIM_URL_REGISTER"}};

public:
    QM_SETTING_R(QString, PersonalInjuryClaimURLReport, "PERSONAL_INJURY_CLAIM_URL_REPORT", QuorvelDBSettings,
                 "https://claims.ktn.example/accident/claim/logclaim")
    QM_SETTING_R(QString, PersonalInjuryClaimURLDocSellingNotes, "PERSONAL_INJURY_CLAIM_URL_DOC_SELLING_NOTES",
                 QuorvelDBSettings, "http://claims.ktn.example/accidentclaim/content/docs/selling_notes.html")

private:
    const TConfigKeys m_docs{
        this,
        QuorvelDBSettings(),
        {"PERSONAL_INJURY_CLAIM_URL_DOC_CONCEPT", "PERSONAL_INJURY_CLAIM_URL_DOC_TERMS_AND_CONDITIONS"}};

public:
    QM_SETTING_R(QString, PersonalInjuryClaimURLDocFAQ, "PERSONAL_INJURY_CLAIM_URL_DOC_FAQ", QuorvelDBSettings,
                 "http://broker.ktn.example/accidentclaim/content/docs/faq.html")
    // The workstation's client certificate for the claim service, as PEM files; the key file
    // readable by its owner only. Empty: no certificate is offered.
    QM_SETTING_RW(QString, PersonalInjuryClaimClientCertificateFile, "PERSONAL_INJURY_CLAIM_CLIENT_CERTIFICATE_FILE",
                  QuorvelIniSettings, "")
    QM_SETTING_RW(QString, PersonalInjuryClaimClientKeyFile, "PERSONAL_INJURY_CLAIM_CLIENT_KEY_FILE",
                  QuorvelIniSettings, "")
    // PEM authorities trusted for the claim service's certificate; empty: the system's roots.
    QM_SETTING_RW(QString, PersonalInjuryClaimCertificateAuthorityFile, "PERSONAL_INJURY_CLAIM_CA_FILE",
                  QuorvelIniSettings, "")
};
