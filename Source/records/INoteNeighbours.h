#pragma once

#include "vcl/Exceptions.h"

#include <QString>

class TNote;

// What the bulk printer raises, and what its callers raise again with their own text.
VCL_DECLARE_EXCEPTION(EBulkReportPrinter, Exception)

// What the note windows and the notes data module use of subsystems built later. Each is
// registered in the composition root by the subsystem that builds it; until then the action
// says it is not available yet.

// The daily diary's helpers: a booking or a vehicle opened through a temporary data module.
class IDailyDiaryUIHelper
{
public:
    virtual ~IDailyDiaryUIHelper() = default;
    virtual void ShowBooking(const QString& ABookingNo) = 0;
    virtual void ShowVehicle(const QString& ARegistrationNo) = 0;
};

// A booking displayed through a temporary booking data module.
class IBookingDisplay
{
public:
    virtual ~IBookingDisplay() = default;
    virtual void DisplayBooking(const QString& ABookingNo) = 0;
};

// An invoice or credit opened by its id.
class IBillingUIManager
{
public:
    virtual ~IBillingUIManager() = default;
    virtual void ViewInvoiceByID(const QString& AInvoiceID) = 0;
};

// The bulk printer of server-archived report documents: items queued, then printed or
// previewed; an empty item or report type raises.
class IBulkReportPrinter
{
public:
    virtual ~IBulkReportPrinter() = default;
    virtual void AddItemToPrint(const QString& AItemID, const QString& AReportType, bool AStoreInArchive) = 0;
    virtual void PrintQueuedItems(bool APreview, bool AShowProgress, bool AMarkPrinted) = 0;
};

// Makes a bulk printer for one print run; the caller frees it.
class IBulkReportPrinterFactory
{
public:
    virtual ~IBulkReportPrinterFactory() = default;
    virtual IBulkReportPrinter* CreateBulkReportPrinter() = 0;
};

// The note e-mail of the note UI manager.
class INoteEmail
{
public:
    virtual ~INoteEmail() = default;
    virtual void EmailNote(TNote* ANote) = 0;
};
