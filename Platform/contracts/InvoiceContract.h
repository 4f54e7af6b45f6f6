#pragma once

#include "contracts/ServiceContract.h"

// The server's invoice and interim-bill services, each a service of its own (empty version and
// function), each one transaction answering whether it was done. Ids travel as one text of
// single-quoted values separated by commas.
namespace InvoiceContract {

// An unnumbered, unposted invoice deleted with its items.
namespace CancelInvoice {
inline constexpr TServiceFunction Call{"CancelInvoice", ""};
enum class Arg { QuotedInvoiceId, Count };
inline QVariantList Args(const QString& AQuotedInvoiceId)
{
    return Packed<Arg>({{Arg::QuotedInvoiceId, AQuotedInvoiceId}});
}
} // namespace CancelInvoice

// The client's invoices gathered under one consolidated invoice; the dates as day numbers.
namespace ConsolidateInvoices {
inline constexpr TServiceFunction Call{"ConsolidateInvoices", ""};
enum class Arg { ClientNo, InvoiceDate, FromDate, ToDate, QuotedInvoiceIds, Site, Count };
inline QVariantList Args(const QString& AClientNo, double AInvoiceDate, double AFromDate, double AToDate,
                         const QString& AQuotedInvoiceIds, const QString& ASite)
{
    return Packed<Arg>({{Arg::ClientNo, AClientNo},
                        {Arg::InvoiceDate, AInvoiceDate},
                        {Arg::FromDate, AFromDate},
                        {Arg::ToDate, AToDate},
                        {Arg::QuotedInvoiceIds, AQuotedInvoiceIds},
                        {Arg::Site, ASite}});
}
} // namespace ConsolidateInvoices

// The invoices of a dataset stream (the id in its first field) marked printed.
namespace MarkInvoicesPrinted {
inline constexpr TServiceFunction Call{"MarkInvoicesPrinted", ""};
enum class Arg { Invoices, Count };
inline QVariantList Args(const QVariant& AInvoices)
{
    return Packed<Arg>({{Arg::Invoices, AInvoices}});
}
} // namespace MarkInvoicesPrinted

// The interim bills and schedules named by their ids.
enum class IdsArg { QuotedIds, Count };
inline QVariantList IdsArgs(const QString& AQuotedIds)
{
    return Packed<IdsArg>({{IdsArg::QuotedIds, AQuotedIds}});
}
namespace ConfirmPartBills {
inline constexpr TServiceFunction Call{"CONFIRM_PART_BILLS_SERVICE", ""};
}
namespace RejectPartBills {
inline constexpr TServiceFunction Call{"REJECT_PART_BILLS_SERVICE", ""};
}
namespace ResetSchedule {
inline constexpr TServiceFunction Call{"RESET_SCHEDULE", ""};
}

} // namespace InvoiceContract
