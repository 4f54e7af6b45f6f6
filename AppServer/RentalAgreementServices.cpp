/*
 * Answers four read-only calls that supply the data for a booking's documents. A handler takes its
 * arguments by their position in the contract, runs SELECT statements through RunStatement and
 * puts the results, as streams, into the slots the contract's Reply enum names. The booking row,
 * the payments and the vehicle columns are shared helpers, so the replies that use them have the
 * same columns. Nothing is kept between calls. RegisterRentalAgreementServices at the end ties the
 * handlers to their call names and to one common right.
 */
#include "AppServer/RentalAgreementServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/QueryService.h"
#include "AppServer/ServiceArgs.h"
#include "contracts/RentalAgreementContract.h"
#include "vcl/Exceptions.h"

namespace {

namespace C = RentalAgreementContract;

// The datasets of all four replies pass through here, so they are all encoded with the same
// option.
QVariant Stream(const TResultSet& ARows)
{
    return QVariant(ResultSetToStream(ARows, true));
}

// At most the first row: the datasets that show one record of several candidates.
TResultSet FirstRowOnly(TResultSet ARows)
{
    // The caller's ORDER BY decides which row survives. An empty set stays empty and keeps its
    // columns.
    while (ARows.Rows.size() > 1)
        ARows.Rows.removeLast();
    return ARows;
}

// A blank number is refused before any SQL runs, and the trimmed text is what the statements
// compare with.
QString BookingNoArg(const QVariantList& AArgs, int AIndex)
{
    const QString no = TextArg(AArgs, AIndex).trimmed();
    if (no.isEmpty())
        throw Exception(QStringLiteral("A booking number is needed"));
    return no;
}

// The list relies on the aliases b, bi and src that BookingRow sets up. Columns written without
// quotes get a quoted alias, because PostgreSQL would otherwise return their names in lower case.
const QString BookingColumns = QStringLiteral(
    "b.\"Order Ref\", bi.\"Notes\", b.\"Contact Telephone No\", b.\"Rental No\", b.\"Second Id\", "
    "b.\"Client Physical/Mental Defects\", b.\"Client Proposals Declined\", b.\"Client Previous Convictions\", "
    "b.\"Client Accidents/Claims\", b.\"Booking No\", b.\"Required CO Date\", b.\"Required CO Time\", "
    "b.\"Required CI Date\", b.\"Required CI Time\", b.\"Use_Client_INS\", b.\"Contact Name\", "
    "bi.\"Insurance Company\", bi.\"Starting Date\", bi.\"Starting Time\", bi.\"Ending Date\", bi.\"Ending Time\", "
    "bi.\"Policy No\", b.\"Insurance_XS\", b.\"Status\", b.\"Client No\", b.\"Sub Rental Total\", "
    "b.\"Fuel_No_Litres\", "
    "b.\"Fuel_Net\", b.\"Required Rate\", b.\"Sub Total\", b.\"Less %\", b.\"Less Amount\", b.\"Vat Amount\", "
    "b.\"Gross Total\", b.\"Comments\", b.\"InvoiceSite\", src.\"Description\", b.\"Required Group\", "
    "b.\"Cust is an Account\", b.\"Excess Payment With CDW\", b.\"Required Deposit\", b.\"Rental Total\", "
    "b.\"Client Not Driver\", b.VOR AS \"VOR\", b.\"PartBill\", b.CCINS AS \"CCINS\"");

// The left joins keep a booking that has no insurance row or no known source, with NULL in those
// columns. An empty result therefore means the booking itself does not exist, and getRAData relies
// on that.
TResultSet BookingRow(TServiceContext& ctx, const QString& ABookingNo)
{
    return RunStatement(
        ctx,
        QStringLiteral("SELECT ") + BookingColumns
            + QStringLiteral(" FROM \"Booking\" b "
                             "LEFT JOIN \"Booking Insurance\" bi ON bi.\"Booking No\" = b.\"Booking No\" "
                             "LEFT JOIN \"Source\" src ON src.\"SourcePKey\" = b.\"Source Abrev\" "
                             "WHERE b.\"Booking No\" = :booking"),
        {ABookingNo});
}

// The amount comes from the assignment, not from the receipt: if 60 of a receipt is assigned to
// this booking, the row shows 60, whatever else the receipt covers. An assignment without its
// payment row is left out by the inner join.
TResultSet Payments(TServiceContext& ctx, const QString& ABookingNo)
{
    return RunStatement(
        ctx,
        QStringLiteral("SELECT p.\"Method of Payment\", p.\"Type\", p.\"Paid On\", pa.\"Payment\", p.\"Card No\", "
                       "p.\"Status\", p.CREDIT_CARD_ID AS \"CREDIT_CARD_ID\", p.\"Receipt No\", p.\"Taken at Site\" "
                       "FROM \"Payment Assignment\" pa JOIN \"Payment\" p ON p.\"Receipt No\" = pa.\"Receipt No\" "
                       "WHERE pa.\"Booking No\" = :booking ORDER BY pa.\"Payment Assignment No\""),
        {ABookingNo});
}

// "RegistrationNo" is the booking's own entry and "Registration No" is the vehicle table's; the
// second is NULL when the vehicle is not found.
const QString VehicleRowColumns = QStringLiteral(
    "bv.\"RegistrationNo\", v.\"Registration No\", bv.\"PUDate\", bv.\"ReturnDate\", bv.\"PUTime\", "
    "bv.\"ReturnTime\", bv.\"PR Current Mileage\", bv.\"CI Mileage\", bv.\"Delivery Comments\", "
    "bv.\"Collection Comments\", v.\"Make\", v.\"Model\", bv.\"PUSite\", bv.\"ReturnSite\", bv.\"PR Fuel Level\", "
    "bv.\"Fuel_No_Litres\", v.\"Fuel Type\", v.\"Group\", bv.\"PR Others\", bv.\"PR Radio\", bv.\"PR Spare Wheel\", "
    "bv.\"PR Tools\", bv.\"CI Radio\", bv.\"CI Others\", bv.\"CI Spare Wheel\", bv.\"CI Tools\", "
    "bv.\"PR Damage and Condition\", bv.\"CI Damage and Condition\", bv.\"SeqNo\", bv.\"BKVeh\"");

// The text ends inside the WHERE clause, so callers can append an AND condition or an ORDER BY,
// starting with a space.
const QString VehicleRowsFrom = QStringLiteral(
    " FROM \"BookVehicle\" bv LEFT JOIN \"Vehicle\" v ON v.\"Registration No\" = bv.\"RegistrationNo\" "
    "WHERE bv.\"BookingNo\" = :booking");

// The client of the booking, as a condition on a table's "Client No".
const QString BookingClient =
    QStringLiteral("(SELECT bc.\"Client No\" FROM \"Booking\" bc WHERE bc.\"Booking No\" = :booking)");

// A missing booking ends the call with a one-element list holding the message, so a caller must
// look at the status before reading any other slot.
QVariant getRAData(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = C::GetRAData::Arg;
    using Reply = C::GetRAData::Reply;
    const QString booking = BookingNoArg(args, Position(Arg::BookingNo));
    // Zero, a negative number or text that is not a number means no vehicle was chosen.
    const int sequence = At(args, Arg::VehicleSequence).toInt();
    // Read first, as the existence check, and then reused for the Booking slot.
    const TResultSet bookingRow = BookingRow(ctx, booking);
    if (bookingRow.Rows.isEmpty())
        return QVariantList{QStringLiteral("There is no booking %1").arg(booking)};
    // Leaving out AValues means the booking number is the one value. A statement without
    // placeholders cannot go through here, which is why the Setup and HODetails queries call
    // RunStatement directly.
    const auto rows = [&](const QString& ASql, const QVariantList& AValues = {}) {
        return RunStatement(ctx, ASql, AValues.isEmpty() ? QVariantList{booking} : AValues);
    };
    // The printed vehicle row: the chosen sequence, else the first row.
    const QString printedRow = sequence > 0 ? QStringLiteral(" AND bv.\"SeqNo\" = :seq ORDER BY bv.\"SeqNo\"")
                                            : QStringLiteral(" ORDER BY bv.\"SeqNo\"");
    // The values must match the placeholders in printedRow: sequence 2 adds the SeqNo condition
    // and passes the booking and 2, sequence 0 passes the booking alone.
    const QVariantList printedValues = sequence > 0 ? QVariantList{booking, sequence} : QVariantList{booking};
    // Read ahead of the reply because the Site query needs its pick-up site. A chosen sequence
    // that matches no row gives an empty set; there is no fall back to the first vehicle.
    const TResultSet firstVehicle = FirstRowOnly(
        rows(QStringLiteral("SELECT ") + VehicleRowColumns
                 + QStringLiteral(", v.\"Recovery Telephone No\", v.\"Recovery Membership No\", v.\"FleetID\", "
                                  "v.\"InsValue\", bv.ci_fuel_level AS \"ci_fuel_level\"")
                 + VehicleRowsFrom + printedRow,
             printedValues));
    // The list starts at full size with invalid values, so the slots can be filled by position and
    // in any order.
    QVariantList reply(CountOf<Reply>());
    reply[Position(Reply::Status)] = QString::fromLatin1(C::Ok);
    reply[Position(Reply::Booking)] = Stream(bookingRow);
    // A line whose item has no description row is kept with a NULL description. The record id
    // settles the order of lines that share a Line_No.
    reply[Position(Reply::ChargeLine)] = Stream(
        rows(QStringLiteral("SELECT c.VAT_Rating AS \"VAT_Rating\", c.Item_Ref AS \"Item_Ref\", c.Net AS \"Net\", "
                            "d.Description AS \"Description\", c.No_Units AS \"No_Units\" "
                            "FROM CHRGLINE c LEFT JOIN DESCITEM d ON d.Item_Ref = c.Item_Ref "
                            "WHERE c.Booking_No = :booking ORDER BY c.Line_No, c.Charge_Line_Rec_ID")));
    // The client is found through the booking inside the statement, so the booking number stays
    // its single parameter. A booking without a client gives an empty dataset.
    reply[Position(Reply::Client)] = Stream(
        rows(QStringLiteral(
                 "SELECT c.\"Contact Address1\", c.\"Contact Address2\", c.\"Contact Town\", c.\"Contact County\", "
                 "c.\"Contact Post Code\", c.\"Contact Telephone No\", c.\"Telephone No\", c.\"Client Type\", "
                 "c.\"County\", c.\"Post Code\", c.\"Address 1\", c.\"Address 2\", c.\"Town\", c.\"Name\", "
                 "c.\"Name2\", c.\"Licence No\", c.DOB AS \"DOB\", c.\"Date of Test\", c.\"Validity Groups\", "
                 "c.\"IssueNo\", c.\"Issued By\", c.\"Expiry Date\", c.\"Account No\", c.\"Occupation\", "
                 "c.\"Employer Address1\", c.\"Employer Address2\", c.\"Employer Town\", c.\"Employer County\", "
                 "c.\"Employer Post Code\", c.\"Employer Telephone No\", c.\"Employer Ext No\", c.\"Title\", "
                 "c.\"Client No\" FROM \"Client\" c WHERE c.\"Client No\" = ")
             + BookingClient));
    // Both driver datasets start with these columns; FirstDriver adds the addresses, telephones,
    // occupation and primary flag.
    const QString driverColumns = QStringLiteral(
        "c.\"Title\", c.\"Name\", c.\"Name2\", c.DOB AS \"DOB\", c.\"IssueNo\", c.\"Licence No\", c.\"Issued By\", "
        "c.\"Expiry Date\", c.\"Validity Groups\", c.\"Date of Test\", c.\"Client No\"");
    // The inner join leaves out a driver entry whose client row does not exist. Like
    // VehicleRowsFrom, it ends in the WHERE clause so that more can be appended.
    const QString driversFrom = QStringLiteral(
        " FROM \"Additional Driver\" ad JOIN \"Client\" c ON c.\"Client No\" = ad.\"Client No\" "
        "WHERE ad.\"Booking No\" = :booking");
    // The primary driver is not filtered out here, so he appears in this set and in FirstDriver.
    reply[Position(Reply::AdditionalDriver)] = Stream(
        rows(QStringLiteral("SELECT ") + driverColumns + driversFrom + QStringLiteral(" ORDER BY ad.\"AddDrv No\"")));
    // The <> 0 test also drops rows where the flag is NULL. If several drivers are flagged, the
    // lowest "AddDrv No" is taken; if none is, the dataset is empty.
    reply[Position(Reply::FirstDriver)] = Stream(FirstRowOnly(
        rows(QStringLiteral("SELECT ") + driverColumns
             + QStringLiteral(", c.\"Address 1\", c.\"Address 2\", c.\"Town\", c.\"County\", c.\"Post Code\", "
                              "c.\"Contact Address1\", c.\"Contact Address2\", c.\"Contact Town\", "
                              "c.\"Contact County\", c.\"Contact Post Code\", c.\"Contact Telephone No\", "
                              "c.\"Telephone No\", c.\"Occupation\", ad.\"PrimaryDriver\"")
             + driversFrom + QStringLiteral(" AND ad.\"PrimaryDriver\" <> 0 ORDER BY ad.\"AddDrv No\""))));
    reply[Position(Reply::Payment)] = Stream(Payments(ctx, booking));
    // All the booking's vehicles, whatever sequence was chosen; the choice affects
    // FirstBookVehicle and the site.
    reply[Position(Reply::BookVehicle)] = Stream(rows(QStringLiteral("SELECT ") + VehicleRowColumns + VehicleRowsFrom
                                                      + QStringLiteral(" ORDER BY bv.\"SeqNo\"")));
    // These are the convictions of the booking's own client; those of the additional drivers come
    // from addDriverData.
    reply[Position(Reply::Conviction)] = Stream(
        rows(QStringLiteral("SELECT cc.CONVICTION_DATE AS \"CONVICTION_DATE\", cc.\"Conviction No\", cc.\"Date\", "
                            "cc.\"Fine\", cc.\"Points\", cc.\"Code\" FROM \"Client Conviction Code\" cc "
                            "WHERE cc.\"Client No\" = ")
             + BookingClient + QStringLiteral(" ORDER BY cc.\"Conviction No\"")));
    reply[Position(Reply::Accident)] = Stream(
        rows(QStringLiteral("SELECT ac.\"Accident Claim No\", ac.\"Amount Own Damage\", ac.\"Third Party Damage\", "
                            "ac.\"Outstanding Claim\" FROM \"Accident Claim\" ac WHERE ac.\"Client No\" = ")
             + BookingClient + QStringLiteral(" ORDER BY ac.\"Accident Claim No\"")));
    // The check-out site is the printed vehicle's pick-up site, else the booking's invoice site.
    QString site;
    // The column is looked up by name, so adding to or reordering the vehicle columns does not
    // disturb it. Row 0 may be read because the set was just found not to be empty.
    if (!firstVehicle.Rows.isEmpty())
        for (int i = 0; i < firstVehicle.Columns.size(); ++i)
            if (firstVehicle.Columns[i].Name == QLatin1String("PUSite"))
                site = firstVehicle.Rows[0][i].toString().trimmed();
    // Used for both the check-out site and the head office row.
    const QString siteColumns = QStringLiteral(
        "s.\"Address 1\", s.\"Address 2\", s.\"Address 3\", s.\"Address 4\", s.\"Address 5\", s.\"Contact Name\", "
        "s.\"Telephone No\", s.\"Fax No\"");
    // NULLIF turns a blank site into NULL, so COALESCE moves on to the booking's invoice site; a
    // pick-up site that is filled in wins. The values follow the order in which :site and :booking
    // appear in the text.
    reply[Position(Reply::Site)] = Stream(
        rows(QStringLiteral("SELECT s.\"Site ID\", ") + siteColumns
                 + QStringLiteral(", s.\"Modem No\", s.\"Site Name\" FROM \"Site Details\" s WHERE s.\"Site ID\" = "
                                  "COALESCE(NULLIF(:site, ''), (SELECT bs.\"InvoiceSite\" FROM \"Booking\" bs "
                                  "WHERE bs.\"Booking No\" = :booking))"),
             {site, booking}));
    // The logo, header and address columns are constants, there to give the dataset its full set
    // of columns; the casts give the NULL text columns a type. The real values come from the Setup
    // row with the lowest PKey.
    reply[Position(Reply::Setup)] = Stream(FirstRowOnly(RunStatement(
        ctx, QStringLiteral("SELECT CAST(NULL AS VARCHAR(50)) AS \"Advertising Note\", "
                            "NULL AS \"Logo1\", NULL AS \"Logo2\", "
                            "0 AS \"LogoOnRA\", 0 AS \"Show RA Header\", 0 AS \"AdlLogoOnRA\", "
                            "0 AS \"RAHeaderDependOnStatus\", CAST(NULL AS VARCHAR(30)) AS \"emailaddress\", "
                            "CAST(NULL AS VARCHAR(30)) AS \"CoRegistrationNo\", st.\"Physical Mental Text\", "
                            "st.\"Previous Convictions Text\", st.\"Proposals Declined Text\", "
                            "st.\"Motoring Accidents Text\", st.COMPANY_NAME AS \"COMPANY_NAME\" "
                            "FROM Setup st ORDER BY st.PKey"))));
    reply[Position(Reply::ExtHistory)] =
        Stream(rows(QStringLiteral("SELECT e.\"ExtendedAtDT\", e.\"ExtendedToDT\", e.\"ExtendedFromDT\" "
                                   "FROM \"BookingExtensions\" e WHERE e.\"Booking No\" = :booking "
                                   "ORDER BY e.\"ExtendedFromDT\"")));
    // If several sites are flagged HQ, the one with the lowest "Site ID" is sent.
    reply[Position(Reply::HODetails)] = Stream(FirstRowOnly(
        RunStatement(ctx, QStringLiteral("SELECT ") + siteColumns
                              + QStringLiteral(" FROM \"Site Details\" s WHERE s.HQ <> 0 ORDER BY s.\"Site ID\""))));
    // The booking's active card first; the number stays enciphered.
    reply[Position(Reply::FirstCreditCard)] = Stream(FirstRowOnly(rows(QStringLiteral(
        "SELECT cc.EXPIRY_DATE AS \"EXPIRY_DATE\", cc.NAME_ON_CARD AS \"NAME_ON_CARD\", cc.CARD_TYPE AS \"CARD_TYPE\", "
        "cc.CARD_NUMBER AS \"CARD_NUMBER\", cc.CREDIT_CARD_ID AS \"CREDIT_CARD_ID\", cc.BOOKING_NO AS \"BOOKING_NO\" "
        "FROM CREDIT_CARD cc WHERE cc.BOOKING_NO = :booking "
        "ORDER BY CASE WHEN COALESCE(cc.CARD_ACTIVE, 0) <> 0 THEN 0 ELSE 1 END, cc.CREDIT_CARD_ID"))));
    // The same set that supplied the pick-up site above, so the printed vehicle and the printed
    // site agree.
    reply[Position(Reply::FirstBookVehicle)] = Stream(firstVehicle);
    // The left join keeps the booking's own insurance fields when its tariff is not found; the two
    // tariff excess columns are then NULL.
    reply[Position(Reply::Tariff)] = Stream(rows(QStringLiteral(
        "SELECT b.\"Booking No\", b.\"Use_Client_INS\", b.\"Insurance_XS\", t.INS_XS_NOCDW AS \"INS_XS_NOCDW\", "
        "t.INS_XS_WITHCDW AS \"INS_XS_WITHCDW\" FROM \"Booking\" b LEFT JOIN TARIFF t ON t.Tariff_No = "
        "b.\"Tariff No Used\" WHERE b.\"Booking No\" = :booking")));
    return reply;
}

// There is no status slot and no check that the booking exists: an unknown booking number gives
// three empty datasets, not a message.
QVariant addDriverData(TServiceContext& ctx, const QVariantList& args)
{
    using Reply = C::AddDriverData::Reply;
    const QString booking = BookingNoArg(args, Position(C::AddDriverData::Arg::BookingNo));
    // The booking's driver client numbers, as a subquery that the conviction and accident
    // statements share. It contains their one placeholder.
    const QString drivers =
        QStringLiteral("(SELECT ad2.\"Client No\" FROM \"Additional Driver\" ad2 WHERE ad2.\"Booking No\" = :booking)");
    QVariantList reply(CountOf<Reply>());
    // One row for each driver entry. The three datasets carry "Client No", by which a reader can
    // match convictions and accidents to their driver.
    reply[Position(Reply::Drivers)] = Stream(RunStatement(
        ctx,
        QStringLiteral(
            "SELECT b.\"Rental No\", c.\"Client No\", c.\"Name\", c.DOB AS \"DOB\", c.\"Address 1\", "
            "c.\"Address 2\", c.\"Post Code\", c.\"County\", c.\"Town\", c.\"Telephone No\", c.\"Occupation\", "
            "c.\"Licence No\", c.\"Issued By\", c.\"IssueNo\", c.\"Date of Test\", c.\"Expiry Date\", "
            "c.\"Held Years\", ad.\"Physical/Mental Defects\", ad.\"Previous Convictions\", "
            "ad.\"Accidents/Claims\", ad.\"Proposals Declined\" "
            "FROM \"Additional Driver\" ad JOIN \"Client\" c ON c.\"Client No\" = ad.\"Client No\" "
            "JOIN \"Booking\" b ON b.\"Booking No\" = ad.\"Booking No\" "
            "WHERE ad.\"Booking No\" = :booking ORDER BY c.\"Client No\""),
        {booking}));
    // IN tests membership, so a conviction appears once even if its client were entered twice as a
    // driver on the booking; a join would repeat it.
    reply[Position(Reply::Convictions)] = Stream(RunStatement(
        ctx,
        QStringLiteral(
            "SELECT cc.\"Conviction No\", cc.UPDATEDAT AS \"UPDATEDAT\", cc.UPDATEDSITEID AS \"UPDATEDSITEID\", "
            "cc.\"Client No\", cc.\"Date\", cc.\"Code\", cc.\"Fine\", cc.\"Points\" "
            "FROM \"Client Conviction Code\" cc WHERE cc.\"Client No\" IN ")
            + drivers + QStringLiteral(" ORDER BY cc.\"Client No\", cc.\"Conviction No\""),
        {booking}));
    reply[Position(Reply::Accidents)] = Stream(RunStatement(
        ctx,
        QStringLiteral(
            "SELECT ac.\"Accident Claim No\", ac.UPDATEDAT AS \"UPDATEDAT\", "
            "ac.UPDATEDSITEID AS \"UPDATEDSITEID\", ac.\"Client No\", ac.\"Date\", ac.\"Amount Own Damage\", "
            "ac.\"Third Party Damage\", ac.\"Outstanding Claim\" FROM \"Accident Claim\" ac "
            "WHERE ac.\"Client No\" IN ")
            + drivers + QStringLiteral(" ORDER BY ac.\"Client No\", ac.\"Accident Claim No\""),
        {booking}));
    return reply;
}

// EXISTS keeps one row for the vehicle however many matching charge lines there are: a booking
// with both a GC and an FT line still gives one row, where a join would give two. The lines are
// matched by booking number, so a line counts for all the vehicles of its booking.
QVariant getGreenCardData(TServiceContext& ctx, const QVariantList& args)
{
    using Reply = C::GetGreenCardData::Reply;
    const QString key = TextArg(args, Position(C::GetGreenCardData::Arg::VehicleKey)).trimmed();
    const TResultSet rows = RunStatement(
        ctx,
        QStringLiteral("SELECT b.\"Booking No\", b.\"Rental No\" AS \"CCID\", bv.\"RegistrationNo\", bv.\"PUDate\", "
                       "bv.\"PUTime\", bv.\"ReturnDate\", bv.\"ReturnTime\", c.\"Name\", c.\"Name2\", c.\"Title\", "
                       "bv.RIVAL_REF AS \"ConfirmNo\" FROM \"BookVehicle\" bv "
                       "JOIN \"Booking\" b ON b.\"Booking No\" = bv.\"BookingNo\" "
                       "LEFT JOIN \"Client\" c ON c.\"Client No\" = b.\"Client No\" "
                       "WHERE bv.\"BKVeh\" = :key AND EXISTS (SELECT 1 FROM CHRGLINE g "
                       "WHERE g.Booking_No = bv.\"BookingNo\" AND g.Item_Ref IN ('GC', 'GCARD', 'FT'))"),
        {key});
    QVariantList reply(CountOf<Reply>());
    // Unlike getRAData, the reply keeps its full length when nothing is found: the message comes
    // with an empty dataset that still has its columns.
    reply[Position(Reply::Status)] =
        rows.Rows.isEmpty() ? QStringLiteral("There is no Green Card for this vehicle") : QString::fromLatin1(C::Ok);
    reply[Position(Reply::GreenCard)] = Stream(rows);
    return reply;
}

// Uses the same two helpers as getRAData, so a column added to either reaches both replies. An
// unknown booking gives an empty booking dataset, not an error.
QVariant bookingPayment(TServiceContext& ctx, const QVariantList& args)
{
    using Reply = C::BookingPayment::Reply;
    const QString booking = BookingNoArg(args, Position(C::BookingPayment::Arg::BookingNo));
    QVariantList reply(CountOf<Reply>());
    reply[Position(Reply::Booking)] = Stream(BookingRow(ctx, booking));
    reply[Position(Reply::Payments)] = Stream(Payments(ctx, booking));
    return reply;
}

} // namespace

// The handlers are local to this file, so other code reaches them through these registrations.
void RegisterRentalAgreementServices(TAppServer& AServer)
{
    // One right serves all four calls; changing it here changes who may use each of them.
    const TServiceRight bookings = TServiceRight::AnyOf({QStringLiteral("@bookings")});
    TServiceRegistry& services = AServer.Services();
    services.Register(C::GetRAData::Call, getRAData, bookings);
    services.Register(C::AddDriverData::Call, addDriverData, bookings);
    services.Register(C::GetGreenCardData::Call, getGreenCardData, bookings);
    services.Register(C::BookingPayment::Call, bookingPayment, bookings);
}
