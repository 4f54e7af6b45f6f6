#pragma once

class TAppServer;

// Services on whole invoices and interim bills, each one transaction; false for an unknown or
// ineligible id, and then nothing is written.
// "CancelInvoice" (id as an SQL literal): deletes an unnumbered, unposted invoice with its lines.
// "ConsolidateInvoices" (client, invoice date, from, to, comma text of ids, site): one type-14
//   invoice of the client's listed invoices marked for consolidation; a date of 0 means now
//   for the invoice date, the earliest from and the latest to of the components.
// "MarkInvoicesPrinted" (memory table of item id, item type, store flag): "Printed" := 'P'.
// "CONFIRM_PART_BILLS_SERVICE" (quoted ids): numbers each unnumbered interim bill from the
//   Setup "PBInvType" source ("R" rental agreement, "S" invoice series of its site).
// "REJECT_PART_BILLS_SERVICE" (quoted ids): deletes each unnumbered interim bill with its
//   lines and frees its scheduled event to be raised again.
// Procedure assign_invoice_number(invoice id, source letter, booking number or empty), run
//   inside the save of the invoice: numbers an invoice without a number from its site's
//   series ("R" / "S"); with a booking, the booking's empty FINAL_INVOICE_NO takes the number.
// "RESET_SCHEDULE" (quoted schedule ids): RESUMED with the additional information cleared.
void RegisterInvoiceServices(TAppServer& AServer);
