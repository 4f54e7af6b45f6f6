#include "Source/booking/uBookingInvoicing.h"

#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceManager.h"

QString TBookingInvoicing::CreateBookingInvoice(int AType, const QString& ABookingNo, const QString& AClientNo,
                                                const QString& AInvoiceSite, const QString& ANotes,
                                                const TInvoiceLineRequest& ALine)
{
    TInvoiceManager* manager = InvoiceManager();
    const QString id = manager->CreateSingleLineInvoice(AType, ABookingNo, ANotes, true, ALine.VatRate, ALine.Gross, ALine.Vat,
                                                        ALine.Net, ALine.VatPeriodId, ALine.Description, ALine.ItemRef, QString(),
                                                        AClientNo, AInvoiceSite);
    std::unique_ptr<TInvoice> invoice = manager->NewInvoice();
    invoice->LoadInvoiceByInvoiceID(id, false);
    return invoice->GetInvoiceNo();
}
