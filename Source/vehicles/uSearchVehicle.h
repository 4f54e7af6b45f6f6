#pragma once

#include "vcl/DateTime.h"

#include <QList>
#include <QPair>
#include <QString>

// The criteria of one vehicle search, filled by the search window.
struct TSearchVehicle
{
    // A date range and whether it applies.
    struct TDateRange
    {
        bool Use = false;
        TDateTime From, To;
    };

    QString RegNo, Make, Model, Groups, CurrentSites, FleetID;
    // "AVAILABLE", "RETURNED", "ON HIRE", "OFF_FLEET", "READY", "CHECKING OUT", in that order.
    QList<QPair<QString, bool>> Statuses;
    int MaxRecords = 2000;
    // 0 include all, 1 exclude, 2 only.
    int CrossHire = 0, PoolCar = 0, VOR = 0;
    TDateRange EntryDate, ExitDate, ActualExitDate, MOTDue, NextServiceDate, RoadTax, Tacho, NextInspection;
    bool UseServiceDistance = false;
    int ServiceDueFrom = 0, ServiceDueTo = 0;
    TDateRange RPC, TailLift, Warranty, LOLER, WeightTest, Fridge;
    bool UseCO2 = false;
    int CO2From = 0, CO2To = 0;
    QString BaseSites, ChassisNo;
    // 0 any, 1 for sale, 2 sold.
    int SaleState = 0;
    TDateRange ForSaleFrom, SoldDate;
    QString JobNo;
    QString AttributeWhere;
    TDateRange RecoveryExpiry, RegistrationDate;
    QString KeyNo;

    TSearchVehicle();
};
