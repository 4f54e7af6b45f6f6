#pragma once

#include "vcl/DateTime.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QWidget;

// What the vehicle windows use of later subsystems, each registered in the composition root by
// the subsystem that builds it. Until one is registered, the actions that need it are disabled.

// Notes of a vehicle (entity kind 2).
class IVehicleNotes
{
public:
    virtual ~IVehicleNotes() = default;
    virtual void ShowEntityNotes(const QString& ARegistrationNo) = 0;
    virtual void AddTask(const QString& ARegistrationNo, const QString& ASiteID) = 0;
    virtual void ShowEntityAlertNotes(const QString& ARegistrationNo) = 0;
};

// Invoices of a vehicle: a new one of a type (no number) or an existing one.
class IVehicleInvoices
{
public:
    virtual ~IVehicleInvoices() = default;
    virtual void ShowInvoice(int AInvoiceType, const QString& AInvoiceNo, const QString& ASiteID,
                             const QString& ARegistrationNo) = 0;
    // The invoice type of a transaction row's "O_TYPE".
    virtual int InvoiceTypeOfTransaction(const QString& AType) = 0;
};

// The booking list filtered on a vehicle.
class IVehicleBookingHistory
{
public:
    virtual ~IVehicleBookingHistory() = default;
    virtual void ShowBookingHistory(const QString& ARegistrationNo) = 0;
};

// Mobile inspection jobs of the vehicle operations.
class IVehicleMobileJobs
{
public:
    virtual ~IVehicleMobileJobs() = default;
    virtual bool IsSiteMobileEnabled(const QString& ASiteID) = 0;
    virtual int HasCurrentJobs(const QString& ARegistrationNo) = 0;
    virtual void DisplayMobileJobList(const QString& ARegistrationNo) = 0;
    virtual void CreateMobileJob(const QString& ARegistrationNo, TDateTime ADue) = 0;
};

class IVehicleTracker
{
public:
    virtual ~IVehicleTracker() = default;
    virtual void ShowTrackerDetails(const QString& ASiteID, const QString& ARegistrationNo) = 0;
};

class IVehicleSalesEnquiries
{
public:
    virtual ~IVehicleSalesEnquiries() = default;
    virtual void ShowSalesEnquiries(const QString& AStockCode) = 0;
};

// The vehicle update and import window over the list's condition.
class IVehicleImport
{
public:
    virtual ~IVehicleImport() = default;
    virtual void ShowVehicleUpdate(const QString& AWhere) = 0;
};

// The documents tab: the attachments frame of the item (the registration, kind "VEHICLE").
class IVehicleDocumentsPanel
{
public:
    virtual ~IVehicleDocumentsPanel() = default;
    virtual QWidget* Widget() = 0;
    virtual void SetItem(const QString& ARegistrationNo) = 0;
};

class IVehicleDocuments
{
public:
    virtual ~IVehicleDocuments() = default;
    virtual std::unique_ptr<IVehicleDocumentsPanel> CreateDocumentsPanel(QWidget* AParent) = 0;
};

// The stored user-defined queries.
class IVehicleUserQueries
{
public:
    virtual ~IVehicleUserQueries() = default;
    // (query_name, query_text) of every stored query.
    virtual QList<QPair<QString, QString>> GetQueries() = 0;
    // Runs the text and shows its rows when it returns any.
    virtual void ExecuteAndShow(const QString& ASql) = 0;
};

// The inspectable items of one vehicle (its registration), fixed to it.
class IVehicleInspectableItems
{
public:
    virtual ~IVehicleInspectableItems() = default;
    virtual void ShowInspectableItems(const QString& ARegistrationNo) = 0;
};
