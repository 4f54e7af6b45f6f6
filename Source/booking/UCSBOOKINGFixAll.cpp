/*
 * Brings the invoiced amount of a booking into line with its gross total. The booking is saved
 * first, its invoices are then added up, and any gap is closed with a single one-line document: a
 * sales invoice when too little was invoiced, a credit note when too much was.
 */
#include "Source/booking/UCSBOOKING.h"
#include "Source/booking/uBookingRows.h"

#include "Source/billing/uVatCalculator.h"
#include "Source/billing/uVatRate.h"
#include "Source/booking/IBookingInvoicing.h"
#include "Source/tariffs/uDescItems.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

void TCSBOOKING::FixAll()
{
    CheckBookingOpen();
    OpenChargeLines();
    EditDataset(qryBooking());
    SetGrossTotalTo(qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency(),
                    qryBooking()->FieldByName(QStringLiteral("Total Payment"))->AsCurrency());
    // The edit may already be closed by now, so Post is called only while one is open.
    if (qryBooking()->State() == dsEdit || qryBooking()->State() == dsInsert)
        qryBooking()->Post();
    SaveBooking();
    GetInvoices(true);

    // Credit notes are stored with positive totals: they take back what was invoiced.
    Currency invoiced;
    for (qInvoices()->First(); !qInvoices()->Eof(); qInvoices()->Next()) {
        TField* type = qInvoices()->FieldByName(QStringLiteral("Type"));
        // Rows without a type, or with one that is neither sales invoice nor credit note, do not
        // count.
        if (type->IsNull())
            continue;
        const Currency amount = qInvoices()->FieldByName(QStringLiteral("GrossTotal"))->AsCurrency();
        if (type->AsInteger() == IBookingInvoicing::SalesInvoice)
            invoiced += amount;
        else if (type->AsInteger() == IBookingInvoicing::CreditNote)
            invoiced -= amount;
    }

    // The difference belongs to the hire, so it takes the rate of the booking's VAT period;
    // today's period only when the booking names none.
    Currency rate;
    QString vatPeriod;
    // Without VAT the rate stays zero and the period blank, and the line is created with those
    // values.
    if (m_chargeVATFlag) {
        const QString taxCode = TDescItemManager::GetInstance()->GetDescItemTaxCode(QStringLiteral("RENT"));
        vatPeriod = BookingText(QStringLiteral("VAT_PERIOD_ID")).trimmed();
        if (vatPeriod.isEmpty())
            TVatRateManager::GetInstance()->GetVatRateAndPeriod(rate, vatPeriod, QString(), taxCode, Clock());
        else
            rate = TVatRateManager::GetInstance()->GetVatRateForPeriodAndTaxCode(vatPeriod, taxCode);
    }

    const Currency gross = qryBooking()->FieldByName(QStringLiteral("Gross Total"))->AsCurrency();
    // Equal amounts need no document, so running this again after a successful correction adds
    // nothing.
    if (gross == invoiced)
        return;
    const bool underInvoiced = gross > invoiced;
    // Kept positive because the document type carries the direction. With invoices of 500 and a
    // credit note of 50, 450 is invoiced: a gross total of 480 gives a sales invoice for 30, one
    // of 400 a credit note for 50.
    const Currency difference = underInvoiced ? gross - invoiced : invoiced - gross;

    TVatCalculator calculator;
    calculator.Clear();
    // The gap is a gross figure, so net and VAT are worked back from it.
    calculator.AddGrossItem(QStringLiteral("RENT"), rate, difference);
    IBookingInvoicing::TInvoiceLineRequest line;
    line.ItemRef = QStringLiteral("RENT");
    line.Description = QStringLiteral("Rental - Fix All Used");
    line.Gross = difference;
    line.Net = calculator.GetTotalNet();
    line.Vat = calculator.GetTotalVat();
    line.VatRate = rate;
    line.VatPeriodId = vatPeriod;
    TUIManagerRegistry::Require<IBookingInvoicing>()->CreateBookingInvoice(
        underInvoiced ? IBookingInvoicing::SalesInvoice : IBookingInvoicing::CreditNote, GetBookingNo(), GetClientNo(),
        BookingText(QStringLiteral("InvoiceSite")), QStringLiteral("Created by Fix All"), line);
    // Loaded again so that qInvoices includes the document just created.
    GetInvoices(true);
}
