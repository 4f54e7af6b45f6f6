/*
 * Turns a booking's charge lines or interim bills into sales invoices, corrects the booking's
 * totals and checks in finalised bookings, through handlers that registration ties to service
 * calls. The invoice handlers share one path: check the caller's right to the booking, open a
 * transaction, read the booking header, gather the lines, take a key and perhaps a number, and let
 * one writer store header and items. Work counts only once the handler reaches Commit, so the
 * early returns come before it. Final invoices also take a claim per booking before anything is
 * read. The batch of final invoices keeps its errors in a table that a separate call reads back.
 */
#include "AppServer/BookingInvoiceServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/BookingStatusServices.h"
#include "AppServer/InvoiceNumbers.h"
#include "AppServer/QueryService.h"
#include "AppServer/RecordSites.h"
#include "AppServer/ServerRights.h"
#include "AppServer/RetrievalServices.h"
#include "AppServer/ServerTransaction.h"
#include "AppServer/QuotedValueList.h"
#include "AppServer/ServiceArgs.h"
#include "AppServer/ServerValues.h"
#include "Pricing/uMoneyRounding.h"
#include "contracts/BookingInvoiceContract.h"
#include "contracts/BookingServiceContract.h"
#include "contracts/BookingTotalsContract.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QUuid>

#include <cmath>

namespace {

namespace InvoiceMgr = BookingInvoiceContract;
// The "Type" of the invoices written here. Interim bills carry 1 in the same column, which is how
// summedInterimBillLines tells them apart.
constexpr int SalesInvoice = 3;

// Binds the amount as a Currency, with its four fixed decimal places, and not as a floating-point
// number that could drift in the last digit.
QVariant money(Currency AValue)
{
    return QVariant::fromValue(AValue);
}

// The booking's dates arrive as whatever the query gave, so they are read as day numbers and
// rebuilt as TDateTime. Nothing here cuts off a time of day.
QVariant day(const QVariant& AValue)
{
    return QVariant::fromValue(TDateTime(NumberOf(AValue)));
}

TResultSet errorRows(const QList<std::pair<QString, QString>>& AErrors)
{
    TResultSet rs;
    // The message column is declared 255 wide, so the loop below cuts longer texts to fit it.
    rs.Columns = {{QStringLiteral("BookingNo"), ftString, 10}, {QStringLiteral("ErrorMsg"), ftString, 255}};
    for (const auto& [booking, message] : AErrors)
        rs.Rows << QVariantList{booking, message.left(255)};
    return rs;
}

QVariant errorStream(const QList<std::pair<QString, QString>>& AErrors)
{
    return QVariant(ResultSetToStream(errorRows(AErrors), true));
}

// Takes numbers from the INVOICE_ID series until one is free: if the series gives 41 and "#41" is
// already a header's key, the loop goes on to 42. The key identifies the row and is not the
// invoice number that the customer sees.
QString newInvoiceKey(TServiceContext& ctx)
{
    // Keys made elsewhere share the "#" form: the series skips any that is taken.
    QString key;
    do
        key = QStringLiteral("#") + QString::number(NextSequenceNumber(ctx, QStringLiteral("INVOICE_ID")));
    while (!RunStatement(ctx, QStringLiteral("select 1 from \"Invoice Header\" where INVOICE_ID = :k"), {key})
                .Rows.isEmpty());
    return key;
}

// The next number of the site's rental ("R", also when Setup names none) or invoice ("S")
// series, as Setup names it; any other letter gives no number, as the client's numbering.
QString nextInvoiceNumber(TServiceContext& ctx, const QString& ASite)
{
    // An empty Setup table and a blank setting both end as "R". The setting is trimmed and put in
    // capitals first, so " s " selects the "S" series.
    const TResultSet setup = RunStatement(ctx, QStringLiteral("select SALES_INV_INV_TYPE from Setup"), {});
    const QString source = setup.Rows.isEmpty() ? QString() : setup.Rows[0].value(0).toString().trimmed().toUpper();
    return NextNumberFromSource(ctx, source.isEmpty() ? QStringLiteral("R") : source, ASite);
}

// One line to be invoiced, either a charge line or the sum of an item over several interim bills.
// Net and Vat may still hold fractions of a penny; writeInvoice rounds them.
struct TInvoiceLine
{
    QString ItemRef, Description;
    Currency Items, Net, Vat, VatRate; // a quantity and a percentage of four places too
};

// What an invoice header copies from the booking and its vehicle. The member order matters,
// because bookingHeader fills the struct by position.
struct TBookingHeader
{
    QString ClientNo, Site, Registration, CurrentRegistration, VatPeriod;
    // Kept as the query returned them; day() converts them when the invoice is written.
    QVariant From, To;
    // Any value but zero counts as an account customer and is written to the invoice as -1.
    int Account = 0;
};

std::optional<TBookingHeader> bookingHeader(TServiceContext& ctx, const QString& ABookingNo)
{
    const TResultSet rs = RunStatement(
        ctx,
        QStringLiteral("select \"Client No\", \"InvoiceSite\", \"Required CO Date\", \"Required CI Date\", "
                       "\"Cust is an Account\", VAT_PERIOD_ID from \"Booking\" where \"Booking No\" = :b"),
        {ABookingNo});
    if (rs.Rows.isEmpty())
        return std::nullopt;
    const QVariantList& row = rs.Rows[0];
    // The values follow the order of the struct's members, not of the selected columns, so
    // VAT_PERIOD_ID (column 5) comes before the dates (2 and 3). A member added in the middle of
    // the struct shifts all that follow. The two empty entries are the registrations, filled in
    // below.
    TBookingHeader h{row.value(0).toString().trimmed(),
                     row.value(1).toString().trimmed(),
                     {},
                     {},
                     row.value(5).toString(),
                     row.value(2),
                     row.value(3),
                     row.value(4).toInt()};
    // With the highest "SeqNo" first, row 0 is the last vehicle put on the booking, and the
    // invoice shows that one.
    const TResultSet vehicle = RunStatement(
        ctx,
        QStringLiteral("select \"RegistrationNo\", CURRENT_REG_NO from \"BookVehicle\" where \"BookingNo\" = :b "
                       "order by \"SeqNo\" desc"),
        {ABookingNo});
    // A booking without a vehicle is still invoiced, with both registrations left empty.
    if (!vehicle.Rows.isEmpty()) {
        h.Registration = vehicle.Rows[0].value(0).toString().trimmed();
        h.CurrentRegistration = vehicle.Rows[0].value(1).toString().trimmed();
    }
    return h;
}

// The booking's charge lines in line order. With a client given, only the lines that the split
// billing configuration assigns to that client are returned; an empty client means no filter at
// all, so callers that want one client's share must rule out an empty one first.
QList<TInvoiceLine> chargeLines(TServiceContext& ctx, const QString& ABookingNo,
                                const QString& AClientFilter = QString())
{
    QString sql = QStringLiteral(
        "select c.Item_Ref, c.RATE_CALC_DESCRIPTION, c.No_Items, c.Net, c.VAT, c.VAT_Rating from CHRGLINE c");
    QVariantList values;
    if (!AClientFilter.isEmpty()) {
        sql += QStringLiteral(
            " join split_billing_booking_charges_configuration a on a.CHARGE_LINE_ID = c.Charge_Line_Rec_ID and "
            "a.BOOKING_ID = c.Booking_No and a.CLIENT_ID = :c");
        // Values are bound in the order their placeholders appear in the text. The join with :c
        // stands before the where clause with :b, so the client has to go into the list first.
        values << AClientFilter;
    }
    sql += QStringLiteral(" where c.Booking_No = :b order by c.Line_No");
    values << ABookingNo;
    QList<TInvoiceLine> lines;
    for (const QVariantList& row : RunStatement(ctx, sql, values).Rows)
        lines << TInvoiceLine{row.value(0).toString().trimmed(),
                              row.value(1).toString(),
                              MoneyOf(row.value(2)),
                              MoneyOf(row.value(3)),
                              MoneyOf(row.value(4)),
                              MoneyOf(row.value(5))};
    return lines;
}

// Writes the header (new or the given key) and replaces its lines; the totals are the lines'.
void writeInvoice(TServiceContext& ctx, const QString& AKey, bool ANew, const QString& ANumber, int AType,
                  const QString& ABookingNo, const TBookingHeader& AHeader, const QString& AClientNo,
                  const QList<TInvoiceLine>& ALines, bool AFinal)
{
    // Each line is rounded before it is added, so the header equals the sum of the item rows
    // stored below. With rounding to the nearest penny, two lines of 10.004 give 10.00 each and a
    // total of 20.00, while rounding the sum 20.008 would give 20.01.
    Currency net, vat;
    for (const TInvoiceLine& l : ALines)
        net += RoundToPennies(l.Net), vat += RoundToPennies(l.Vat);
    const QVariant invoiceNo = ANumber.isEmpty() ? QVariant(QString()) : QVariant(ANumber);
    // FINALISED follows the number in both branches: -1 with one, 0 without. The update touches
    // only number, dates, totals and FINALISED, so a header that is written again keeps its
    // client, site, registrations and flags from the first time.
    if (ANew)
        RunStatement(
            ctx,
            QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"BookingNo\", "
                           "\"ClientNo\", \"Site_ID\", "
                           "\"InvoiceDate\", \"FromDate\", \"ToDate\", \"NetTotal\", \"VATAmount\", \"GrossTotal\", "
                           "\"TotalPayment\", \"Printed\", "
                           "\"Invs Posted\", interim_billed, consolidate_invoice, \"FinalPBInv\", \"Cust is an "
                           "Account\", FINALISED, EMAILED, "
                           "VAT_PERIOD_ID, REGISTRATION_NO, CURRENT_REG_NO) values (:k, :n, :t, :b, :c, :s, :d, :f, "
                           ":to, :net, :vat, :g, 0, 'N', "
                           "0, 0, 0, :fin, :acc, :fd, 0, :vp, :r, :cr)"),
            {AKey, invoiceNo, AType, ABookingNo, AClientNo, AHeader.Site, QVariant::fromValue(Now()), day(AHeader.From),
             day(AHeader.To), money(net), money(vat), money(net + vat), AFinal ? -1 : 0, AHeader.Account != 0 ? -1 : 0,
             ANumber.isEmpty() ? 0 : -1, AHeader.VatPeriod, AHeader.Registration, AHeader.CurrentRegistration});
    else
        RunStatement(ctx,
                     QStringLiteral("update \"Invoice Header\" set \"InvoiceNo\" = :n, \"InvoiceDate\" = :d, "
                                    "\"FromDate\" = :f, \"ToDate\" = :to, "
                                    "\"NetTotal\" = :net, \"VATAmount\" = :vat, \"GrossTotal\" = :g, FINALISED = :fd "
                                    "where INVOICE_ID = :k"),
                     {invoiceNo, QVariant::fromValue(Now()), day(AHeader.From), day(AHeader.To), money(net), money(vat),
                      money(net + vat), ANumber.isEmpty() ? 0 : -1, AKey});
    // In "Invoice Item" the "InvoiceNo" column holds the header's INVOICE_ID, not the printed
    // number. Clearing the rows first keeps a reused header from ending up with old and new lines
    // together; for a new key there is nothing to delete.
    RunStatement(ctx, QStringLiteral("delete from \"Invoice Item\" where \"InvoiceNo\" = :k"), {AKey});
    for (const TInvoiceLine& l : ALines) {
        // A quantity of zero is stored as 1, which also keeps the division for the price per item
        // from dividing by zero: a net of 30.00 with no quantity becomes 1 item at 30.00.
        const Currency items = l.Items != Currency(0) ? l.Items : Currency(1);
        // The price per item is rounded by itself, so it need not multiply back to the line: 10.00
        // for 3 items is stored as 3.33 each with a net total of 10.00. An empty description falls
        // back to the item reference, which the lines summed from interim bills depend on, as they
        // have none.
        RunStatement(
            ctx,
            QStringLiteral("insert into \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"BookingNo\", \"Item_Ref\", "
                           "\"Description\", "
                           "\"NoOfItems\", \"NetPerItem\", \"NetTotal\", \"VatAmount\", \"GrossTotal\", \"VATRate\", "
                           "VAT_AMOUNT_MODIFIED, "
                           "\"VAT_Adjusted\", RECHARGE_NET_TOTAL) values (:i, :k, :b, :r, :d, :n, :p, :net, :vat, :g, "
                           ":rate, 0, 0, 0)"),
            {QUuid::createUuid().toString(QUuid::Id128), AKey, ABookingNo, l.ItemRef,
             l.Description.isEmpty() ? l.ItemRef : l.Description, money(items), money(QuotientToPennies(l.Net, items)),
             money(RoundToPennies(l.Net)), money(RoundToPennies(l.Vat)),
             money(RoundToPennies(l.Net) + RoundToPennies(l.Vat)), money(l.VatRate)});
    }
}

// Number is filled on failure too: it is the number the caller sent or, when the booking already
// has its final invoice, the number of that invoice.
struct TFinalInvoiceResult
{
    bool Ok = false;
    QString Number;
    QString Error;
};

// Everything below is decided under the booking's claim: a second caller, on any server of
// the database, waits and then finds the invoice the first one made.
void claimFinalInvoice(TServerTransaction& ATransaction, const QString& ABookingNo)
{
    // The booking number is part of the claim's name, so callers for different bookings do not
    // wait for each other. The single call and the batch must use the same name to exclude one
    // another.
    ATransaction.Claim(QStringLiteral("final invoice:") + ABookingNo);
}

// Expects the caller to hold the claim inside an open transaction, and leaves the commit to the
// caller, who must do it only when Ok is set. ACurrentNumber is the final invoice number the
// caller believes the booking has, empty for none.
TFinalInvoiceResult createFinalInvoice(TServiceContext& ctx, const QString& ABookingNo, const QString& ACurrentNumber)
{
    const std::optional<TBookingHeader> header = bookingHeader(ctx, ABookingNo);
    if (!header)
        return {false, ACurrentNumber, QStringLiteral("Booking %1 not found").arg(ABookingNo)};
    const QList<TInvoiceLine> lines = chargeLines(ctx, ABookingNo);
    // Rounded line by line as writeInvoice does, so the test below looks at the very net total
    // that would be stored. It refuses a booking without lines and also one whose lines cancel
    // out, such as 50.00 and -50.00.
    Currency net;
    for (const TInvoiceLine& l : lines)
        net += RoundToPennies(l.Net);
    if (net == Currency(0))
        return {false, ACurrentNumber, QStringLiteral("Sub Total = 0: no invoice for booking %1").arg(ABookingNo)};
    // An unposted final invoice made earlier (a finalise that was backed up) is made again.
    const TResultSet earlier = RunStatement(
        ctx,
        QStringLiteral(
            "select INVOICE_ID, \"InvoiceNo\" from \"Invoice Header\" where \"BookingNo\" = :b and "
            "\"FinalPBInv\" = -1 and \"Type\" = :t and coalesce(\"Invs Posted\", 0) = 0 order by INVOICE_ID"),
        {ABookingNo, SalesInvoice});
    // An unnumbered invoice left by createSumOfBillsInvoice matches this search as well. It then
    // keeps its key, gets its number here, and has its lines replaced by the booking's charge
    // lines.
    const bool reuse = !earlier.Rows.isEmpty();
    const QString key = reuse ? earlier.Rows[0].value(0).toString() : newInvoiceKey(ctx);
    // If the stored invoice has number 100, a caller that sends 100 gets it rewritten under the
    // same number, and one that sends nothing or another number is refused. A new number is drawn
    // only when there is none to keep, so redoing an invoice uses up no number.
    QString invoiceNo = reuse ? earlier.Rows[0].value(1).toString().trimmed() : QString();
    // A caller that does not know the numbered invoice came second: it was made meanwhile.
    if (!invoiceNo.isEmpty() && invoiceNo != ACurrentNumber)
        return {false, invoiceNo,
                QStringLiteral("Booking %1 already has its final invoice %2").arg(ABookingNo, invoiceNo)};
    if (invoiceNo.isEmpty())
        invoiceNo = nextInvoiceNumber(ctx, header->Site);
    writeInvoice(ctx, key, !reuse, invoiceNo, SalesInvoice, ABookingNo, *header, header->ClientNo, lines, true);
    // Setting FINALINVOICED to -1 takes the booking off the batch's list, which selects only 0 or
    // null. The number stored here is the one a later call has to present to have the invoice made
    // again.
    RunStatement(
        ctx,
        QStringLiteral(
            "update \"Booking\" set FINALINVOICED = -1, FINAL_INVOICE_NO = :n, rec_versionno = rec_versionno + 1 "
            "where \"Booking No\" = :b"),
        {invoiceNo, ABookingNo});
    return {true, invoiceNo, QString()};
}

QVariant createFinalBookingInvoice(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = InvoiceMgr::CreateFinalBookingInvoice::Arg;
    using Reply = InvoiceMgr::CreateFinalBookingInvoice::Reply;
    const QString bookingNo = TextArg(args, Position(Arg::BookingNo)).trimmed();
    // Comes before the transaction and the claim, so a caller refused for this booking holds up
    // nobody else. A refusal leaves as an exception, not as an error reply.
    TRecordSites::RequireBooking(ctx, bookingNo);
    TServerTransaction transaction(ctx);
    claimFinalInvoice(transaction, bookingNo);
    const TFinalInvoiceResult result =
        createFinalInvoice(ctx, bookingNo, TextArg(args, Position(Arg::FinalInvoiceNo)).trimmed());
    // Returns without Commit. The second slot of the reply has two meanings: a stream of error
    // rows here, and -1 on success. The number goes back as well, so a caller that came second
    // learns which invoice exists.
    if (!result.Ok)
        return Packed<Reply>({{Reply::Ok, false},
                              {Reply::FinalInvoicedOrErrors, errorStream({{bookingNo, result.Error}})},
                              {Reply::InvoiceNo, result.Number}});
    transaction.Commit();
    return Packed<Reply>({{Reply::Ok, true}, {Reply::FinalInvoicedOrErrors, -1}, {Reply::InvoiceNo, result.Number}});
}

// Empties the whole table first, so it describes the latest batch only; a batch without errors
// leaves it empty.
void keepErrors(TServiceContext& ctx, const QList<std::pair<QString, QString>>& AErrors)
{
    RunStatement(ctx, QStringLiteral("delete from booking_invoice_error"), {});
    for (const auto& [booking, message] : AErrors)
        RunStatement(ctx,
                     QStringLiteral("insert into booking_invoice_error (\"BookingNo\", \"ErrorMsg\") values (:b, :m)"),
                     {booking, message.left(255)});
}

// Invoices the FINALISED bookings that have no final invoice yet, one after the other, and gathers
// the failures instead of stopping at them.
QVariant createFinalInvoices(TServiceContext& ctx, const QVariantList&)
{
    // This list is read before any claim is held and may be out of date by the time a booking's
    // turn comes, so it serves only to name the candidates.
    const TResultSet due = RunStatement(
        ctx,
        QStringLiteral("select \"Booking No\", FINAL_INVOICE_NO from \"Booking\" where \"Status\" = 'FINALISED' and "
                       "coalesce(FINALINVOICED, 0) = 0 order by \"Booking No\""),
        {});
    QList<std::pair<QString, QString>> errors;
    for (const QVariantList& row : due.Rows) {
        const QString bookingNo = row.value(0).toString().trimmed();
        // Another site's booking is refused alone, with its AUDIT row; the others are invoiced.
        try {
            TRecordSites::RequireBooking(ctx, bookingNo);
        } catch (const ERightsRefused& e) {
            TServerRights::WriteRefusal(ctx, e);
            errors << std::pair{bookingNo, e.Message()};
            continue;
        }
        // Each booking is its own transaction: one failure keeps the others' invoices.
        TServerTransaction transaction(ctx);
        claimFinalInvoice(transaction, bookingNo);
        // Read again under the claim: another run or a client may have invoiced it meanwhile.
        const TResultSet now =
            RunStatement(ctx,
                         QStringLiteral("select FINAL_INVOICE_NO from \"Booking\" where \"Booking No\" = :b and "
                                        "coalesce(FINALINVOICED, 0) = 0"),
                         {bookingNo});
        // Invoiced by someone else since the list was read: the booking is done, so this is not
        // reported as an error.
        if (now.Rows.isEmpty())
            continue;
        // Passing the number just read under the claim lets a booking that was backed up and
        // finalised again match its earlier unposted invoice, which is then rewritten with the
        // same number.
        const TFinalInvoiceResult result =
            createFinalInvoice(ctx, bookingNo, now.Rows[0].value(0).toString().trimmed());
        if (result.Ok)
            transaction.Commit();
        else
            errors << std::pair{bookingNo, result.Error};
    }
    // Written after the loop in a transaction of its own, because the transaction of a failed
    // booking is never committed and would not keep its message.
    TServerTransaction transaction(ctx);
    keepErrors(ctx, errors);
    transaction.Commit();
    // Without errors the reply is a list with the status alone; the error stream is added only
    // when there is something to show.
    if (errors.isEmpty())
        return QVariantList{QString::fromLatin1(InvoiceMgr::StatusOk)};
    using Reply = InvoiceMgr::CreateFinalInvoices::Reply;
    return Packed<Reply>(
        {{Reply::Status, QString::fromLatin1(InvoiceMgr::StatusFailed)}, {Reply::Errors, errorStream(errors)}});
}

// Shows what the last batch left in the error table. The status is OK even when rows are returned,
// since it tells how the loading went and not the batch.
QVariant loadErroredBookings(TServiceContext& ctx, const QVariantList&)
{
    QList<std::pair<QString, QString>> errors;
    for (const QVariantList& row :
         RunStatement(
             ctx,
             QStringLiteral("select \"BookingNo\", \"ErrorMsg\" from booking_invoice_error order by \"BookingNo\""), {})
             .Rows)
        errors << std::pair{row.value(0).toString(), row.value(1).toString()};
    using Reply = InvoiceMgr::LoadErroredBookings::Reply;
    return Packed<Reply>(
        {{Reply::Status, QString::fromLatin1(InvoiceMgr::StatusOk)}, {Reply::Errors, errorStream(errors)}});
}

// The numbered interim bills of the booking to AClientNo (all of them when empty; a bill naming
// no client is the booking's), summed by item.
QList<TInvoiceLine> summedInterimBillLines(TServiceContext& ctx, const QString& ABookingNo,
                                           const QString& AClientNo = QString())
{
    // Only bills with a number count, so an interim bill still waiting for one adds nothing. Net
    // and VAT are true sums, but the rate is the highest found: an item billed at 0 and at 20
    // percent shows 20 beside the VAT actually charged.
    QString sql = QStringLiteral(
        "select i.\"Item_Ref\", sum(i.\"NetTotal\"), sum(i.\"VatAmount\"), max(i.\"VATRate\") from \"Invoice Item\" i "
        "join \"Invoice Header\" h on h.INVOICE_ID = i.\"InvoiceNo\" where h.\"BookingNo\" = :b and "
        "(h.\"Type\" = 1 or h.interim_billed = -1) and coalesce(h.\"InvoiceNo\", '') <> ''");
    QVariantList values{ABookingNo};
    if (!AClientNo.isEmpty()) {
        sql += QStringLiteral(" and (coalesce(trim(h.\"ClientNo\"), '') = '' or h.\"ClientNo\" = :c)");
        values << AClientNo;
    }
    sql += QStringLiteral(" group by i.\"Item_Ref\" order by i.\"Item_Ref\"");
    // Each item becomes a single line of quantity 1, so its price per item equals its total. The
    // description stays empty, and writeInvoice puts the item reference there.
    QList<TInvoiceLine> lines;
    for (const QVariantList& row : RunStatement(ctx, sql, values).Rows)
        lines << TInvoiceLine{row.value(0).toString().trimmed(),
                              QString(),
                              Currency(1),
                              MoneyOf(row.value(1)),
                              MoneyOf(row.value(2)),
                              MoneyOf(row.value(3))};
    return lines;
}

// Makes one sales invoice from the client's numbered interim bills. It is marked as a final
// invoice, but the booking's own FINALINVOICED and FINAL_INVOICE_NO are left alone.
QVariant createSumOfBillsInvoice(TServiceContext& ctx, const QVariantList& args)
{
    const QString bookingNo =
        TextArg(args, Position(InvoiceMgr::CreateInvoiceForSumOfInterimBills::Arg::BookingNo)).trimmed();
    TRecordSites::RequireBooking(ctx, bookingNo);
    TServerTransaction transaction(ctx);
    const std::optional<TBookingHeader> header = bookingHeader(ctx, bookingNo);
    // A third party's interim bills are its own, not the client's.
    const QList<TInvoiceLine> lines =
        header ? summedInterimBillLines(ctx, bookingNo, header->ClientNo) : QList<TInvoiceLine>();
    // A booking that was not found also ends here, because its list is empty; the header is
    // therefore present wherever it is used below.
    if (lines.isEmpty())
        return false;
    // Left unnumbered: it is finalised in the invoice editor.
    writeInvoice(ctx, newInvoiceKey(ctx), true, QString(), SalesInvoice, bookingNo, *header, header->ClientNo, lines,
                 true);
    transaction.Commit();
    return true;
}

// Invoices a third party for its share of a split-billed booking and answers false when there is
// nothing to bill.
QVariant createSplitInvoiceForClient(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = InvoiceMgr::CreateSplitInvoiceForClient::Arg;
    const QString bookingNo = TextArg(args, Position(Arg::BookingNo)).trimmed();
    const QString client = TextArg(args, Position(Arg::ThirdPartyClientNo)).trimmed();
    TRecordSites::RequireBooking(ctx, bookingNo);
    TServerTransaction transaction(ctx);
    const std::optional<TBookingHeader> header = bookingHeader(ctx, bookingNo);
    // An empty client must stop here: chargeLines would take it as no filter and return the lines
    // of the whole booking.
    if (!header || client.isEmpty())
        return false;
    const QList<TInvoiceLine> lines = chargeLines(ctx, bookingNo, client);
    if (lines.isEmpty())
        return false;
    // The last argument leaves "FinalPBInv" at 0, so createFinalInvoice does not mistake this
    // invoice for the booking's own final one and overwrite it.
    writeInvoice(ctx, newInvoiceKey(ctx), true, nextInvoiceNumber(ctx, header->Site), SalesInvoice, bookingNo, *header,
                 client, lines, false);
    transaction.Commit();
    return true;
}

// Replaces the booking's totals with what its interim bills add up to. No client is passed, so the
// bills of third parties count too. With no numbered bills it answers false and leaves the totals
// as they are.
QVariant updateTotalsToSumOfInterimBills(TServiceContext& ctx, const QVariantList& args)
{
    const QString bookingNo = TextArg(args, Position(BookingTotalsContract::Arg::BookingNo)).trimmed();
    TRecordSites::RequireBooking(ctx, bookingNo);
    const QList<TInvoiceLine> lines = summedInterimBillLines(ctx, bookingNo);
    if (lines.isEmpty())
        return false;
    Currency net, vat;
    for (const TInvoiceLine& l : lines)
        net += l.Net, vat += l.Vat;
    TServerTransaction transaction(ctx);
    // Gross is the sum of the two rounded amounts, so the stored net and VAT add up to it to the
    // penny. "Sub Total" and "Net Total" get the same figure.
    RunStatement(ctx,
                 QStringLiteral("update \"Booking\" set \"Sub Total\" = :n, \"Net Total\" = :n2, \"Vat Amount\" = :v, "
                                "\"Gross Total\" = :g, "
                                "rec_versionno = rec_versionno + 1 where \"Booking No\" = :b"),
                 {money(RoundToPennies(net)), money(RoundToPennies(net)), money(RoundToPennies(vat)),
                  money(RoundToPennies(net) + RoundToPennies(vat)), bookingNo});
    transaction.Commit();
    return true;
}

// Takes two parallel lists, where the vehicle key at a position belongs to the booking at that
// position. Unlike the batch of invoices it is all or nothing: an exception at any booking skips
// the one Commit at the end.
QVariant checkInFinaliseBooking(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = BookingServiceContract::CheckInFinaliseBooking::Arg;
    const std::optional<QStringList> bookings = ParseQuotedValueList(TextArg(args, Position(Arg::BookingNos)));
    const std::optional<QStringList> rows = ParseQuotedValueList(TextArg(args, Position(Arg::BookVehicleKeys)));
    // Lists that cannot be parsed or differ in length are refused before anything is read, as the
    // pairs could not be matched up.
    if (!bookings || !rows || bookings->size() != rows->size())
        throw Exception(QStringLiteral("CHECKIN_FINALISE_BOOKING expects two quoted lists of the same length"));
    // All bookings are checked before the first change, so a refusal for the last one comes before
    // any status has moved.
    for (const QString& bookingNo : *bookings)
        TRecordSites::RequireBooking(ctx, bookingNo);
    TServerTransaction transaction(ctx);
    for (qsizetype i = 0; i < bookings->size(); ++i) {
        const QString bookingNo = bookings->at(i).trimmed();
        const TResultSet status = RunStatement(
            ctx, QStringLiteral("select \"Status\" from \"Booking\" where \"Booking No\" = :b"), {bookingNo});
        // The updater alone would also take other statuses to CHECKED IN.
        if (status.Rows.isEmpty()
            || status.Rows[0].value(0).toString().trimmed().toUpper() != QLatin1String("FINALISED"))
            throw Exception(QStringLiteral("Booking %1 is not FINALISED").arg(bookingNo));
        // The arguments go by position: new status, booking, vehicle key, then four left empty.
        UpdateBookingStatus(ctx, {QStringLiteral("CHECKED IN"), bookingNo, rows->at(i), QVariant(), QVariant(),
                                  QVariant(), QVariant()});
        // Touches only the booking's BILLING schedules; its schedules of other types keep their
        // state.
        RunStatement(ctx,
                     QStringLiteral("update schedule set SCHEDULE_STATE = 6, ADDITIONAL_INFORMATION = 'Booking Checked "
                                    "In' where RELATED_ITEM_ID = :b "
                                    "and RELATED_ITEM_TYPE = 'BOOKING' and SCHEDULE_TYPE = 'BILLING'"),
                     {bookingNo});
    }
    transaction.Commit();
    return true;
}

} // namespace

// Gives code outside this file the same key series, since the function it calls is local to it.
// The caller has to store the key itself, as nothing is reserved in "Invoice Header".
QString NewInvoiceKey(TServiceContext& ctx)
{
    return newInvoiceKey(ctx);
}

// Ties each contract's call name to its handler and the right it asks for. Checking in belongs to
// "@bookings"; the other calls, the correction of booking totals among them, need "@invoicing".
void RegisterBookingInvoiceServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    services.Register(InvoiceMgr::CreateFinalBookingInvoice::Call, createFinalBookingInvoice,
                      TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
    services.Register(InvoiceMgr::CreateInvoiceForSumOfInterimBills::Call, createSumOfBillsInvoice,
                      TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
    services.Register(InvoiceMgr::CreateSplitInvoiceForClient::Call, createSplitInvoiceForClient,
                      TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
    services.Register(InvoiceMgr::CreateFinalInvoices::Call, createFinalInvoices,
                      TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
    services.Register(InvoiceMgr::LoadErroredBookings::Call, loadErroredBookings,
                      TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
    services.Register(BookingTotalsContract::Call, updateTotalsToSumOfInterimBills,
                      TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
    services.Register(BookingServiceContract::CheckInFinaliseBooking::Call, checkInFinaliseBooking,
                      TServiceRight::AnyOf({QStringLiteral("@bookings")}));
}
