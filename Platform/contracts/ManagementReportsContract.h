#pragma once

#include "contracts/ServiceContract.h"

// "MANAGEMENTREPORTS" (empty version): the rows of the management reports.
namespace ManagementReportsContract {
// The invoices banked on a day sheet, as one dataset stream.
namespace InvoiceReport {
inline constexpr TServiceFunction Call{"MANAGEMENTREPORTS", "INVOICE"};
enum class Arg { DaySheetRef, Count };
enum class Reply { Invoices, Count };
inline QVariantList Args(const QString& ADaySheetRef)
{
    return Packed<Arg>({{Arg::DaySheetRef, ADaySheetRef}});
}
} // namespace InvoiceReport
} // namespace ManagementReportsContract
