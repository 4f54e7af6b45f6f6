/*
 * Creates schedule records, translates between stored names, codes and enum values, and runs the
 * named statements that move schedules from state to state. The constructor registers the
 * calculator classes, makes one object of each and files it under its frequency name, which is how
 * GetCalculator finds it later. The translation methods are static and read the fixed tables
 * below. State changes pass through ExecuteStatement, which either runs a statement at once or
 * adds it to a batch for the caller to resolve.
 */
#include "uScheduleComponentsManager.h"

#include "Common/qmClasses.h"
#include "Common/uQuorvelDataLayer.h"
#include "Common/uResolveBatch.h"
#include "Source/billing/uSchedule.h"
#include "Source/billing/uScheduleConfiguration.h"
#include "Source/billing/uScheduledEvent.h"
#include "middleware/mwClientQuery.h"

#include <memory>

namespace {

// Indexed by TScheduleFrequency, so the order must follow that enum: sfMonthly is 1 and gives
// MONTHLY. The names are also what a configuration row stores, so changing one would make existing
// rows read as DAILY.
const char* const FrequencyNames[] = {"DAILY", "MONTHLY", "WEEKLY", "END_OF_BOOKING"};
// The complete list of accepted day intervals; ValidateDayInterval turns anything else into 0.
const int DayIntervals[] = {7, 14, 28, 30, 60, 90};
// Indexed by TSchedule::TScheduleState, from ssNew at 0 to ssEventError at 7. A state added to the
// enum needs its name at the same position here.
const char* const StateNames[] = {"NEW", "EXECUTED", "RESUMED", "SCHEDULED", "DUE", "ON HOLD", "CLOSED", "EVENT ERROR"};

// Runs a named statement of the catalogue with its parameters in the given order.
void ExecuteStatement(const QString& AName, const QList<QPair<QString, QVariant>>& AParams,
                      TResolveBatch* ABatch = nullptr)
{
    TQuorvelDataLayer* dl = QuorvelDataLayer();
    std::shared_ptr<TMWClientQuery> query(dl->CreateQuery(nullptr, AName));
    for (const auto& p : AParams)
        query->ParamByName(p.first).Value = p.second;
    // Without a batch the statement runs now and the query is freed on return.
    if (!ABatch) {
        dl->ExecQuery(query.get(), {}, false, 0);
        return;
    }
    query->SetTransactionOperation(TMWClientQuery::mwtoExecute);
    // The resolver asks every item for key fields; a statement resolves no rows.
    dl->SetKeyFields(query.get(), QStringLiteral("SCHEDULE_CONFIGURATION_ID"));
    ABatch->AddStatement(query.get());
    // The batch is given a raw pointer above; sharing ownership here keeps the query alive after
    // the local pointer goes out of scope.
    ABatch->Keep(query);
}

} // namespace

// The callback handed to the base raises the singleton error. The registry is owned by this
// object, while the calculators are made without an owner and are deleted in the destructor.
TScheduleComponentsManager::TScheduleComponentsManager(TComponent* AOwner)
    : TqmBusinessComponentManager(AOwner, staticMetaObject, [](const QString&) {
          throw EScheduleComponentsManager(QStringLiteral("Singleton violation for Schedule Manager"));
      })
{
    m_registry = new TQmClassRegistry(this);
    m_registry->RegisterClass(QStringLiteral("TMonthlyFrequencyIntervalCalculator"),
                              &TMonthlyFrequencyIntervalCalculator::staticMetaObject);
    m_registry->RegisterClass(QStringLiteral("TDailyFrequencyIntervalCalculator"),
                              &TDailyFrequencyIntervalCalculator::staticMetaObject);
    // Each calculator reports its own frequency, and that picks its key: the one returning
    // sfMonthly is filed under MONTHLY. Two classes reporting the same frequency would collide,
    // the later replacing the earlier in the map, so keep one class per frequency.
    for (int i = 0; i < m_registry->GetCount(); ++i) {
        auto* registration = static_cast<TqmClassRegistration*>(m_registry->GetRegistration(i));
        auto* calculator = static_cast<TScheduleFrequencyIntervalCalculator*>(
            TQmComponent::CreateComponent(registration->ClassRef(), nullptr));
        m_calculators.insert(GetFrequencyName(calculator->GetFrequency()), calculator);
    }
}

TScheduleComponentsManager::~TScheduleComponentsManager()
{
    qDeleteAll(m_calculators);
}

TScheduleComponentsManager* TScheduleComponentsManager::GetInstance()
{
    return TQmComponentManager::GetInstance<TScheduleComponentsManager>();
}

TScheduleComponentsManager* ScheduleComponentsManager()
{
    return TScheduleComponentsManager::GetInstance();
}

TqmBusinessComponent* TScheduleComponentsManager::CreateBusinessComponent()
{
    return NewSchedule();
}

TSchedule* TScheduleComponentsManager::NewSchedule()
{
    return new TSchedule();
}
TScheduleConfiguration* TScheduleComponentsManager::NewScheduleConfiguration()
{
    return new TScheduleConfiguration();
}
TScheduledEvent* TScheduleComponentsManager::NewScheduledEvent()
{
    return new TScheduledEvent();
}

// A value outside 0..3 falls back to index 0, DAILY, instead of reading past the table.
QString TScheduleComponentsManager::GetFrequencyName(TScheduleFrequency AFrequency)
{
    const int i = int(AFrequency);
    return QString::fromLatin1(FrequencyNames[(i >= 0 && i < 4) ? i : 0]);
}

// The match is exact and case-sensitive: "MONTHLY" gives sfMonthly, but "monthly" falls through to
// sfDaily.
TScheduleFrequency TScheduleComponentsManager::GetFrequencyByName(const QString& AName)
{
    for (int i = 0; i < 4; ++i)
        if (AName == QLatin1String(FrequencyNames[i]))
            return TScheduleFrequency(i);
    return sfDaily;
}

int TScheduleComponentsManager::GetDayIntervalCount()
{
    return int(std::size(DayIntervals));
}
// The index is not checked; callers must stay within 0 and GetDayIntervalCount() - 1.
int TScheduleComponentsManager::GetDayInterval(int AIndex)
{
    return DayIntervals[AIndex];
}

// Surrounding spaces are ignored: " 14 " gives 14, while "15" and "abc" give 0. As 0 is not in the
// table, it can serve as the invalid mark.
int TScheduleComponentsManager::ValidateDayInterval(const QString& AText)
{
    bool ok = false;
    const int value = AText.trimmed().toInt(&ok);
    if (ok)
        for (int interval : DayIntervals)
            if (interval == value)
                return value;
    return 0;
}

// Days 1 to 31 plus one entry for the last day of the month.
int TScheduleComponentsManager::GetDayOfMonthCount()
{
    return 32;
}
// Index 0 gives day 1, index 30 gives day 31, and index 31 gives LastDayOfMonth, -1. There is no
// lower bound check, so the index must not be negative.
int TScheduleComponentsManager::GetDayOfMonth(int AIndex)
{
    return AIndex < 31 ? AIndex + 1 : LastDayOfMonth;
}

QString TScheduleComponentsManager::GetDayOfMonthText(int AValue)
{
    if (AValue == LastDayOfMonth)
        return QStringLiteral("last");
    return (AValue >= 1 && AValue <= 31) ? QString::number(AValue) : QString();
}

// Accepts "last" in any case and with spaces around it. A typed "-1" is not taken as the last day:
// it parses as a number but fails the range test and gives 0.
int TScheduleComponentsManager::ValidateDayOfMonth(const QString& AText)
{
    const QString text = AText.trimmed();
    if (text.compare(QLatin1String("last"), Qt::CaseInsensitive) == 0)
        return LastDayOfMonth;
    bool ok = false;
    const int value = text.toInt(&ok);
    return (ok && value >= 1 && value <= 31) ? value : 0;
}

TScheduleState TScheduleComponentsManager::GetScheduleStateByCode(int ACode)
{
    return (ACode >= 0 && ACode <= int(TSchedule::ssEventError)) ? TScheduleState(ACode) : TSchedule::ssEventError;
}

// The state goes through GetScheduleStateByCode before it indexes the table, so a value cast from
// a bad code, such as 12, yields EVENT ERROR.
QString TScheduleComponentsManager::GetScheduleStateName(TScheduleState AState)
{
    return QString::fromLatin1(StateNames[int(GetScheduleStateByCode(int(AState)))]);
}

QString TScheduleComponentsManager::GetScheduleStateNameByCode(int ACode)
{
    return GetScheduleStateName(GetScheduleStateByCode(ACode));
}

// The lookup goes through the frequency name, so a value outside the enum finds the DAILY
// calculator, not nullptr.
TScheduleFrequencyIntervalCalculator* TScheduleComponentsManager::GetCalculator(TScheduleFrequency AFrequency) const
{
    return m_calculators.value(GetFrequencyName(AFrequency), nullptr);
}

// Runs at once, outside any batch, for a single schedule; the next method passes the configuration
// ID instead.
void TScheduleComponentsManager::UpdateScheduleDueToModifiedScheduleConfiguration(const QString& AScheduleID)
{
    ExecuteStatement(
        QStringLiteral("TScheduleComponentsManager.UpdateScheduleDueToModifiedScheduleConfiguration"),
        {{QStringLiteral("SCHEDULE_ID"), AScheduleID}, {QStringLiteral("SCHEDULE_STATE"), int(TSchedule::ssExecuted)}});
}

void TScheduleComponentsManager::UpdateSchedulesDueToModifiedScheduleConfiguration(const QString& AConfigurationID)
{
    ExecuteStatement(QStringLiteral("TScheduleComponentsManager.UpdateSchedulesDueToModifiedScheduleConfiguration"),
                     {{QStringLiteral("SCHEDULE_CONFIGURATION_ID"), AConfigurationID},
                      {QStringLiteral("SCHEDULE_STATE"), int(TSchedule::ssExecuted)}});
}

// Sends one or two statements for a configuration. The modified statement, if AChanged is set,
// comes first, and the activate or deactivate statement follows in either case, so the hold state
// is settled last. With AChanged false and AActive true, only ActivateSchedules is sent.
void TScheduleComponentsManager::UpdateSchedulesOfConfiguration(const QString& AConfigurationID, bool AChanged,
                                                                bool AActive, TResolveBatch* ABatch)
{
    if (AChanged)
        ExecuteStatement(QStringLiteral("TScheduleComponentsManager.UpdateSchedulesDueToModifiedScheduleConfiguration"),
                         {{QStringLiteral("SCHEDULE_CONFIGURATION_ID"), AConfigurationID},
                          {QStringLiteral("SCHEDULE_STATE"), int(TSchedule::ssExecuted)}},
                         ABatch);
    // Activation passes RESUMED as the new state and ON HOLD as the old one; deactivation passes
    // ON HOLD as the new state and hands over CLOSED as well. The parameter names must match those
    // in the named statements.
    if (AActive)
        ExecuteStatement(QStringLiteral("TScheduleComponentsManager.ActivateSchedules"),
                         {{QStringLiteral("NEW_STATE"), int(TSchedule::ssResumed)},
                          {QStringLiteral("SCHEDULE_CONFIGURATION_ID"), AConfigurationID},
                          {QStringLiteral("OLD_STATE"), int(TSchedule::ssOnHold)}},
                         ABatch);
    else
        ExecuteStatement(QStringLiteral("TScheduleComponentsManager.DeactivateSchedules"),
                         {{QStringLiteral("NEW_STATE"), int(TSchedule::ssOnHold)},
                          {QStringLiteral("SCHEDULE_CONFIGURATION_ID"), AConfigurationID},
                          {QStringLiteral("CLOSED_STATE"), int(TSchedule::ssClosed)}},
                         ABatch);
}

// The same statement and parameters as the active branch of UpdateSchedulesOfConfiguration, run at
// once; a change to one belongs in the other too.
void TScheduleComponentsManager::ActivateSchedules(const QString& AConfigurationID)
{
    ExecuteStatement(QStringLiteral("TScheduleComponentsManager.ActivateSchedules"),
                     {{QStringLiteral("NEW_STATE"), int(TSchedule::ssResumed)},
                      {QStringLiteral("SCHEDULE_CONFIGURATION_ID"), AConfigurationID},
                      {QStringLiteral("OLD_STATE"), int(TSchedule::ssOnHold)}});
}

// Immediate counterpart of the inactive branch above, to be kept in step with it.
void TScheduleComponentsManager::DeactivateSchedules(const QString& AConfigurationID)
{
    ExecuteStatement(QStringLiteral("TScheduleComponentsManager.DeactivateSchedules"),
                     {{QStringLiteral("NEW_STATE"), int(TSchedule::ssOnHold)},
                      {QStringLiteral("SCHEDULE_CONFIGURATION_ID"), AConfigurationID},
                      {QStringLiteral("CLOSED_STATE"), int(TSchedule::ssClosed)}});
}
