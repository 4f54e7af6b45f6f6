/*
 * Looks up insurance scores in rule rows that are loaded once and then narrowed by rule name for
 * each lookup. LoadAllScoringRules must come first; a score method then filters the shared dataset
 * and either searches number bands or matches a list name, reading SCORE from the row the cursor
 * stopped on. Because the lookups share one filter and cursor, each one leaves the dataset showing
 * its own rule. The manager at the end creates the rule and excess objects and hands them to the
 * caller.
 */
#include "uRivalInsuranceScoring.h"

#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"

namespace RivalLists {

// The text is also the key that ListScore looks for in ACTUAL_VALUE, so rewording a name here
// stops it matching its rule row. An id outside 0..5 gives an empty string.
QString EmploymentStatusName(int AId)
{
    static const char* const names[EmploymentStatusCount] = {"Unknown",       "Full Time Employed",
                                                             "Part Time Employed", "Self Employed",
                                                             "Unemployed",    "Retired"};
    return AId >= 0 && AId < EmploymentStatusCount ? QString::fromLatin1(names[AId]) : QString();
}

QString PaymentMethodName(int AId)
{
    // The order fixes the ids: 2 is "Account", and moving an entry would change the meaning of ids
    // already in use.
    static const char* const names[PaymentMethodCount] = {"Uknown", "Cash", "Account", "Credit or Debit Card"};
    return AId >= 0 && AId < PaymentMethodCount ? QString::fromLatin1(names[AId]) : QString();
}

} // namespace RivalLists

namespace {

bool OpenNamed(TQuorvelBusinessObject& AObject, const QString& AQueryName)
{
    TQuorvelDataProvider* provider = AObject.GetDataProvider();
    TDataSet* rows = provider->SelectDataset(AQueryName, QString(), false);
    // Closing first makes a repeated load run the query again instead of keeping the rows already
    // open.
    rows->Close();
    return provider->OpenWithParams(rows, {});
}

} // namespace

bool TRivalInsuranceScoring::LoadAllScoringRules()
{
    return OpenNamed(*this, QStringLiteral("TRivalInsuranceScoring.LoadAllScoringRules"));
}

QString TRivalInsuranceScoring::GetID()
{
    return GetFieldValue(QStringLiteral("ID")).toString();
}

int TRivalInsuranceScoring::GetMIN_VALUE()
{
    return GetFieldAsInteger(QStringLiteral("MIN_VALUE"));
}

int TRivalInsuranceScoring::GetMAX_VALUE()
{
    return GetFieldAsInteger(QStringLiteral("MAX_VALUE"));
}

int TRivalInsuranceScoring::GetSCORE()
{
    return GetFieldAsInteger(QStringLiteral("SCORE"));
}

void TRivalInsuranceScoring::FilterRule(const QString& ARuleName)
{
    TDataSet* rows = GetDataset();
    // The old filter is switched off before its text is replaced, and the new one takes effect
    // only when it is complete.
    rows->SetFiltered(false);
    QString quoted = ARuleName;
    // A quote inside the name is doubled, as the filter syntax needs, so it does not end the text
    // early.
    quoted.replace(u'\'', QStringLiteral("''"));
    rows->SetFilter(QStringLiteral("RULE_NAME = '") + quoted + u'\'');
    rows->SetFiltered(true);
    rows->SetIndexFieldNames(QStringLiteral("MIN_VALUE"));
}

int TRivalInsuranceScoring::NumericScore(const QString& ARuleName, int AValue)
{
    FilterRule(ARuleName);
    TDataSet* rows = GetDataset();
    // A band includes its minimum but not its maximum. With bands 21 to 25 and 25 to 70, the value
    // 25 fails 25 < 25 in the first and takes the score of the second. Where bands overlap, the
    // one with the lower minimum wins.
    for (rows->First(); !rows->Eof(); rows->Next())
        if (GetMIN_VALUE() <= AValue && AValue < GetMAX_VALUE())
            return GetSCORE();
    return 0;
}

int TRivalInsuranceScoring::ListScore(const QString& ARuleName, const QString& AName)
{
    FilterRule(ARuleName);
    // Locate moves the cursor to the match, which is why GetSCORE can read the score straight
    // after it. Upper and lower case are treated alike.
    return GetDataset()->Locate(QStringLiteral("ACTUAL_VALUE"), AName, loCaseInsensitive) ? GetSCORE() : 0;
}

int TRivalInsuranceScoring::GetEmploymentStatusScore(int AStatusId)
{
    // Id 0 is rejected before the filter is touched. DriverName must be set beforehand for the
    // message to name the driver.
    if (AStatusId == 0)
        throw ERivalInsuranceScoring(DriverName + QStringLiteral(" has an unknown employment status. This needs to be "
                                                                 "corrected before the Insurance can be scored."));
    return ListScore(QStringLiteral("EMPLOYMENT_STATUS"), RivalLists::EmploymentStatusName(AStatusId));
}

int TRivalInsuranceScoring::GetDriverAgeScore(int AAge)
{
    return NumericScore(QStringLiteral("DRIVER_AGE"), AAge);
}

int TRivalInsuranceScoring::GetYearsSincePassedTestScore(int AYears)
{
    return NumericScore(QStringLiteral("YEARS_SINCE_PASSED_TEST"), AYears);
}

int TRivalInsuranceScoring::GetIDAgeScore(int AMonths)
{
    return NumericScore(QStringLiteral("ID_AGE"), AMonths);
}

int TRivalInsuranceScoring::GetMethodOfPaymentScore(int APaymentId)
{
    // Id 0 stops the scoring instead of passing as a score of 0, which is also what an unmatched
    // name gives.
    if (APaymentId == 0)
        throw ERivalInsuranceScoring(QStringLiteral(
            "This booking has an unknown payment method, or a payment has not been taken. This needs to be corrected "
            "before the Insurance can be scored."));
    return ListScore(QStringLiteral("METHOD_OF_PAYMENT"), RivalLists::PaymentMethodName(APaymentId));
}

bool TRivalInsuranceExcess::LoadExcesses()
{
    return OpenNamed(*this, QStringLiteral("TRivalInsuranceExcess.LoadExcesses"));
}

TRivalInsuranceScoringManager::TRivalInsuranceScoringManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw ERivalInsuranceScoringManager(AMessage); })
{}

TRivalInsuranceScoringManager* TRivalInsuranceScoringManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TRivalInsuranceScoringManager>();
}

std::unique_ptr<TRivalInsuranceScoring> TRivalInsuranceScoringManager::NewScoring()
{
    // The cast relies on CreateBusinessComponent making a TRivalInsuranceScoring; an override that
    // returns another type would break it. The caller owns the result.
    return std::unique_ptr<TRivalInsuranceScoring>(static_cast<TRivalInsuranceScoring*>(CreateBusinessComponent()));
}

std::unique_ptr<TRivalInsuranceExcess> TRivalInsuranceScoringManager::NewExcess()
{
    // Made directly, because CreateBusinessComponent makes only scoring objects.
    return std::make_unique<TRivalInsuranceExcess>();
}

TRivalInsuranceScoringManager* RivalInsuranceScoringManager()
{
    return TQmComponentManager::GetInstance<TRivalInsuranceScoringManager>();
}
