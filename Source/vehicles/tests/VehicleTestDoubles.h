#pragma once

#include "TestApplication.h"
#include "Source/vehicles/ICSBooking.h"
#include "Source/vehicles/IVehicleLookupCore.h"
#include "Source/vehicles/IVehicleUIManager.h"
#include "Source/vehicles/IVehicleWindowFactory.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "ui/Forms.h"

#include <functional>

// The application setup of the tests: signed in at site "HQ", keys from a counter.
inline const TTestApplication::TSetup VehicleTestApplication{
    .SiteID = QStringLiteral("HQ"), .KeyInfix = QStringLiteral("T")};

// The windows of later screens: plain forms named by their class, answered by the presenter.
class TTestVehicleWindows : public IVehicleWindowFactory
{
public:
    TForm* CreateVehicleWindow(const QString& AClassName, TdmVehicle*, const QVariantMap& AArgs) override
    {
        // Overwritten on each call, so only the latest window's arguments can be checked.
        LastArgs = AArgs;
        auto* form = new TForm();
        form->setObjectName(AClassName);
        return form;
    }
    QVariantMap LastArgs;
};

class TTestVehicleUIManager : public IVehicleUIManager
{
public:
    TModalResult ShowTransferVehicle(const QString& AStockCode, const QString& ARegistrationNo,
                                     const QString& ATargetSite, int ATransferMinutes,
                                     const QString& ATransferStatus) override
    {
        // One row per call, all as text in parameter order; 90 minutes is stored as "90".
        Transfers.append(
            QStringList{AStockCode, ARegistrationNo, ATargetSite, QString::number(ATransferMinutes), ATransferStatus});
        return Answer;
    }
    void ShowFleetHistory(const QString& AStockCode) override { Histories.append(AStockCode); }

    // A transfer counts as cancelled unless the test sets another result first.
    TModalResult Answer = mrCancel;
    QList<QStringList> Transfers;
    QStringList Histories;
};

class TTestCSBooking : public ICSBooking
{
public:
    bool ReturnBookingOfVehicle(const QString& ABookingNo) override
    {
        Returned.append(ABookingNo);
        // An empty std::function throws when called, hence the test. The booking is already in
        // Returned when the hook runs.
        if (OnReturn)
            OnReturn(ABookingNo);
        return true;
    }
    QStringList Returned;
    std::function<void(const QString&)> OnReturn;
};

// The lookup service's answers, as a table, and the retries asked for.
class TTestLookup : public IVehicleLookupCore
{
public:
    QList<QPair<int, QString>> LookupVehicles(TDataSet* AVehicles, bool) override
    {
        ++Lookups;
        // Only the required flags change; no rows are added or edited, so the caller's table keeps
        // its data.
        for (int i = 0; i < AVehicles->Fields().Count(); ++i)
            AVehicles->Fields()[i]->SetRequired(false);
        return Errors;
    }
    void ScheduleLookupRetry(const QString& ARegistrations, int ASubType, TDateTime ADue, bool AFlag) override
    {
        // The due time is kept as days with four decimals, steps of about 8.6 seconds: 45000.5
        // becomes "45000.5000".
        Retries.append(QStringList{ARegistrations, QString::number(ASubType), QString::number(ADue.Value(), 'f', 4),
                                   AFlag ? QStringLiteral("T") : QStringLiteral("F")});
    }
    QList<QPair<int, QString>> Errors;
    int Lookups = 0;
    QList<QStringList> Retries;
};
