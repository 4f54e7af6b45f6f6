/*
 * Gathers a site's open payments and finalised invoices onto a new "Banking Header" row, later
 * marks that row posted, and reads its invoices back for a report. The sheet reference ties the
 * three together: building writes it into the payments, invoices and bookings, and posting and
 * reporting look rows up by it. A blank reference on a payment or invoice means it still waits for
 * a sheet, so no separate queue is kept. Building runs in one transaction under a claim for the
 * site, and each handler is reached through its registration at the end.
 */
#include "AppServer/DaySheetServices.h"
#include "AppServer/ServerRights.h"

#include "AppServer/AppServer.h"
#include "AppServer/ExistingSite.h"
#include "AppServer/QueryService.h"
#include "AppServer/RetrievalServices.h"
#include "AppServer/ServerTransaction.h"
#include "AppServer/ServiceArgs.h"
#include "AppServer/ServerValues.h"
#include "contracts/BookingInvoiceContract.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/DateTimeFormat.h"
#include "contracts/ManagementReportsContract.h"

namespace {

namespace InvoiceMgr = BookingInvoiceContract;

Currency money(const QVariant& AValue)
{
    return MoneyOf(AValue);
}

// Keeps the value typed as Currency inside the variant, so that an amount is handed to the
// statement without passing through a double.
QVariant moneyParam(Currency AValue)
{
    return QVariant::fromValue(AValue);
}

// Credit notes are stored as positive amounts; on the sheet they take money back.
bool isCreditNote(int AType)
{
    return AType == 11 || AType == 12;
}

// Wraps the value as it is and cuts nothing off: day(now) still carries the time of day, so a
// caller that wants a bare date must truncate first.
QVariant day(TDateTime AValue)
{
    return QVariant::fromValue(AValue);
}

// The next free reference of the sheet series; references made by hand are skipped.
QString newSheetReference(TServiceContext& ctx)
{
    // Each pass draws another number from the sequence, so a number already used by hand is passed
    // over and the loop ends at the first one that no sheet carries.
    QString reference;
    do
        reference = QString::number(NextSequenceNumber(ctx, QStringLiteral("BANKING_SHEET_REF")));
    while (!RunStatement(ctx, QStringLiteral("select 1 from \"Banking Header\" where \"Banking Sheet Ref\" = :r"),
                         {reference})
                .Rows.isEmpty());
    return reference;
}

// A sheet of the site dated today on which no payment and no invoice stands.
bool blankSheetToday(TServiceContext& ctx, const QString& ASite, TDateTime AToday)
{
    // The day is a half-open range because "Date" is stored with its time: a sheet stamped 14:30
    // today lies between today and tomorrow, while an equality test on the date would miss it.
    const TResultSet rs = RunStatement(
        ctx,
        QStringLiteral(
            "select count(*) from \"Banking Header\" h where h.\"Site ID\" = :s "
            "and h.\"Date\" >= :d0 and h.\"Date\" < :d1 "
            "and not exists (select 1 from \"Payment\" p where p.\"Banking Sheet Ref\" = h.\"Banking Sheet Ref\") "
            "and not exists (select 1 from \"Invoice Header\" i where i.\"Cash Sheet Id\" = h.\"Banking Sheet Ref\")"),
        {ASite, day(AToday), day(TDateTime(AToday.Value() + 1))});
    return !rs.Rows.isEmpty() && rs.Rows[0].value(0).toInt() > 0;
}

// Reads the open rows, totals them, writes the sheet and then stamps its reference on the same
// rows. Any exit before Commit, such as the "EMPTY" reply, comes before the first write to the
// tables of payments, invoices and sheets.
QVariant buildDaySheet(TServiceContext& ctx, const QVariantList& args)
{
    using Reply = InvoiceMgr::BuildDaySheet::Reply;
    const QString site = TextArg(args, Position(InvoiceMgr::BuildDaySheet::Arg::Site)).trimmed();
    // A blank site is answered with a status of its own, before the checks and the transaction
    // that need a real site id.
    if (site.isEmpty())
        return Packed<Reply>({{Reply::Status, QStringLiteral("NO SITE")}, {Reply::Reference, QString()}});
    TServerRights::RequireSite(ctx, site, QStringLiteral("Day sheet"));
    RequireExistingSite(ctx, site);
    TServerTransaction transaction(ctx);
    // One sheet of a site at a time, on any server: the next one waits, then finds the
    // payments and invoices this one banked.
    transaction.Claim(QStringLiteral("day sheet:") + site);
    // Null and empty references both count as unbanked. The totals below read these columns by
    // position: 1 is the type, 2 the status and 3 the amount.
    const TResultSet payments =
        RunStatement(ctx,
                     QStringLiteral("select \"Receipt No\", \"Type\", \"Status\", \"Payment\" from \"Payment\" "
                                    "where \"Taken at Site\" = :s and coalesce(\"Banking Sheet Ref\", '') = ''"),
                     {site});
    const TResultSet invoices = RunStatement(
        ctx,
        QStringLiteral(
            "select INVOICE_ID, \"Type\", \"NetTotal\", \"VATAmount\", \"GrossTotal\" from \"Invoice Header\" "
            "where \"Site_ID\" = :s and coalesce(FINALISED, 0) <> 0 and coalesce(\"InvoiceNo\", '') <> '' "
            "and coalesce(\"Cash Sheet Id\", '') = ''"),
        {site});
    // The clock is read once, so the sheet's date, its time and its update stamp agree even when
    // the call runs across midnight.
    const TDateTime now = Now();
    // Dropping the fraction gives midnight today: 46000.65 becomes 46000.
    const TDateTime today(double(qint64(now.Value())));
    // All three conditions are needed. With nothing to bank, the first call of a day still writes
    // a sheet of zeros, and the next call finds that blank sheet and answers "EMPTY".
    if (payments.Rows.isEmpty() && invoices.Rows.isEmpty() && blankSheetToday(ctx, site, today))
        return Packed<Reply>({{Reply::Status, QStringLiteral("EMPTY")}, {Reply::Reference, QString()}});

    Currency takings, held, rental, net, vat, gross;
    for (const QVariantList& row : payments.Rows) {
        // Only a deposit whose status is still HELD is kept apart; a deposit with another status
        // counts as takings. Amounts are added with the sign they are stored with.
        const bool heldDeposit =
            row.value(1).toString().trimmed().compare(QLatin1String("Deposit"), Qt::CaseInsensitive) == 0
            && row.value(2).toString().trimmed().compare(QLatin1String("HELD"), Qt::CaseInsensitive) == 0;
        (heldDeposit ? held : takings) += money(row.value(3));
    }
    for (const QVariantList& row : invoices.Rows) {
        const int type = row.value(1).toInt();
        // A net of 90.00 on an invoice and 10.00 on a credit note of type 11 come to 80.00 on the
        // sheet.
        const auto signed_ = [type](Currency AValue) { return isCreditNote(type) ? -AValue : AValue; };
        // Type 11 lowers the rental total together with the net, while type 12 lowers only net,
        // VAT and gross.
        if (type == 3 || type == 11)
            rental += signed_(money(row.value(2)));
        net += signed_(money(row.value(2)));
        vat += signed_(money(row.value(3)));
        gross += signed_(money(row.value(4)));
    }
    // The number is drawn after the "EMPTY" test, so a call that banks nothing uses none up.
    const QString reference = newSheetReference(ctx);
    RunStatement(
        ctx,
        QStringLiteral(
            "insert into \"Banking Header\" (\"Banking Sheet Ref\", \"Date\", \"Time\", \"Site ID\", \"Cash Cust Invs "
            "Posted\", "
            "\"Acc Cust Invs Posted\", payments_posted, \"RentalTotal\", \"SubTotal\", \"VatAmount\", \"GrossTotal\", "
            "\"TotalPayment\", \"TotalHeldDeposit\", UPDATEDAT, UPDATEDSITEID) "
            "values (:r, :d, :t, :s, 0, 0, 0, :rent, :net, :vat, :gross, :paid, :held, :at, :s2)"),
        {reference, day(now), FormatDateTime(QStringLiteral("hh:nn"), now), site, moneyParam(rental), moneyParam(net),
         moneyParam(vat), moneyParam(gross), moneyParam(takings), moneyParam(held), day(now), site});
    // Rows are stamped by the keys read above and not by repeating the search, so a payment taken
    // meanwhile cannot be marked as banked without being in the totals.
    for (const QVariantList& row : payments.Rows)
        RunStatement(ctx, QStringLiteral("update \"Payment\" set \"Banking Sheet Ref\" = :r where \"Receipt No\" = :k"),
                     {reference, row.value(0)});
    for (const QVariantList& row : invoices.Rows)
        RunStatement(ctx, QStringLiteral("update \"Invoice Header\" set \"Cash Sheet Id\" = :r where INVOICE_ID = :k"),
                     {reference, row.value(0)});
    // A booking is banked on the sheet its first invoice went on.
    for (const QVariantList& row : invoices.Rows)
        RunStatement(ctx,
                     QStringLiteral("update \"Booking\" set \"Cash Sheet Id\" = :r where coalesce(\"Cash Sheet Id\", '') "
                                    "= '' and \"Booking No\" = (select \"BookingNo\" from \"Invoice Header\" where "
                                    "INVOICE_ID = :k)"),
                     {reference, row.value(0)});
    transaction.Commit();
    return Packed<Reply>({{Reply::Status, QString::fromLatin1(InvoiceMgr::StatusOk)}, {Reply::Reference, reference}});
}

QVariant markDaySheetPosted(TServiceContext& ctx, const QVariantList& args)
{
    const QString reference = TextArg(args, Position(InvoiceMgr::MarkDaySheetPosted::Arg::Reference)).trimmed();
    const TResultSet sheet =
        RunStatement(ctx, QStringLiteral("select \"Site ID\" from \"Banking Header\" where \"Banking Sheet Ref\" = :r"),
                     {reference});
    // An unknown reference has no site to check; it falls through to the update, which matches no
    // row, and the reply is false.
    if (!sheet.Rows.isEmpty())
        TServerRights::RequireSite(ctx, sheet.Rows[0].value(0).toString(), QStringLiteral("Day sheet"));
    // The flags hold -1 for true. Posting the same sheet again succeeds and replaces the posted
    // date with today's.
    const TResultSet rs = RunStatement(
        ctx,
        QStringLiteral("update \"Banking Header\" set \"Cash Cust Invs Posted\" = -1, \"Acc Cust Invs Posted\" = -1, "
                       "payments_posted = -1, \"Posted To Acc Date\" = :d where \"Banking Sheet Ref\" = :r"),
        {day(TDateTime(double(qint64(Now().Value())))), reference});
    return rs.RowsAffected > 0;
}

// The join to the sheet makes an unknown reference give an empty list, while the left join keeps
// an invoice whose client is not found.
QVariant invoiceReport(TServiceContext& ctx, const QVariantList& args)
{
    TResultSet rs = RunStatement(
        ctx,
        QStringLiteral(
            "select i.\"InvoiceNo\", i.\"Cash Sheet Id\", c.\"Account No\" as \"AccountNo\", c.\"Name\", "
            "i.\"InvoiceDate\", i.\"NetTotal\", i.\"VATAmount\" as \"VatAmount\", i.\"GrossTotal\", h.\"Date\", "
            "h.\"Time\", h.\"Site ID\", i.\"Type\", i.\"BookingNo\" "
            "from \"Invoice Header\" i join \"Banking Header\" h on h.\"Banking Sheet Ref\" = i.\"Cash Sheet Id\" "
            "left join \"Client\" c on c.\"Client No\" = i.\"ClientNo\" "
            "where i.\"Cash Sheet Id\" = :r order by i.\"Type\", i.\"InvoiceNo\""),
        {TextArg(args, Position(ManagementReportsContract::InvoiceReport::Arg::DaySheetRef)).trimmed()});
    return Packed<ManagementReportsContract::InvoiceReport::Reply>(
        {{ManagementReportsContract::InvoiceReport::Reply::Invoices, QVariant(ResultSetToStream(rs, true))}});
}

} // namespace

// AnyOf lets the report open with either of its two rights; building and posting accept the day
// sheet right alone.
void RegisterDaySheetServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    services.Register(InvoiceMgr::BuildDaySheet::Call, buildDaySheet,
                      TServiceRight::AnyOf({QStringLiteral("@daysheets")}));
    services.Register(InvoiceMgr::MarkDaySheetPosted::Call, markDaySheetPosted,
                      TServiceRight::AnyOf({QStringLiteral("@daysheets")}));
    services.Register(
        ManagementReportsContract::InvoiceReport::Call, invoiceReport,
        TServiceRight::AnyOf({QStringLiteral("@daysheets"), QStringLiteral("frmFrontScreen.acManagementRunReports")}));
}
