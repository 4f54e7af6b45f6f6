/*
 * Loads what the booking screens need and marks vehicles as changed. A request arrives as a list
 * of arguments, runs as SQL through RunStatement on the caller's context, and goes back as a
 * packed reply whose datasets are streams. The booking is read first because its row supplies the
 * client number and the invoice client for the later queries. RaiseEntityVersion is the one helper
 * here that other services call as well, from within their own work.
 */
#include "AppServer/BookingServices.h"
#include "AppServer/ServiceArgs.h"

#include "AppServer/AppServer.h"
#include "AppServer/QueryService.h"
#include "AppServer/ServerTransaction.h"
#include "contracts/BookingServiceContract.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

namespace {

namespace BookingSvc = BookingServiceContract;

// Looks a column up by name in the first row, ignoring case, so a different spelling from the
// database still matches. No rows and no such column both give an invalid QVariant, which the
// callers turn into an empty string.
QVariant firstValue(const TResultSet& rs, const QString& column)
{
    if (rs.Rows.isEmpty())
        return QVariant();
    for (int i = 0; i < rs.Columns.size(); ++i)
        if (rs.Columns[i].Name.compare(column, Qt::CaseInsensitive) == 0)
            return rs.Rows[0].value(i);
    return QVariant();
}

// Both load calls write their datasets through here, so they share one stream format and one value
// of the flag.
QVariant stream(const TResultSet& rs)
{
    return QVariant(ResultSetToStream(rs, true));
}

// "Required Rate" holds two kinds of value: with tariff_system 1 it is a key into tariff_rate and
// the name is looked up, otherwise it is itself the name to show.
const QString BookingSql = QStringLiteral(
    "SELECT \"Booking\".*, CASE WHEN (\"Booking\".tariff_system = 1) THEN (SELECT tariff_rate.name FROM tariff_rate "
    "where tariff_rate.tariff_rate_pkey = \"Booking\".\"Required Rate\") ELSE \"Booking\".\"Required Rate\" END AS "
    "TARIFF_RATE_NAME FROM \"Booking\" WHERE \"Booking\".\"Booking No\" = :booking_no");

const QString BookVehicleSql = QStringLiteral("SELECT * FROM \"BookVehicle\" WHERE \"BookingNo\" = :booking_no");

// The print-charges setting: a number, 0 when unset or not one.
int printChargesSetting(TServiceContext& ctx)
{
    const TResultSet rs =
        RunStatement(ctx,
                     QStringLiteral("select configuration_value from configuration where configuration_name = "
                                    "'RENTAL_AGREEMENT_PRINT_CHARGES_ON_ACCOUNT'"),
                     {});
    return rs.Rows.isEmpty() ? 0 : rs.Rows[0].value(0).toString().trimmed().toInt();
}

// The account, bad-risk and tariff joins are left joins, so a client without them still gives a
// row, and a null account_exists or BadRisk tells the caller there is none. With the setting at 2,
// an account whose PRINT_CHARGES is 5 yields 2, and one with 3 keeps 3. Values are bound in the
// order their names first appear in the SQL, so the print charges come before the client number.
TResultSet bookingClient(TServiceContext& ctx, const QString& AClientNo)
{
    return RunStatement(
        ctx,
        QStringLiteral(
            "select c.\"Client No\", c.\"Licence No\", c.\"Client Type\", c.\"Account No\", c.\"Name\", c.\"Name2\", "
            "c.\"Contact Address1\", c.\"Zero Authorised Drivers\", c.\"ID2 Not Mandatory\", c.\"Source Abrev\", "
            "c.\"NoVATClient\", c.\"Tariff Rate\", c.\"VOR Type\", c.\"InvoiceInAdvance\", c.\"Need_CRES\", "
            "c.\"DefField_Text_13\", c.\"DefField_Text_14\", c.\"DefField_Text_15\", c.\"Mug Shot\", "
            "c.\"ClientStatus\", "
            "c.RETAIL_CLIENT, c.DEFAULT_COI, c.ORDER_REF_MANDATORY, c.GRACE_MINUTES, c.SPLIT_BILLING_ALLOWED, "
            "c.DEFAULT_TO_SPLIT_BILLING, c.\"EMail\", c.DOB, c.CLIENT_DISCOUNT_PERCENT, c.KTN_TARIFF_RATE, "
            "c.\"Contact Telephone No\", c.\"Contact Name\", c.licence_checked_dt, c.licence_checked_by, "
            "a.\"Client No\" as account_exists, a.ALWAYS_APPLY_FOR_EP as always_apply_for_ep, "
            "br.\"Licence No\" as BadRisk, tr.name as KTN_TARIFF_RATE_NAME, "
            "CAST(CASE WHEN a.\"Client No\" IS NULL OR a.PRINT_CHARGES IS NULL OR a.PRINT_CHARGES IN (0, 5) "
            "THEN :print_charges ELSE a.PRINT_CHARGES END AS INTEGER) as print_charges "
            "from \"Client\" c left join \"Account\" a on a.\"Client No\" = c.\"Client No\" "
            "left join \"Bad Risk\" br on br.\"Licence No\" = c.\"Licence No\" "
            "left join tariff_rate tr on tr.tariff_rate_pkey = c.KTN_TARIFF_RATE "
            "where c.\"Client No\" = :client_no"),
        {printChargesSetting(ctx), AClientNo});
}

// A missing booking does not stop the call: the remaining queries still run, with an empty client
// number, so that the reply keeps its full shape. In the payments query "order by 8" means the
// eighth column, "Paid On", of both halves of the union; a column added ahead of it would change
// the sort. The booking number is named twice there but bound once.
QVariant loadBooking(TServiceContext& ctx, const QVariantList& args)
{
    const QString no = TextArg(args, Position(BookingSvc::LoadBooking::Arg::BookingNo)).trimmed();
    const TResultSet booking = RunStatement(ctx, BookingSql, {no});
    const TResultSet vehicles = RunStatement(ctx, BookVehicleSql, {no});
    const QString clientNo = firstValue(booking, QStringLiteral("Client No")).toString().trimmed();
    const TResultSet client = bookingClient(ctx, clientNo);
    const TResultSet insurance =
        RunStatement(ctx,
                     QStringLiteral("SELECT \"Insurance Company\", \"Policy No\" FROM \"Booking Insurance\" "
                                    "WHERE \"Booking No\" = :booking_no"),
                     {no});
    // Payments without an invoice, and those whose invoice is not of type 10 or 12; then the
    // deferred payments, marked "*".
    const TResultSet payments = RunStatement(
        ctx,
        QStringLiteral(
            "select p.\"Receipt No\", p.\"Type\", p.\"Status\", p.\"Method of Payment\", p.\"Date\", pa.\"Payment\", "
            "p.ITEM_CATEGORY_ID, p.\"Paid On\", pa.invoice_id, '' as deferred from \"Payment Assignment\" pa "
            "join \"Payment\" p on p.\"Receipt No\" = pa.\"Receipt No\" "
            "left join \"Invoice Header\" ih on ih.INVOICE_ID = pa.invoice_id "
            "where pa.\"Booking No\" = :booking_no and (pa.invoice_id is null or pa.invoice_id = '' "
            "or ih.INVOICE_ID is null or ih.\"Type\" not in (10, 12)) "
            "union all select d.\"Receipt No\", d.\"Type\", d.\"Status\", d.\"Method of Payment\", d.\"Date\", "
            "da.\"Payment\", "
            "d.ITEM_CATEGORY_ID, d.\"Paid On\", da.invoice_id, '*' as deferred from \"DeferredPayment Assignment\" da "
            "join \"DeferredPayment\" d on d.\"Receipt No\" = da.\"Receipt No\" where da.\"Booking No\" = :booking_no "
            "order by 8"),
        {no});
    // The booking's own client pays unless invoice_client_pkey names another. A blank key counts
    // as none, so client C1 with a key of spaces is still invoiced as C1.
    QString invoiceClient = clientNo;
    if (!booking.Rows.isEmpty()) {
        const QString other = firstValue(booking, QStringLiteral("invoice_client_pkey")).toString().trimmed();
        if (!other.isEmpty())
            invoiceClient = other;
    }
    const TResultSet invoiceClientName = RunStatement(
        ctx, QStringLiteral("select \"Name\", \"Client Type\" from \"Client\" where \"Client No\" = :client_no"),
        {invoiceClient});
    using Reply = BookingSvc::LoadBooking::Reply;
    // The status is the only part of the reply that tells a missing booking apart from one with
    // little data.
    const QString status = booking.Rows.isEmpty() ? QStringLiteral("Booking %1 not found").arg(no)
                                                  : QString::fromLatin1(BookingSvc::StatusOk);
    return Packed<Reply>({{Reply::Status, status},
                          {Reply::Booking, stream(booking)},
                          {Reply::BookVehicles, stream(vehicles)},
                          {Reply::Client, stream(client)},
                          {Reply::Insurance, stream(insurance)},
                          {Reply::Payments, stream(payments)},
                          {Reply::InvoiceClient, stream(invoiceClientName)}});
}

QVariant loadBookingClient(TServiceContext& ctx, const QVariantList& args)
{
    using Reply = BookingSvc::LoadBookingClient::Reply;
    const TResultSet client =
        bookingClient(ctx, TextArg(args, Position(BookingSvc::LoadBookingClient::Arg::ClientNo)).trimmed());
    return Packed<Reply>({{Reply::Status, QString::fromLatin1(BookingSvc::StatusOk)},
                          {Reply::Client, stream(client)},
                          {Reply::Found, !client.Rows.isEmpty()}});
}

QVariant updateVehicleDateTime(TServiceContext& ctx, const QVariantList& args)
{
    // In a transaction of its own, so that the allocation chart's subscribers hear of it.
    const double now = Now().Value();
    // One clock reading serves both columns, so they are equal. It is passed twice because :now
    // and :now2 are separate names.
    InTransaction(ctx, [&] {
        return RunStatement(
            ctx,
            QStringLiteral("update \"Vehicle\" set UPDATEDAT = :now, ALLOC_CHART_UPDATEDAT = :now2 where "
                           "\"Registration No\" = :reg"),
            {now, now, TextArg(args, Position(BookingSvc::UpdateVehicleDateTime::Arg::RegistrationNo)).trimmed()});
    });
    // The answer is true whether or not a vehicle had that registration, as the number of updated
    // rows is not looked at.
    return true;
}

} // namespace

// Tries the update first and inserts only when it touched no row: an entity at version 4 goes to
// 5, and one without a row starts at 1. The caller must already have its transaction open, so that
// the version and the change it announces are kept or undone together.
void RaiseEntityVersion(TServiceContext& ctx, const QString& AEntityId)
{
    const TResultSet updated = RunStatement(
        ctx, QStringLiteral("update entity_version set version_number = version_number + 1 where entity_id = :id"),
        {AEntityId});
    if (updated.RowsAffected == 0)
        RunStatement(ctx, QStringLiteral("insert into entity_version (entity_id, version_number) values (:id, 1)"),
                     {AEntityId});
}

void RegisterBookingServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    // The call names come from the contract header. All three calls ask for the same right,
    // @bookings.
    services.Register(BookingSvc::LoadBooking::Call, loadBooking, TServiceRight::AnyOf({QStringLiteral("@bookings")}));
    services.Register(BookingSvc::LoadBookingClient::Call, loadBookingClient,
                      TServiceRight::AnyOf({QStringLiteral("@bookings")}));
    services.Register(BookingSvc::UpdateVehicleDateTime::Call, updateVehicleDateTime,
                      TServiceRight::AnyOf({QStringLiteral("@bookings")}));
}
