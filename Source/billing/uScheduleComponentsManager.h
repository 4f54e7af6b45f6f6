#pragma once

#include "Common/qmBusinessComponent.h"
#include "Common/qmExceptions.h"
#include "Source/billing/uScheduleFrequencyIntervalCalculator.h"

#include <QMap>

VCL_DECLARE_EXCEPTION(EScheduleComponentsManager, EqmBusinessComponentManager)

#include "Source/billing/uSchedule.h"

class TResolveBatch;
class TQmClassRegistry;
class TScheduleConfiguration;
class TScheduledEvent;

using TScheduleState = TSchedule::TScheduleState;

// Factory of the schedule records, keeper of the fixed schedule tables and owner of one
// next-date calculator per frequency.
class TScheduleComponentsManager : public TqmBusinessComponentManager
{
    Q_OBJECT
public:
    // "Singleton violation for Schedule Manager" when one exists.
    explicit TScheduleComponentsManager(TComponent* AOwner = nullptr);
    ~TScheduleComponentsManager() override;

    static TScheduleComponentsManager* GetInstance();
    TqmBusinessComponent* CreateBusinessComponent() override;

    // New empty records owned by the caller.
    static TSchedule* NewSchedule();
    static TScheduleConfiguration* NewScheduleConfiguration();
    static TScheduledEvent* NewScheduledEvent();

    static constexpr int LastDayOfMonth = -1;
    static constexpr int CalendarMonthly = -2;

    // Unknown names read as DAILY.
    static QString GetFrequencyName(TScheduleFrequency AFrequency);
    static TScheduleFrequency GetFrequencyByName(const QString& AName);

    static int GetDayIntervalCount();
    static int GetDayInterval(int AIndex);
    // The text as a number when it is one of the day intervals, else 0.
    static int ValidateDayInterval(const QString& AText);
    static int GetDayOfMonthCount();
    static int GetDayOfMonth(int AIndex);
    // "last" for -1, the number for 1..31, empty otherwise.
    static QString GetDayOfMonthText(int AValue);
    // "last" gives -1, "1".."31" themselves; 0 for anything else.
    static int ValidateDayOfMonth(const QString& AText);

    static int GetScheduleStateCode(TScheduleState AState) { return int(AState); }
    // Codes outside 0..7 read as EVENT ERROR.
    static TScheduleState GetScheduleStateByCode(int ACode);
    static QString GetScheduleStateName(TScheduleState AState);
    static QString GetScheduleStateNameByCode(int ACode);

    // The calculator of the frequency; nullptr for WEEKLY and END_OF_BOOKING.
    TScheduleFrequencyIntervalCalculator* GetCalculator(TScheduleFrequency AFrequency) const;

    // The server's named statements on schedule states.
    static void UpdateScheduleDueToModifiedScheduleConfiguration(const QString& AScheduleID);
    static void UpdateSchedulesDueToModifiedScheduleConfiguration(const QString& AConfigurationID);
    static void ActivateSchedules(const QString& AConfigurationID);
    static void DeactivateSchedules(const QString& AConfigurationID);
    // The three above as statements of a save of several parts; with ABatch null they run now.
    static void UpdateSchedulesOfConfiguration(const QString& AConfigurationID, bool AChanged, bool AActive,
                                               TResolveBatch* ABatch);

private:
    TQmClassRegistry* m_registry = nullptr;
    QMap<QString, TScheduleFrequencyIntervalCalculator*> m_calculators;
};

TScheduleComponentsManager* ScheduleComponentsManager();
