/*
 * Creates tariff objects, serves the unit and day look-up tables, and copies templates and
 * tariffs. The two copies are linked: CopyTemplateTo writes the old period's key into each new
 * period, and CopyTariff uses that link to move a price cell to its new period. A copy to a new
 * template therefore needs the template copied first. CopyTemplateTo saves its result, while
 * CopyTariff leaves saving to the caller. Prices are text with prefix letters, which ScaleRate
 * takes apart and puts together again.
 */
#include "Source/tariffs/uTariffManager.h"

#include "Common/quorvel.common.logging.h"
#include "Common/uCollectionRevision.h"
#include "Common/uMemTableDefinition.h"
#include "Pricing/uQuorvelDayCalculator.h"
#include "Source/tariffs/uGraceDayConfigurationRuleSource.h"
#include "Pricing/uRateInterpreter.h"
#include "Source/tariffs/uTariff.h"
#include "Source/tariffs/uTariffItem.h"
#include "Source/tariffs/uTariffTemplateItem.h"
#include "memtable/Field.h"
#include "vcl/Currency.h"
#include "vcl/Variants.h"
#include "Source/tariffs/uTariffPeriod.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "memtable/kbmMemTable.h"

namespace {

struct TUnit
{
    const char* Code;
    const char* Description;
};
// The order must stay that of TUnitIndex, because a position in this array is used as the unit
// index: "C" stands at 2, which is utDays.
constexpr TUnit Units[] = {{"D", "Specific"}, {"B", "Hours"}, {"C", "Days"}, {"M", "Months"}, {"X", "Extra Days"}};
// The position becomes the DayID, so Wed is day 4 and 0 is no day.
constexpr const char* Days[] = {"None", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

} // namespace

TTariffManager::TTariffManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject,
                                  [](const QString& AMessage) { throw ETariffManager(AMessage); })
{}

// Defined here because deleting the unique_ptr members needs the complete TkbmMemTable, which the
// header only declares.
TTariffManager::~TTariffManager() = default;

TTariffManager* TTariffManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TTariffManager>();
}

TqmBusinessComponent* TTariffManager::CreateBusinessComponent()
{
    return new TTariff();
}

std::unique_ptr<TTariffTemplate> TTariffManager::NewTariffTemplate()
{
    return std::make_unique<TTariffTemplate>();
}

std::unique_ptr<TTariffPeriod> TTariffManager::NewTariffPeriod()
{
    return std::make_unique<TTariffPeriod>();
}

std::unique_ptr<TTariff> TTariffManager::NewTariff()
{
    // The cast is unchecked, so an override of CreateBusinessComponent must go on returning a
    // TTariff.
    return std::unique_ptr<TTariff>(static_cast<TTariff*>(CreateBusinessComponent()));
}

TkbmMemTable* TTariffManager::GetPeriodUnitTable()
{
    // Filled on the first call and owned by the manager. Callers share one table and so one row
    // position: it stands on the first row after filling, and later calls return it wherever it
    // was left.
    if (!m_unitTable) {
        m_unitTable.reset(MemTableManager()->CreateMemTable(18));
        for (const TUnit& u : Units)
            m_unitTable->AppendRecord({QString::fromLatin1(u.Code), QString::fromLatin1(u.Description)});
        m_unitTable->First();
    }
    return m_unitTable.get();
}

TkbmMemTable* TTariffManager::GetPeriodDayTable()
{
    if (!m_dayTable) {
        m_dayTable.reset(MemTableManager()->CreateMemTable(19));
        for (int i = 0; i < 8; ++i)
            m_dayTable->AppendRecord({i, QString::fromLatin1(Days[i])});
        m_dayTable->First();
    }
    return m_dayTable.get();
}

int TTariffManager::UnitIndexOf(const QString& ACode)
{
    // The comparison is exact, case included: "M" gives 3 and "m" gives -1.
    for (int i = 0; i < int(std::size(Units)); ++i)
        if (ACode == QLatin1String(Units[i].Code))
            return i;
    return -1;
}

QString TTariffManager::UnitCodeAt(int AIndex)
{
    return AIndex >= 0 && AIndex < int(std::size(Units)) ? QString::fromLatin1(Units[AIndex].Code) : QString();
}

void TTariffManager::UpdateTariffCacheRevision()
{
    QString revision;
    // The new revision comes back in the last argument and is not needed here.
    TCollectionRevisionManager::GetInstance()->UpdateRevision(QStringLiteral("TARIFF_CACHE"), QString(), revision);
}

bool TTariffManager::HasSupplierTariff(const QString& ATariffNo)
{
    std::unique_ptr<TTariff> tariff = NewTariff();
    tariff->LoadTariffByTariffID(ATariffNo, false);
    if (tariff->IsEmpty())
        return false;
    return !tariff->GetSupplierTariffNo().isEmpty();
}

bool TTariffManager::IsNewRate(const QString& ARate)
{
    std::unique_ptr<TTariff> tariff = NewTariff();
    tariff->LoadTariffByRate(ARate, true);
    return tariff->IsEmpty();
}

int TTariffManager::CalculateChargeableDays(int AGraceMinutes, const QString& AClientID, TDateTime AStart,
                                            TDateTime AEnd)
{
    // Declared before the calculator, which gets a pointer to it, so that it is destroyed after
    // it.
    TGraceDayConfigurationRuleSource source;
    auto calculator = std::make_unique<TQuorvelDayCalculator>(&source);
    return calculator->CalculateChargeableDays(AGraceMinutes, AClientID, AStart, AEnd);
}

void TTariffManager::CopyTemplate(const QString& ANewName, const QString& ASourceKey, QString& ANewKey)
{
    std::unique_ptr<TTariffTemplate> source = NewTariffTemplate();
    std::unique_ptr<TTariffTemplate> target = NewTariffTemplate();
    source->LoadTariffTemplateByID(ASourceKey, true);
    CopyTemplateTo(ANewName, source.get(), ANewKey, target.get());
}

void TTariffManager::CopyTemplateTo(const QString& ANewName, TTariffTemplate* ASource, QString& ANewKey,
                                    TTariffTemplate* ATarget)
{
    // Covers a null source, one that was not opened and one without a row.
    if (!ASource || !ASource->IsActive() || ASource->IsEmpty())
        throw ETariffManager(QStringLiteral("Template not found"));
    QString key;
    TQuorvelBusinessObject::GeneratePkey(key);
    // Nothing is stored under the fresh key yet, so this opens the target as an empty dataset,
    // ready for the append.
    ATarget->LoadTariffTemplateByID(key, false);
    // A plain row: the new-template defaults (the default items) are not wanted in a copy.
    ATarget->GetDataset()->Append();
    ATarget->SetPkey(key);
    ATarget->SetTemplateRef(ANewName);
    ATarget->SetDescription(ASource->GetDescription());
    ATarget->SetUpdatedSiteID(ASource->GetUpdatedSiteID());
    ATarget->SetSpecificPeriodPriority(ASource->GetSpecificPeriodPriority());
    ATarget->SetFieldValue(QStringLiteral("UPDATEDAT"), ASource->GetFieldValue(QStringLiteral("UPDATEDAT")));
    ATarget->SetFieldValue(QStringLiteral("EXACT_MATCH_FOR_EXTRA_DAYS"),
                           ASource->GetFieldValue(QStringLiteral("EXACT_MATCH_FOR_EXTRA_DAYS")));

    TTariffTemplateItem* sourceItems = ASource->GetItems();
    // Fetched only after SetPkey, as GetItems loads by the header's current key; the same holds
    // for the periods below.
    TTariffTemplateItem* items = ATarget->GetItems();
    for (sourceItems->First(); !sourceItems->Eof(); sourceItems->Next()) {
        items->Append();
        QString itemKey;
        TQuorvelBusinessObject::GeneratePkey(itemKey);
        items->SetPkey(itemKey);
        items->SetItemRef(sourceItems->GetItemRef());
        for (const char* field : {"Default_Required", "WEB_OPTIONAL", "MAX_ITEMS"})
            items->SetFieldValue(QString::fromLatin1(field), sourceItems->GetFieldValue(QString::fromLatin1(field)));
        // In the children Tmpl_Ref holds the template's key, not the name that was given to the
        // header's SetTemplateRef.
        items->SetFieldAsString(QStringLiteral("Tmpl_Ref"), key);
        items->Post();
    }

    TTariffPeriod* sourcePeriods = ASource->GetPeriods();
    TTariffPeriod* periods = ATarget->GetPeriods();
    for (sourcePeriods->First(); !sourcePeriods->Eof(); sourcePeriods->Next()) {
        periods->Append();
        QString periodKey;
        TQuorvelBusinessObject::GeneratePkey(periodKey);
        periods->SetPkey(periodKey);
        // CopyTariff looks up this link to find the new period for an old cell; without it the
        // cell would be left out.
        periods->SetCopiedFromTariffPeriodID(sourcePeriods->GetPkey());
        for (const char* field :
             {"Description", "Unit_Type", "From_Time", "FROM_TIME_END_OF_PERIOD", "To_Day", "To_Time",
              "TO_TIME_END_OF_PERIOD", "Upto_No_Units", "CONVERTED_PERIOD_ID", "From_Day"})
            periods->SetFieldValue(QString::fromLatin1(field),
                                   sourcePeriods->GetFieldValue(QString::fromLatin1(field)));
        periods->SetFieldAsString(QStringLiteral("Tmpl_Ref"), key);
        periods->Post();
    }
    ATarget->Post();
    ATarget->Save();
    // Assigned last, so the caller's variable stays as it was when a step above throws.
    ANewKey = key;
}

QString TTariffManager::ScaleRate(const QString& ARate, double APercent)
{
    // Fixed rates and limited unit rates are scaled, and the prefix is put back at the end:
    // "F12.5" raised by 10 gives "F13.75".
    const bool fixed = TRateInterpreter::IsFixedRate(ARate);
    // "GU" is as unlimited as "U": an increase leaves it alone.
    const bool unlimited = TRateInterpreter::IsUnlimited(TRateInterpreter::IsGrossRate(ARate) ? ARate.mid(1) : ARate);
    if (!(fixed || (TRateInterpreter::IsUnitRate(ARate) && !unlimited)))
        return ARate;
    // new = s * (100 + p) / 100 in whole ten-thousandths, so that only the last step rounds.
    const __int128 amount = TRateInterpreter::GetRateValue(ARate).Raw();
    // The percentage is also held to four decimals. For 12.5 raised by 10, amount is 125000 and
    // factor 1100000; their product divided by 1000000 is 137500, which is 13.75.
    const __int128 factor = Currency(100.0 + APercent).Raw();
    const __int128 divisor = __int128(100) * Currency::Scale;
    const __int128 product = amount * factor;
    __int128 quotient = product / divisor;
    const __int128 remainder = product % divisor;
    // Division truncates towards zero and the remainder takes the product's sign, so its absolute
    // value is doubled and compared with the divisor to see whether it is below, at or above one
    // half.
    const __int128 twice = (remainder < 0 ? -remainder : remainder) * 2;
    // A tie goes to the even neighbour: 0.0005 raised by 10 per cent is 5.5 ten-thousandths and
    // becomes 6, while 0.0015 is 16.5 and becomes 16. The sign is taken from the product because
    // the quotient may be 0.
    if (twice > divisor || (twice == divisor && quotient % 2 != 0))
        quotient += product < 0 ? -1 : 1;
    QString rate;
    if (TRateInterpreter::IsGrossRate(ARate))
        rate += u'G';
    if (fixed)
        rate += TRateInterpreter::IsFixedTotal(ARate) ? QStringLiteral("FT") : QStringLiteral("F");
    return rate + Currency::FromRaw(qint64(quotient)).ToString();
}

void TTariffManager::CopyTariff(TkbmMemTable* AIncreases, TTariff* ASource, TTariffTemplate* ATargetTemplate,
                                TTariff* ATarget)
{
    // The loop below moves the source's own cell cursor and leaves it at the end.
    TTariffItem* sourceCells = ASource->GetItems();
    ATarget->Append();
    ATarget->SetTemplateRef(ATargetTemplate ? ATargetTemplate->GetPkey() : ASource->GetTemplateRef());
    for (const char* field : {"Group", "Rate", "Valid_From", "Valid_Until", "INS_XS_NOCDW", "INS_XS_WITHCDW",
                              "DEPENDENT_TARIFF_ID", "COMBO_TARIFF", "SUPPLIER_TARIFF_NO", "IS_SUPPLIER_TARIFF"})
        ATarget->SetFieldValue(QString::fromLatin1(field), ASource->GetFieldValue(QString::fromLatin1(field)));

    // Null means that the template is kept, and then the cells keep their period keys as well.
    TTariffPeriod* targetPeriods = ATargetTemplate ? ATargetTemplate->GetPeriods() : nullptr;
    TTariffItem* cells = ATarget->GetItems();
    int leftOut = 0;
    for (sourceCells->First(); !sourceCells->Eof(); sourceCells->Next()) {
        // A cell without a period in the target template would be a price that never applies.
        if (targetPeriods
            && !targetPeriods->Locate(QStringLiteral("COPIED_FROM_TARIFF_PERIOD_ID"), sourceCells->GetPeriodRecID())) {
            ++leftOut;
            continue;
        }
        cells->Append();
        const QString itemRef = sourceCells->GetItemRef();
        cells->SetItemRef(itemRef);
        // The Locate above left targetPeriods on the period copied from the cell's old one, so its
        // key is the new reference.
        cells->SetPeriodRecID(targetPeriods ? targetPeriods->GetPkey() : sourceCells->GetPeriodRecID());
        cells->SetDOW(sourceCells->GetDOW());
        QString price = sourceCells->GetPrice1();
        // Items that are not in the table, or whose increase is null or zero, keep their price
        // text exactly as it was.
        if (AIncreases && AIncreases->Active() && AIncreases->Locate(QStringLiteral("ITEM_REF"), itemRef)) {
            TField* increase = AIncreases->FieldByName(QStringLiteral("PERCENT_INCREASE"));
            if (!increase->IsNull() && increase->AsFloat() != 0)
                price = ScaleRate(price, increase->AsFloat());
        }
        cells->SetPrice1(price);
        cells->Post();
    }
    // The omission raises no error, so this log entry is what tells that the copy has fewer cells
    // than its source.
    if (leftOut > 0)
        TQuorvelLogger::GetLogger()->Info(
            QStringLiteral(
                "Tariff copy: %1 price cell(s) of tariff %2 left out, their period is not in the target template")
                .arg(leftOut)
                .arg(ASource->GetPkey()));
}
