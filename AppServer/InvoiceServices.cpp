/*
 * Carries out the operations on stored invoices: cancelling, numbering, rejecting and
 * consolidating them, marking them printed, and resetting schedules. The service handlers take
 * their ids from the argument list, check access to the records concerned, and only then open a
 * transaction in which they read the rows again and write. A handler's false result leaves that
 * transaction uncommitted, so a batch succeeds or fails as a whole. assignInvoiceNumber differs:
 * it is a procedure for use within a save, opens no transaction of its own and reports trouble by
 * exception. Flags in these tables are integers with -1 for true.
 */
#include "AppServer/InvoiceServices.h"
#include "AppServer/InvoiceEmailServices.h"
#include "AppServer/QuotedValueList.h"
#include "AppServer/RecordSites.h"
#include "AppServer/ServerRights.h"
#include "AppServer/WriteCatalogue.h"
#include "AppServer/ServiceArgs.h"

#include "AppServer/AppServer.h"
#include "AppServer/BookingServices.h"
#include "AppServer/ExistingSite.h"
#include "AppServer/InvoiceNumbers.h"
#include "AppServer/RetrievalServices.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"
#include "AppServer/ServerTransaction.h"
#include "contracts/InvoiceContract.h"

#include <functional>
#include <optional>

namespace {

// Runs AWork in one transaction; a false result or an error rolls everything back.
bool inTransaction(TServiceContext& ctx, const std::function<bool()>& AWork)
{
    // Lives until the function returns; leaving without Commit, whether by the false return or by
    // an exception from AWork, undoes the statements run in between.
    TServerTransaction transaction(ctx);
    if (!AWork())
        return false;
    transaction.Commit();
    return true;
}

} // namespace

// 'a','b''c' -> a, b'c; nullopt when the text is not such a list or is empty (nothing is spliced into SQL).
static std::optional<QStringList> ParseQuotedIdList(const QString& AText)
{
    // Blank text is refused here, so a blank argument makes a handler answer false instead of
    // reporting success over no ids.
    if (AText.trimmed().isEmpty())
        return std::nullopt;
    return ParseQuotedValueList(AText);
}

namespace {

// A comma text: items separated by commas, an item in double quotes may hold commas.
QStringList ParseCommaText(const QString& AText)
{
    // Walks the text once with a flag for being inside quotes. For "a,b",c the first comma belongs
    // to the item, so the result is the two items a,b and c.
    QStringList items;
    QString item;
    bool quoted = false;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        if (c == u'"') {
            // Inside quotes a doubled quote stands for one quote character; the extra increment
            // skips the second of the pair. Thus "x""y" gives x"y.
            if (quoted && i + 1 < AText.size() && AText.at(i + 1) == u'"') {
                item += c;
                ++i;
            } else
                quoted = !quoted;
        } else if (c == u',' && !quoted) {
            items << item.trimmed();
            item.clear();
        } else
            item += c;
    }
    // The last item has no comma after it, so it is added here. Empty items are then dropped:
    // "a,,b," ends as a and b.
    if (!item.trimmed().isEmpty() || !items.isEmpty())
        items << item.trimmed();
    items.removeAll(QString());
    return items;
}

// Dates and money come back typed; both are compared and summed as numbers.
bool unnumbered(const QVariant& ANumber)
{
    // Null and blank count alike. The same test serves "InvoiceNo" and, in the consolidation,
    // RELATED_ITEM_ID.
    return ANumber.isNull() || ANumber.toString().trimmed().isEmpty();
}

// The unnumbered interim bill's site and scheduled event, or nothing when it is not one.
std::optional<QVariantList> unnumberedInterimBill(TServiceContext& ctx, const QString& AID)
{
    // Callers take the returned row by position: 3 is the site and 4 the scheduled event, so the
    // order of these columns must not change.
    const TResultSet rs =
        RunStatement(ctx,
                     QStringLiteral("select \"InvoiceNo\", \"Type\", interim_billed, \"Site_ID\", SCHEDULED_EVENT_ID "
                                    "from \"Invoice Header\" where INVOICE_ID = :id"),
                     {AID});
    if (rs.Rows.isEmpty())
        return std::nullopt;
    const QVariantList& row = rs.Rows[0];
    // Interim means type 1 or interim_billed -1; either is enough, but a bill that already has a
    // number is turned away in both cases.
    if (!unnumbered(row.value(0)) || !(row.value(1).toInt() == 1 || row.value(2).toInt() == -1))
        return std::nullopt;
    return row;
}

QVariant cancelInvoice(TServiceContext& ctx, const QVariantList& args)
{
    const std::optional<QStringList> ids =
        ParseQuotedIdList(TextArg(args, Position(InvoiceContract::CancelInvoice::Arg::QuotedInvoiceId)));
    // The argument is parsed as a list, but just one id is accepted; malformed text and two ids
    // both give false.
    if (!ids || ids->size() != 1)
        return false;
    const QString id = ids->first();
    TRecordSites::RequireInvoice(ctx, id);
    return inTransaction(ctx, [&] {
        const TResultSet rs = RunStatement(
            ctx, QStringLiteral("select \"InvoiceNo\", \"Invs Posted\" from \"Invoice Header\" where INVOICE_ID = :id"),
            {id});
        // Read inside the transaction, next to the deletes. A number or a non-zero "Invs Posted"
        // means the invoice has gone out into the books, and it is kept.
        if (rs.Rows.isEmpty() || !unnumbered(rs.Rows[0].value(0)) || rs.Rows[0].value(1).toInt() != 0)
            return false;
        // The items' "InvoiceNo" column holds the header's INVOICE_ID, not its printed number,
        // which is empty for the invoices deleted here.
        RunStatement(ctx, QStringLiteral("delete from \"Invoice Item\" where \"InvoiceNo\" = :id"), {id});
        RunStatement(ctx, QStringLiteral("delete from \"Invoice Header\" where INVOICE_ID = :id"), {id});
        return true;
    });
}

QVariant confirmPartBills(TServiceContext& ctx, const QVariantList& args)
{
    const std::optional<QStringList> ids =
        ParseQuotedIdList(TextArg(args, Position(InvoiceContract::IdsArg::QuotedIds)));
    if (!ids)
        return false;
    // Access to the whole list is settled before the transaction opens, so a refusal on the last
    // id comes before the first number is drawn.
    for (const QString& id : *ids)
        TRecordSites::RequireInvoice(ctx, id);
    return inTransaction(ctx, [&] {
        // The source letter is read once and applies to the whole batch; the site, and so the
        // series, still varies from bill to bill.
        const TResultSet setup = RunStatement(ctx, QStringLiteral("select \"PBInvType\" from Setup"), {});
        const QString source = setup.Rows.isEmpty() ? QString() : setup.Rows[0].value(0).toString().trimmed().toUpper();
        for (const QString& id : *ids) {
            // One ineligible bill ends the batch: if the third of three is already numbered, the
            // first two lose their new numbers in the rollback. An id listed twice fails in the
            // same way, because its first pass has numbered it.
            const std::optional<QVariantList> bill = unnumberedInterimBill(ctx, id);
            if (!bill)
                return false;
            const QString number = NextNumberFromSource(ctx, source, bill->value(3).toString().trimmed());
            // Empty when Setup names neither "R" nor "S", or has no row; the bills then stay
            // unnumbered and not finalised.
            if (number.isEmpty())
                return false;
            RunStatement(ctx,
                         QStringLiteral(
                             "update \"Invoice Header\" set \"InvoiceNo\" = :n, FINALISED = -1 where INVOICE_ID = :id"),
                         {number, id});
        }
        return true;
    });
}

QVariant rejectPartBills(TServiceContext& ctx, const QVariantList& args)
{
    const std::optional<QStringList> ids =
        ParseQuotedIdList(TextArg(args, Position(InvoiceContract::IdsArg::QuotedIds)));
    if (!ids)
        return false;
    for (const QString& id : *ids)
        TRecordSites::RequireInvoice(ctx, id);
    return inTransaction(ctx, [&] {
        for (const QString& id : *ids) {
            // The same eligibility test as for confirming, so a bill that was confirmed in the
            // meantime has a number and can't be rejected.
            const std::optional<QVariantList> bill = unnumberedInterimBill(ctx, id);
            if (!bill)
                return false;
            RunStatement(ctx, QStringLiteral("delete from \"Invoice Item\" where \"InvoiceNo\" = :id"), {id});
            // Must precede the event's delete below: while this header still stood, the "not
            // exists" clause would find it and the event would never be removed.
            RunStatement(ctx, QStringLiteral("delete from \"Invoice Header\" where INVOICE_ID = :id"), {id});
            // A split-billed period's event stays while the other payer's bill holds it.
            const QString event = bill->value(4).toString();
            // A bill raised without a scheduled event has nothing further to free.
            if (!event.isEmpty())
                RunStatement(ctx,
                             QStringLiteral("delete from scheduled_event where SCHEDULED_EVENT_ID = :e and not exists "
                                            "(select 1 from \"Invoice Header\" where SCHEDULED_EVENT_ID = :e2)"),
                             {event, event});
        }
        return true;
    });
}

QVariant resetSchedule(TServiceContext& ctx, const QVariantList& args)
{
    const std::optional<QStringList> ids =
        ParseQuotedIdList(TextArg(args, Position(InvoiceContract::IdsArg::QuotedIds)));
    if (!ids)
        return false;
    // A booking's schedule is the booking's.
    for (const QString& id : *ids)
        for (const QVariantList& row :
             RunStatement(
                 ctx,
                 QStringLiteral(
                     "select RELATED_ITEM_ID from schedule where SCHEDULE_ID = :id and RELATED_ITEM_TYPE = 'BOOKING'"),
                 {id})
                 .Rows)
            TRecordSites::RequireBooking(ctx, row.value(0).toString());
    // The booking checks above have covered schedules that belong to bookings; schedules of other
    // kinds pass without one.
    return inTransaction(ctx, [&] {
        // A count other than one means the id is unknown; the false result then also takes back
        // the schedules already reset in this call.
        for (const QString& id : *ids)
            if (RunStatement(
                    ctx,
                    QStringLiteral(
                        "update schedule set SCHEDULE_STATE = 2, ADDITIONAL_INFORMATION = '' where SCHEDULE_ID = :id"),
                    {id})
                    .RowsAffected
                != 1)
                return false;
        return true;
    });
}

QVariant consolidateInvoices(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = InvoiceContract::ConsolidateInvoices::Arg;
    const QString client = TextArg(args, Position(Arg::ClientNo)).trimmed();
    // The dates arrive as day numbers, where 0 stands for "not given" and is filled in at the
    // insert below.
    const double invoiceDate = At(args, Arg::InvoiceDate).toDouble();
    const double fromDate = At(args, Arg::FromDate).toDouble();
    const double toDate = At(args, Arg::ToDate).toDouble();
    // The list of quoted ids; a client of an earlier version sends the bare comma text.
    const QString idText = TextArg(args, Position(Arg::QuotedInvoiceIds));
    // A leading apostrophe selects the strict quoted form. If that fails to parse, the list
    // becomes empty and the call answers false; it is not tried again as comma text.
    const QStringList ids =
        idText.trimmed().startsWith(u'\'') ? ParseQuotedIdList(idText).value_or(QStringList()) : ParseCommaText(idText);
    const QString site = TextArg(args, Position(Arg::Site)).trimmed();
    if (client.isEmpty() || ids.isEmpty())
        return false;
    RequireExistingSite(ctx, site);
    for (const QString& id : ids)
        TRecordSites::RequireInvoice(ctx, id);
    // The new invoice is written under this site, so the caller needs a right to it besides the
    // access to the component invoices checked above.
    TServerRights::RequireSite(ctx, site, QStringLiteral("Invoice Header"));
    // Opened directly rather than through inTransaction, because the claims have to be taken on
    // this transaction before the components are read.
    TServerTransaction transaction(ctx);
    // Each invoice goes into one consolidated invoice: a second consolidation of any of them,
    // on any server, waits here and then finds it taken.
    QStringList claims;
    for (const QString& id : ids)
        claims << QStringLiteral("consolidation:") + id;
    // Comes ahead of the reads, so the RELATED_ITEM_ID tested below already shows what an earlier
    // holder of the claim committed. For ids 17 and 18 the claims are "consolidation:17" and
    // "consolidation:18".
    transaction.Claim(claims);
    const bool done = [&] {
        // Money is added up as Currency and turned into double just for the insert, which keeps
        // binary rounding errors out of the sums.
        Currency net, vat, gross;
        double from = 0, to = 0;
        for (const QString& id : ids) {
            const TResultSet rs = RunStatement(
                ctx,
                QStringLiteral(
                    "select \"ClientNo\", consolidate_invoice, RELATED_ITEM_ID, \"NetTotal\", \"VATAmount\", "
                    "\"GrossTotal\", \"FromDate\", \"ToDate\" from \"Invoice Header\" where INVOICE_ID = :id"),
                {id});
            if (rs.Rows.isEmpty())
                return false;
            const QVariantList& row = rs.Rows[0];
            // A filled RELATED_ITEM_ID marks a component as taken. This raises an error instead of
            // answering false, so the user learns which invoice is concerned and where it went.
            if (!unnumbered(row.value(2)))
                throw Exception(QStringLiteral("Invoice %1 is already consolidated in %2")
                                    .arg(id, row.value(2).toString().trimmed()));
            // An invoice of another client, or one not flagged -1 for consolidation, refuses the
            // whole set.
            if (row.value(0).toString().trimmed() != client || row.value(1).toInt() != -1)
                return false;
            net += Currency(NumberOf(row.value(3)));
            vat += Currency(NumberOf(row.value(4)));
            gross += Currency(NumberOf(row.value(5)));
            const double f = NumberOf(row.value(6));
            const double t = NumberOf(row.value(7));
            // A zero date is skipped, and a zero "from" means none has been found yet. From-dates
            // of 0, 45300 and 45290 therefore give 45290, where a plain minimum would give 0.
            if (f != 0 && (from == 0 || f < from))
                from = f;
            if (t > to)
                to = t;
        }
        // Keys made elsewhere share the "#" form: the series skips any that is taken.
        QString key;
        do
            key = QStringLiteral("#") + QString::number(NextSequenceNumber(ctx, QStringLiteral("INVOICE_ID")));
        while (RunStatement(ctx, QStringLiteral("select 1 from \"Invoice Header\" where INVOICE_ID = :k"), {key})
                   .Rows.size()
               > 0);
        // Drawn once the components have passed, on this transaction's connection, so it falls
        // under the same commit or rollback as the invoice that uses it.
        const QString number = NextInvoiceNumber(ctx, site);
        auto date = [](double d) { return QVariant::fromValue(TDateTime(d)); };
        // A date passed by the caller wins over the one worked out from the components. The row is
        // stored with consolidate_invoice 0, so it fails the -1 test above and can't become a
        // component itself.
        RunStatement(
            ctx,
            QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                           "\"Site_ID\", \"InvoiceDate\", "
                           "\"FromDate\", \"ToDate\", \"NetTotal\", \"VATAmount\", \"GrossTotal\", \"TotalPayment\", "
                           "\"Printed\", \"Invs Posted\", "
                           "FINALISED, consolidate_invoice, interim_billed, \"FinalPBInv\", EMAILED) "
                           "values (:k, :n, 14, :c, :s, :d, :f, :t, :net, :vat, :gross, 0, 'N', 0, -1, 0, 0, 0, 0)"),
            {key, number, client, site, date(invoiceDate != 0 ? invoiceDate : double(Now())),
             date(fromDate != 0 ? fromDate : from), date(toDate != 0 ? toDate : to), net.ToDouble(), vat.ToDouble(),
             gross.ToDouble()});
        // Writes the key that the "already consolidated" test looks for, which ties the components
        // to the new invoice and closes them to a second consolidation.
        for (const QString& id : ids)
            RunStatement(ctx,
                         QStringLiteral("update \"Invoice Header\" set RELATED_ITEM_ID = :k where INVOICE_ID = :id"),
                         {key, id});
        return true;
    }();
    if (done)
        transaction.Commit();
    return done;
}

QVariant markInvoicesPrinted(TServiceContext& ctx, const QVariantList& args)
{
    // Must outlive the table that refers to it, hence declared first.
    TkbmBinaryStreamFormat format;
    TkbmMemTable batch;
    batch.SetAllDataFormat(&format);
    batch.LoadFromVariant(At(args, InvoiceContract::MarkInvoicesPrinted::Arg::Invoices));
    if (!batch.Active())
        return false;
    QStringList ids;
    // The id is taken by position from the first column, whatever its name. The ids are gathered
    // first so that access to the full batch is checked before the first update.
    for (batch.First(); !batch.Eof(); batch.Next())
        ids << batch.Fields().Fields(0)->AsString();
    for (const QString& id : ids)
        TRecordSites::RequireInvoice(ctx, id);
    return inTransaction(ctx, [&] {
        for (const QString& id : ids)
            RunStatement(ctx, QStringLiteral("update \"Invoice Header\" set \"Printed\" = 'P' where INVOICE_ID = :id"),
                         {id});
        return true;
    });
}

// Inside the save that stores the invoice: an invoice still without a number takes the next
// of its site's series by the source letter, so that a save refused gives the number back.
// With a booking named, the booking's FINAL_INVOICE_NO takes the invoice's number when it has
// none.
TResultSet assignInvoiceNumber(TServiceContext& ctx, const QVariantList& args)
{
    const QString id = args.value(0).toString();
    const QString source = args.value(1).toString().trimmed().toUpper();
    const QString bookingNo = args.value(2).toString().trimmed();
    const TWriteCatalogue& writes = ctx.Server.WriteCatalogue();
    // The updates below are written directly as SQL, so the right to write the table is asked of
    // the write catalogue here; the same is done for "Booking" further down.
    writes.CheckWrite(ctx, {QStringLiteral("Invoice Header"), true});
    TRecordSites::RequireInvoice(ctx, id);
    const TResultSet invoice = RunStatement(
        ctx, QStringLiteral("select \"InvoiceNo\", \"Site_ID\" from \"Invoice Header\" where INVOICE_ID = :id"), {id});
    if (invoice.Rows.isEmpty())
        throw Exception(QStringLiteral("Invoice %1 does not exist").arg(id));
    QString number = invoice.Rows[0].value(0).toString().trimmed();
    // A number the invoice already has is kept and no new one is drawn, which makes a repeated
    // save harmless to the series; the booking step below still runs with the old number.
    if (number.isEmpty()) {
        const QString site = invoice.Rows[0].value(1).toString().trimmed();
        // An invoice without a site skips the check and draws from the series whose name ends in
        // an empty site.
        if (!site.isEmpty())
            RequireExistingSite(ctx, site);
        number = NextNumberFromSource(ctx, source, site);
        if (!number.isEmpty())
            RunStatement(ctx, QStringLiteral("update \"Invoice Header\" set \"InvoiceNo\" = :n where INVOICE_ID = :id"),
                         {number, id});
    }
    // Without a number, as when the source letter is neither "R" nor "S", the booking is left
    // alone.
    if (!bookingNo.isEmpty() && !number.isEmpty()) {
        writes.CheckWrite(ctx, {QStringLiteral("Booking"), true});
        TRecordSites::RequireBooking(ctx, bookingNo);
        // The where clause protects a final number already on the booking. In that case no row is
        // affected, and neither the row version nor the entity version moves.
        const TResultSet booking = RunStatement(
            ctx,
            QStringLiteral("update \"Booking\" set FINAL_INVOICE_NO = :n, rec_versionno = rec_versionno + 1 "
                           "where \"Booking No\" = :b and coalesce(FINAL_INVOICE_NO, '') = ''"),
            {number, bookingNo});
        if (booking.RowsAffected > 0)
            RaiseEntityVersion(ctx, bookingNo);
    }
    return {};
}

} // namespace

// Called to attach the handlers to the server under the rights that open them. The numbering goes
// into the procedure registry, the others into the service registry.
void RegisterInvoiceServices(TAppServer& AServer)
{
    AServer.Procedures().Register(QStringLiteral("assign_invoice_number"), assignInvoiceNumber,
                                  TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
    TServiceRegistry& services = AServer.Services();
    services.Register(InvoiceContract::CancelInvoice::Call, cancelInvoice,
                      TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
    // The front screen's own action right is accepted here too, so a user without "@invoicing" can
    // still consolidate from that screen.
    services.Register(InvoiceContract::ConsolidateInvoices::Call, consolidateInvoices,
                      TServiceRight::AnyOf({QStringLiteral("frmFrontScreen.actViewDueConsolidateInvoiceSchedules"),
                                            QStringLiteral("@invoicing")}));
    services.Register(InvoiceContract::MarkInvoicesPrinted::Call, markInvoicesPrinted,
                      TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
    services.Register(InvoiceContract::ConfirmPartBills::Call, confirmPartBills,
                      TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
    services.Register(InvoiceContract::RejectPartBills::Call, rejectPartBills,
                      TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
    services.Register(InvoiceContract::ResetSchedule::Call, resetSchedule,
                      TServiceRight::AnyOf({QStringLiteral("@invoicing")}));
    // Invoices e-mailed by the server.
    RegisterInvoiceEmailServices(AServer);
}
