/*
 * Creates booking invoices through the invoice manager and answers with their invoice numbers. One
 * class bills a single line from given amounts, the other bills the booking's charge lines with
 * details read from its datasets. In both, the manager returns an id, which InvoiceNumberOf then
 * turns into the number.
 */
#include "Source/booking/uBookingInvoicing.h"

#include "Source/billing/uInvoice.h"
#include "Source/billing/uInvoiceManager.h"
#include "Source/booking/UCSBOOKING.h"
#include "memtable/DataSet.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

QString InvoiceNumberOf(const QString& AInvoiceId)
{
    // Loads the stored invoice by its id, because the creators hand back that id and not the
    // number the callers return.
    std::unique_ptr<TInvoice> invoice = InvoiceManager()->NewInvoice();
    invoice->LoadInvoiceByInvoiceID(AInvoiceId, false);
    return invoice->GetInvoiceNo();
}

} // namespace

QString TBookingInvoicing::CreateBookingInvoice(int AType, const QString& ABookingNo, const QString& AClientNo,
                                                const QString& AInvoiceSite, const QString& ANotes,
                                                const TInvoiceLineRequest& ALine)
{
    TInvoiceManager* manager = InvoiceManager();
    const QString id = manager->CreateSingleLineInvoice(AType, ABookingNo, ANotes, true, ALine.VatRate, ALine.Gross,
                                                        ALine.Vat, ALine.Net, ALine.VatPeriodId, ALine.Description,
                                                        ALine.ItemRef, QString(), AClientNo, AInvoiceSite);
    return InvoiceNumberOf(id);
}

QString TBookingChargeLineInvoicing::CreateSalesInvoiceFromChargeLines(TCSBOOKING* ABooking)
{
    // Must come before qryCHRGLINE is passed on below, since the invoice is built from those
    // lines.
    ABooking->OpenChargeLines();
    TDataSet* booking = ABooking->qryBooking();
    TDataSet* vehicle = ABooking->qryBookVehicle();
    const auto text = [](TDataSet* ADataSet, const char* AName) {
        // A closed dataset or an absent field gives an empty string, so without an open vehicle
        // query the invoice manager receives empty registrations.
        TField* field = ADataSet->Active() ? ADataSet->FindField(QString::fromLatin1(AName)) : nullptr;
        return field ? field->AsString().trimmed() : QString();
    };
    const QString id = InvoiceManager()->CreateInvoiceFromChargeLines(
        ABooking->GetBookingNo(), text(booking, "Rental No"), ABooking->GetChargeFromDateTime(),
        ABooking->GetChargeToDateTime(), ABooking->qryCHRGLINE(), text(booking, "InvoiceSite"),
        text(vehicle, "CURRENT_REG_NO"), text(vehicle, "RegistrationNo"), ABooking->GetClientNo().trimmed());
    return InvoiceNumberOf(id);
}
