#include "Source/tariffs/uTariffManager.h"

#include "Common/uCollectionRevision.h"
#include "Common/uMemTableDefinition.h"
#include "Pricing/uQuorvelDayCalculator.h"
#include "Source/tariffs/uGraceDayConfigurationRuleSource.h"
#include "Source/tariffs/uTariff.h"
#include "Source/tariffs/uTariffPeriod.h"
#include "Source/tariffs/uTariffTemplate.h"
#include "memtable/kbmMemTable.h"

namespace {

struct TUnit
{
    const char* Code;
    const char* Description;
};
constexpr TUnit Units[] = {{"D", "Specific"}, {"B", "Hours"}, {"C", "Days"}, {"M", "Months"}, {"X", "Extra Days"}};
constexpr const char* Days[] = {"None", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

}  // namespace

TTariffManager::TTariffManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject, [](const QString& AMessage) { throw ETariffManager(AMessage); })
{
}

TTariffManager::~TTariffManager() = default;

TTariffManager* TTariffManager::GetInstance() { return TQmComponentManager::GetInstance<TTariffManager>(); }

TqmBusinessComponent* TTariffManager::CreateBusinessComponent() { return new TTariff(); }

std::unique_ptr<TTariffTemplate> TTariffManager::NewTariffTemplate() { return std::make_unique<TTariffTemplate>(); }

std::unique_ptr<TTariffPeriod> TTariffManager::NewTariffPeriod() { return std::make_unique<TTariffPeriod>(); }

std::unique_ptr<TTariff> TTariffManager::NewTariff()
{
    return std::unique_ptr<TTariff>(static_cast<TTariff*>(CreateBusinessComponent()));
}

TkbmMemTable* TTariffManager::GetPeriodUnitTable()
{
    if (!m_unitTable) {
        m_unitTable.reset(MemTableManager()->CreateMemTable(18));
        for (const TUnit& u : Units) m_unitTable->AppendRecord({QString::fromLatin1(u.Code), QString::fromLatin1(u.Description)});
        m_unitTable->First();
    }
    return m_unitTable.get();
}

TkbmMemTable* TTariffManager::GetPeriodDayTable()
{
    if (!m_dayTable) {
        m_dayTable.reset(MemTableManager()->CreateMemTable(19));
        for (int i = 0; i < 8; ++i) m_dayTable->AppendRecord({i, QString::fromLatin1(Days[i])});
        m_dayTable->First();
    }
    return m_dayTable.get();
}

int TTariffManager::UnitIndexOf(const QString& ACode)
{
    for (int i = 0; i < int(std::size(Units)); ++i)
        if (ACode == QLatin1String(Units[i].Code)) return i;
    return -1;
}

QString TTariffManager::UnitCodeAt(int AIndex)
{
    return AIndex >= 0 && AIndex < int(std::size(Units)) ? QString::fromLatin1(Units[AIndex].Code) : QString();
}

void TTariffManager::UpdateTariffCacheRevision()
{
    QString revision;
    TCollectionRevisionManager::GetInstance()->UpdateRevision(QStringLiteral("TARIFF_CACHE"), QString(), revision);
}

bool TTariffManager::HasSupplierTariff(const QString& ATariffNo)
{
    std::unique_ptr<TTariff> tariff = NewTariff();
    tariff->LoadTariffByTariffID(ATariffNo, false);
    if (tariff->IsEmpty()) return false;
    return !tariff->GetSupplierTariffNo().isEmpty();
}

bool TTariffManager::IsNewRate(const QString& ARate)
{
    std::unique_ptr<TTariff> tariff = NewTariff();
    tariff->LoadTariffByRate(ARate, true);
    return tariff->IsEmpty();
}

int TTariffManager::CalculateChargeableDays(int AGraceMinutes, const QString& AClientID, TDateTime AStart, TDateTime AEnd)
{
    TGraceDayConfigurationRuleSource source;
    auto calculator = std::make_unique<TQuorvelDayCalculator>(&source);
    return calculator->CalculateChargeableDays(AGraceMinutes, AClientID, AStart, AEnd);
}
