#pragma once

class TAppServer;

// "EMAIL_INVOICE_REPORTS" (invoices-to-e-mail table) -> [message, table]: each row's invoice is
// rendered and mailed to its EMAIL (copy to CC_EMAIL) from the company's address; a sent row
// gets EMAILED true, its invoice EMAILED and EMAILED_TS and an e-mail row in its log. The
// message lists the invoices not sent and why, one a line; empty when every one went.
void RegisterInvoiceEmailServices(TAppServer& AServer);
