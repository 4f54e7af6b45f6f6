/*
 * Loads VAT rates by period, tax code or date and answers which percent applies to a client. The
 * load methods share Load, which drops the period filter, selects the query and wraps errors. The
 * manager's lookups each use a fresh TVatRate, so they leave a caller's rows alone. Their results
 * keep three cases apart: a stored rate, 0 for a client exempt from VAT, and MissingPercent when
 * no rate is found.
 */
#include "Source/billing/uVatRate.h"
#include "Source/billing/uVatCalculator.h"

#include "Common/uQuorvelDataProvider.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/DateTime.h"

void TVatRate::Load(const QString& AQueryName, const QVariantList& AParams, const QString& AMessage, bool AOpen)
{
    // A filter left from earlier rows would hide those of another period in the new result.
    ClearPeriodFilter();
    try {
        TQuorvelDataProvider* p = GetDataProvider();
        TDataSet* ds = p->SelectDataset(AQueryName, QString(), false);
        if (AOpen)
            p->OpenWithParams(ds, AParams);
    } catch (const Exception& e) {
        // AMessage must arrive with just %1 open, which takes the error text.
        throw EVatRateManager(AMessage.arg(e.Message()));
    }
}

void TVatRate::LoadAllVatRates(bool AOpen)
{
    Load(QStringLiteral("TVatRate.LoadAllVatRates"), {}, QStringLiteral("Unable to load vat rates: %1"), AOpen);
}

void TVatRate::LoadVatRatesByVatPeriodID(const QString& AVatPeriodID)
{
    // The last argument puts a %1 back for Load to fill. For period P1 the text passed on ends in
    // "P1": %1.
    Load(QStringLiteral("TVatRate.LoadVatRatesByVatPeriodID"), {AVatPeriodID},
         QStringLiteral("Unable to load vat rates for vat period id \"%1\": %2")
             .arg(AVatPeriodID, QStringLiteral("%1")));
}

void TVatRate::LoadVatRatesByVatPeriodIDAndTaxCode(const QString& AVatPeriodID, const QString& ATaxCode)
{
    Load(QStringLiteral("TVatRate.LoadVatRatesByVatPeriodIDAndTaxCode"), {AVatPeriodID, ATaxCode},
         QStringLiteral("Unable to load vat rates for vat period id \"%1\" and tax code \"%2\": %3")
             .arg(AVatPeriodID, ATaxCode, QStringLiteral("%1")));
}

void TVatRate::LoadVatRatesForDate(TDateTime ADate)
{
    Load(
        QStringLiteral("TVatRate.LoadVatRatesForDate"), {QVariant::fromValue(ADate)},
        QStringLiteral("Unable to load vat rates for date \"%1\": %2").arg(DateTimeToStr(ADate), QStringLiteral("%1")));
}

void TVatRate::FilterByVatPeriod(const QString& AVatPeriodID)
{
    TDataSet* ds = GetDataset();
    if (ds->Filtered() && m_filterPeriodID == AVatPeriodID)
        return;
    // The filter handler reads this member for each record, so it is set before filtering is
    // switched on.
    m_filterPeriodID = AVatPeriodID;
    ds->SetOnFilterRecord([this](TDataSet* ADataSet, bool& AAccept) {
        AAccept = ADataSet->FieldByName(QStringLiteral("VAT_PERIOD_ID"))->AsString() == m_filterPeriodID;
    });
    ds->SetFiltered(true);
}

void TVatRate::ClearPeriodFilter()
{
    TDataSet* ds = GetDataset();
    m_filterPeriodID.clear();
    // Only the filtering is switched off; the handler stays attached until FilterByVatPeriod
    // replaces it.
    if (ds && ds->Filtered())
        ds->SetFiltered(false);
}

bool TVatRate::LocateTaxCode(const QString& ATaxCode)
{
    // A match stays the current row, so the caller can read its fields straight away. Case is
    // ignored, so "s" finds "S", and rows hidden by the period filter are not seen.
    for (First(); !Eof(); Next())
        if (GetFieldAsString(QStringLiteral("TAX_CODE")).compare(ATaxCode, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TVatRate::DoPost()
{
    // Not every query need return this column, so its existence is tested before its value is
    // read. An empty start date becomes today's date.
    if (FieldExists(QStringLiteral("VAT_PERIOD_START_DATE"))
        && GetFieldValue(QStringLiteral("VAT_PERIOD_START_DATE")).isNull())
        SetFieldValue(QStringLiteral("VAT_PERIOD_START_DATE"), QVariant::fromValue(Date()));
    TQuorvelBusinessObject::DoPost();
}

void TVatRate::DoAfterAppend()
{
    QString key;
    GeneratePkey(key);
    SetPkey(key);
}

TVatRateManager::TVatRateManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw EVatRateManager(AMessage); })
{}

TVatRateManager* TVatRateManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TVatRateManager>();
}

std::unique_ptr<TVatRate> TVatRateManager::NewVatRate()
{
    return std::unique_ptr<TVatRate>(static_cast<TVatRate*>(CreateBusinessComponent()));
}

bool TVatRateManager::ClientPaysVat(const QString& AClientNo)
{
    // A blank or unknown client number counts as paying VAT; exemption needs a client row with a
    // nonzero NoVATClient, such as -1.
    if (AClientNo.isEmpty())
        return true;
    TQuorvelBusinessObject client;
    TQuorvelDataProvider* p = client.GetDataProvider();
    p->OpenWithParams(p->SelectDataset(QStringLiteral("TClient.LoadClient"), QString(), false), {AClientNo});
    if (client.IsEmpty())
        return true;
    return client.GetFieldAsInteger(QStringLiteral("NoVATClient")) == 0;
}

void TVatRateManager::GetVatRateAndPeriod(Currency& ARate, QString& AVatPeriodID, const QString& AClientNo,
                                          const QString& ATaxCode, TDateTime ADate)
{
    // An exempt client leaves with these values: rate 0 and no period.
    ARate = Currency(0);
    AVatPeriodID.clear();
    if (!ClientPaysVat(AClientNo))
        return;
    std::unique_ptr<TVatRate> rate = NewVatRate();
    rate->LoadVatRatesForDate(ADate);
    // No rate is no 0 %: the rates editor stores a 0 as a row of its own.
    ARate = TVatCalculator::MissingPercent;
    // When the code has no row, the caller gets MissingPercent and an empty period id.
    // TVatCalculator refuses that percent, so a missing rate cannot pass as 0 %.
    if (!rate->LocateTaxCode(ATaxCode))
        return;
    ARate = Currency(rate->GetVatRateValue());
    AVatPeriodID = rate->GetVatPeriodID();
}

Currency TVatRateManager::GetVatRateForPeriodAndTaxCode(const QString& AVatPeriodID, const QString& ATaxCode)
{
    std::unique_ptr<TVatRate> rate = NewVatRate();
    rate->LoadVatRatesByVatPeriodIDAndTaxCode(AVatPeriodID, ATaxCode);
    if (rate->IsEmpty())
        return TVatCalculator::MissingPercent;
    // If several rows match, the first one decides.
    rate->First();
    return Currency(rate->GetVatRateValue());
}

Currency TVatRateManager::GetVatRateForTaxCode(const QString& ATaxCode, const QString& AClientNo, TDateTime ADate)
{
    Currency value;
    QString period;
    GetVatRateAndPeriod(value, period, AClientNo, ATaxCode, ADate);
    // The period id is dropped, but MissingPercent is passed on, so callers have to expect it
    // beside real percents.
    return value;
}
