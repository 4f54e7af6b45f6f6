#pragma once

#include "Common/qmComponentManager.h"
#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <memory>

class TDataSet;
class TMWClientQuery;

VCL_DECLARE_EXCEPTION(EKTNAutoSchemeManager, EqmBusinessComponentManager)

// The hire company's settings for the broker network's auto scheme: one row.
class TKTNAutoScheme : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    // EKTNAutoSchemeManager "Unable to load Lookup Data %s".
    void Load();
};

// The allowed values of the scheme's choices by context, and the network's net rates.
class TKTNAutoSchemeLookupData : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    explicit TKTNAutoSchemeLookupData(TqmBusinessComponent* AParent = nullptr);
    ~TKTNAutoSchemeLookupData() override;

    // EKTNAutoSchemeManager "Unable to load Lookup Data %s".
    void Load();
    // The context's values joined by ",".
    QString GetContextValues(const QString& AContext);
    QString GetMaxCreditDays() { return GetContextValues(QStringLiteral("MAX_CREDIT_DAYS")); }
    // KTN_SCHEME_NET_RATES and NET_RATE_NAME, opened on the first call and kept.
    TDataSet* GetKTNNetTariffRates();

private:
    std::unique_ptr<TMWClientQuery> m_netRates;
};

// EKTNAutoSchemeManager "Singleton violation for TKTNAutoSchemeManager" for a second one.
class TKTNAutoSchemeManager : public TQmComponentManager
{
    Q_OBJECT
public:
    explicit TKTNAutoSchemeManager(TComponent* AOwner = nullptr);
    static TKTNAutoSchemeManager* GetInstance();

    std::unique_ptr<TKTNAutoScheme> NewAutoScheme() { return std::make_unique<TKTNAutoScheme>(); }
    std::unique_ptr<TKTNAutoSchemeLookupData> NewLookupData() { return std::make_unique<TKTNAutoSchemeLookupData>(); }
    // The setup window, modal, freed afterwards.
    void ShowAutoSchemeSetup();
};
