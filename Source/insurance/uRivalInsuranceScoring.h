#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/qmExceptions.h"
#include "Common/uQuorvelBusinessObject.h"

#include <memory>

VCL_DECLARE_EXCEPTION(ERivalInsuranceScoring, EQuorvelBusinessObject)
VCL_DECLARE_EXCEPTION(ERivalInsuranceScoringManager, EqmBusinessComponentManager)

// The scheme's fixed lists; the index is the id that travels to the server.
namespace RivalLists {
// 0 "Unknown" .. 5 "Retired".
QString EmploymentStatusName(int AId);
// 0 "Uknown" (spelled so), 1 "Cash", 2 "Account", 3 "Credit or Debit Card".
QString PaymentMethodName(int AId);
inline constexpr int EmploymentStatusCount = 6;
inline constexpr int PaymentMethodCount = 4;
} // namespace RivalLists

// The scheme's scoring rules (RIVAL_SCORING_RULE); the lookups filter the rows by rule name.
class TRivalInsuranceScoring : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("ID"); }
    bool LoadAllScoringRules();

    QString GetID();
    int GetMIN_VALUE();
    int GetMAX_VALUE();
    int GetSCORE();
    // The subject of the unknown employment status error.
    QString DriverName;

    // SCORE of the matching row, 0 when none; id 0 raises ERivalInsuranceScoring.
    virtual int GetEmploymentStatusScore(int AStatusId);
    virtual int GetDriverAgeScore(int AAge);
    virtual int GetYearsSincePassedTestScore(int AYears);
    virtual int GetIDAgeScore(int AMonths);
    virtual int GetMethodOfPaymentScore(int APaymentId);
    // Shows only the rows of ARuleName, by MIN_VALUE; the filter stays set.
    void FilterRule(const QString& ARuleName);

private:
    int NumericScore(const QString& ARuleName, int AValue);
    int ListScore(const QString& ARuleName, const QString& AName);
};

// The scheme's excess bands (RIVAL_EXCESS_BAND).
class TRivalInsuranceExcess : public TQuorvelBusinessObject
{
    Q_OBJECT
public:
    using TQuorvelBusinessObject::TQuorvelBusinessObject;

    QString GetKeyFieldName() override { return QStringLiteral("ID"); }
    bool LoadExcesses();
};

class TRivalInsuranceScoringManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    // ERivalInsuranceScoringManager "Singleton violation for TRivalInsuranceScoringManager".
    explicit TRivalInsuranceScoringManager(TComponent* AOwner = nullptr);

    static TRivalInsuranceScoringManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override { return new TRivalInsuranceScoring(); }
    std::unique_ptr<TRivalInsuranceScoring> NewScoring();
    std::unique_ptr<TRivalInsuranceExcess> NewExcess();
};

TRivalInsuranceScoringManager* RivalInsuranceScoringManager();
