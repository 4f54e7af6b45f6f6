#pragma once

#include "vcl/DateTime.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class QTimer;
class TAppServer;

// What one billing run did.
struct TBillingRunResult
{
    int Bills = 0;      // interim bills raised
    int Failed = 0;     // schedules that failed and were put in EVENT ERROR
    QStringList Errors; // "schedule id: message" of each failure
};

// The billing run: for each running billing schedule of a booking on hire or returned that the
// due list says will run and whose SCHEDULE_DATE (plus the BillingScheduleDelayOffset setting's
// days) has come, one scheduled event and one unnumbered interim bill (type 1) up to its
// NEXT_DATE (a split-billed booking's third party gets its own bill of its own lines), then NEXT_DATE and SCHEDULE_DATE move on by its configuration. A schedule without
// dates (new, or its configuration changed) gets them first. Each period is one transaction
// with the schedule's row locked, and its event key is made from the schedule and the period
// end, so a period is billed once however often the run runs, on one server or several.
// A schedule that fails is put in EVENT ERROR with the message in ADDITIONAL_INFORMATION; the
// run goes on with the others.
TBillingRunResult RunBillingSchedules(TAppServer& AServer, QSqlDatabase& ADb, TDateTime ANow);

// Runs the billing run on a connection of its own every interval, the first time at once; the
// clock is the machine's unless one is given.
class TBillingRunJob : public QObject
{
    Q_OBJECT
public:
    explicit TBillingRunJob(TAppServer& AServer, QObject* AParent = nullptr);
    ~TBillingRunJob() override;

    void SetClock(std::function<TDateTime()> AClock) { m_clock = std::move(AClock); }
    // AIntervalMs <= 0 leaves the job stopped.
    void Start(int AIntervalMs);
    TBillingRunResult RunNow();

private:
    TAppServer& m_server;
    std::function<TDateTime()> m_clock;
    QTimer* m_timer = nullptr;
    QString m_connection;
};

// "BILLING_RUN_SERVICE" (no arguments): the billing run now, for an operator; answers
// [bills raised, schedules failed, the failures one a line].
void RegisterBillingRunServices(TAppServer& AServer);

// A demonstration hire with a weekly schedule billed in arrears that falls due today, so the
// first run raises its bill. Rows that exist are left as they are.
void SeedDemoBillingRun(QSqlDatabase& ADb, TDateTime ANow);
