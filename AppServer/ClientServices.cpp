/*
 * Serves the client and account calls of the server: it loads a client with its related records,
 * checks whether the details suffice for a hire, reports photos and duplicate drivers, and
 * refreshes account figures. Each handler takes positional arguments, reads or writes through the
 * service context and keeps nothing between calls. Both validation calls share one rule set that
 * returns a text, where empty means passed. The two account updates differ in source: one computes
 * totals from bookings and invoices, the other takes balances and limits from a table the caller
 * sends.
 */
#include "AppServer/ClientServices.h"
#include "AppServer/ServiceArgs.h"

#include "AppServer/AppServer.h"
#include "AppServer/ColumnFit.h"
#include "AppServer/ServerDatabase.h"
#include "AppServer/QueryService.h"
#include "AppServer/ServerTransaction.h"
#include "AppServer/ServerValues.h"
#include "contracts/BookingInvoiceContract.h"
#include "contracts/ClientServiceContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QDate>
#include <QStringList>

#include <cmath>

namespace {

namespace ClientSvc = ClientServiceContract;

// A missing argument reads like a null one, as 0, because value() gives an invalid variant past
// the end of the list.
int intArg(const QVariantList& args, int i)
{
    const QVariant v = args.value(i);
    return v.isValid() && !v.isNull() ? v.toInt() : 0;
}

// Missing and null arguments count as false, so a caller may leave trailing flags out.
bool boolArg(const QVariantList& args, int i)
{
    const QVariant v = args.value(i);
    if (!v.isValid() || v.isNull())
        return false;
    // Text is judged here because QVariant's own conversion takes any text but "false", "0" and
    // the empty one as true. With this rule "TRUE", "1" and "-1" are true, while "no" and "yes"
    // are both false.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || (t.toInt() != 0);
    }
    // A fraction such as 0.4 rounds to 0 as an integer; toBool() still counts it as true.
    return v.toInt() != 0 || v.toBool();
}

// Only null and white-space text are blank. A number 0 is a value, so a field where 0 means "not
// chosen" needs a test of its own, as LicenceType has in validate().
bool isBlank(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return true;
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

// Date columns may arrive as TDateTime or as a plain number; both give the same day count.
double serialOf(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<TDateTime>())
        return v.value<TDateTime>().Value();
    return v.toDouble();
}

// Day 0 is 30 December 1899, and floor() drops the time of day: 2.75 becomes 1 January 1900.
// Comparisons of the result are therefore by whole days.
QDate serialDate(const QVariant& v)
{
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(serialOf(v))));
}

// A year counts only once its anniversary is reached: from 15 June 2000 to 14 June 2021 is 20, one
// day later 21. Someone born on 29 February completes the year on 1 March when the year has no
// such day.
int wholeYears(const QDate& from, const QDate& to)
{
    int years = to.year() - from.year();
    if (to.month() < from.month() || (to.month() == from.month() && to.day() < from.day()))
        --years;
    return years;
}

// A setting without a row is off, and so is any value besides "true" (any case), "1" and "-1".
bool settingOn(TServiceContext& ctx, const QString& key)
{
    const TResultSet rs = RunStatement(
        ctx, QStringLiteral("select configuration_value from configuration where configuration_name = :n"), {key});
    if (rs.Rows.isEmpty())
        return false;
    const QString value = rs.Rows[0].value(0).toString().trimmed();
    return value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || value == QLatin1String("-1")
           || value == QLatin1String("1");
}

// The client's row as field name -> value; empty when there is none.
QVariantMap clientRow(TServiceContext& ctx, const QString& clientNo)
{
    const TResultSet rs =
        RunStatement(ctx, QStringLiteral("select * from \"Client\" where \"Client No\" = :c"), {clientNo});
    QVariantMap row;
    if (rs.Rows.isEmpty())
        return row;
    // Keys are upper case, so every lookup in the map must use upper case too; missingFields()
    // converts the names it is given.
    for (int i = 0; i < rs.Columns.size(); ++i)
        row.insert(rs.Columns[i].Name.toUpper(), rs.Rows[0].value(i));
    return row;
}

// Returns the names as the caller spelled them, since they go into the message for the user. A
// name the row does not have counts as missing.
QStringList missingFields(const QVariantMap& row, const QStringList& names)
{
    QStringList missing;
    for (const QString& name : names)
        if (isBlank(row.value(name.toUpper())))
            missing.append(name);
    return missing;
}

// The text of what is wrong; empty when the client passes.
QString validate(TServiceContext& ctx, const QString& clientNo, int mode, int minimumAge, bool secondInsurer,
                 bool driver)
{
    // An empty map can only mean that there is no such client: a row that was found has its keys
    // even where all values are null.
    const QVariantMap row = clientRow(ctx, clientNo);
    if (row.isEmpty())
        return QStringLiteral("Client %1 was not found.").arg(clientNo);
    // Mode 0 or below asks only whether the client exists. Higher modes add to the lower ones: 1
    // wants the names, 2 the address and licence details, 3 the employment details.
    if (mode <= 0)
        return QString();
    // An additional driver is checked as a person even if the client record is a company, because
    // licence and age matter for whoever drives.
    const bool company = row.value(QStringLiteral("CLIENT TYPE")).toString() == QLatin1String("C") && !driver;
    const bool courtesy = settingOn(ctx, QStringLiteral("GENERAL_COURTESY_SYSTEM"));
    QStringList missing;
    QStringList problems;
    // Companies get no licence, employment or age test, so minimumAge and secondInsurer have no
    // effect on them.
    if (company) {
        missing += missingFields(row, {QStringLiteral("Name"), QStringLiteral("Contact Town"),
                                       QStringLiteral("Contact Name"), QStringLiteral("Contact Telephone No")});
        if (mode >= 2)
            missing +=
                missingFields(row, {QStringLiteral("Contact Address1"), QStringLiteral("Contact Post Code"),
                                    QStringLiteral("Employer Address1"), QStringLiteral("Employer Town"),
                                    QStringLiteral("Employer Post Code"), QStringLiteral("Employer Telephone No")});
    } else {
        missing += missingFields(row, {QStringLiteral("Name"), QStringLiteral("Name2")});
        if (mode >= 2) {
            missing += missingFields(row, {QStringLiteral("Contact Address1"), QStringLiteral("Contact Town"),
                                           QStringLiteral("Contact Post Code"), QStringLiteral("DOB")});
            // With the courtesy setting on, the licence details, a driver's occupation and the
            // expiry date are not asked for; address and date of birth still are.
            if (!courtesy) {
                missing += missingFields(
                    row,
                    {QStringLiteral("Issued By"), QStringLiteral("Validity Groups"), QStringLiteral("Date of Test"),
                     QStringLiteral("Expiry Date"), QStringLiteral("Address 1"), QStringLiteral("Town"),
                     QStringLiteral("Post Code"), QStringLiteral("Licence No"), QStringLiteral("Sex")});
                if (driver)
                    missing += missingFields(row, {QStringLiteral("Occupation")});
                const QVariant expiry = row.value(QStringLiteral("EXPIRY DATE"));
                // A licence that expires today still passes. A blank date is skipped here because
                // it is already in the missing list.
                if (!isBlank(expiry) && serialDate(expiry) < QDate::currentDate())
                    problems.append(QStringLiteral("The driving licence expired on %1.")
                                        .arg(serialDate(expiry).toString(QStringLiteral("dd/MM/yyyy"))));
            }
        }
        // A second insurer needs the employment details at any mode above 0, so mode 1 with this
        // flag asks for them without asking for the address.
        if (mode >= 3 || secondInsurer) {
            missing += missingFields(row, {QStringLiteral("EMPLOYMENT_STATUS")});
            // Null and 0 both mean that no licence type is chosen; missingFields() would accept
            // the 0.
            if (row.value(QStringLiteral("LICENCETYPE")).toInt() == 0)
                missing.append(QStringLiteral("LicenceType"));
        }
        const QVariant dob = row.value(QStringLiteral("DOB"));
        // The age is tested from mode 1 up, whenever a minimum is given and the date of birth is
        // known. With a minimum of 21, a driver who turns 21 today passes. Whether the date may be
        // blank is decided by the mode 2 list above.
        if (minimumAge > 0 && !isBlank(dob) && wholeYears(serialDate(dob), QDate::currentDate()) < minimumAge)
            problems.append(QStringLiteral("The driver is younger than the minimum age of %1.").arg(minimumAge));
    }
    // Goes in front, so that the missing details are the first line of the text, followed by an
    // expired licence and then the age, one problem per line.
    if (!missing.isEmpty())
        problems.prepend(QStringLiteral("These details are missing: %1.").arg(missing.join(QStringLiteral(", "))));
    return problems.join(QStringLiteral("\r\n"));
}

QVariant loadPersonalClient(TServiceContext& ctx, const QVariantList& args)
{
    // The first query's result is kept whole, because the reply needs its columns as well as the
    // licence number for the last query.
    const QString clientNo = TextArg(args, Position(ClientSvc::LoadPersonalClient::Arg::ClientNo));
    const TResultSet client =
        RunStatement(ctx, QStringLiteral("select * from \"Client\" where \"Client No\" = :c"), {clientNo});
    const TResultSet convictions = RunStatement(
        ctx, QStringLiteral("select * from \"Client Conviction Code\" where \"Client No\" = :c"), {clientNo});
    // The bad-risk record belongs to the licence, so a client without one gets an empty set.
    QString licence;
    if (!client.Rows.isEmpty())
        for (int i = 0; i < client.Columns.size(); ++i)
            if (client.Columns[i].Name.compare(QLatin1String("Licence No"), Qt::CaseInsensitive) == 0)
                licence = client.Rows[0].value(i).toString().trimmed();
    const TResultSet badRisk = RunStatement(
        ctx, QStringLiteral("select * from \"Bad Risk\" where \"Licence No\" = :l and \"Licence No\" <> ''"),
        {licence});
    using Reply = ClientSvc::LoadPersonalClient::Reply;
    // The status is StatusOk for an unknown client too; the caller can tell by the client set,
    // which then has no rows.
    return Packed<Reply>({{Reply::Status, QString::fromLatin1(ClientSvc::StatusOk)},
                          {Reply::Client, ResultSetToStream(client, true)},
                          {Reply::Convictions, ResultSetToStream(convictions, true)},
                          {Reply::BadRisk, ResultSetToStream(badRisk, true)}});
}

// Passes false for the driver flag, so a company client is held to the company rules here.
QVariant validateClient(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = ClientSvc::ValidateClient::Arg;
    using Reply = ClientSvc::ValidateClient::Reply;
    const QString warning =
        validate(ctx, TextArg(args, Position(Arg::ClientNo)), intArg(args, Position(Arg::Mode)),
                 intArg(args, Position(Arg::MinimumAge)), boolArg(args, Position(Arg::SecondInsurer)), false);
    // Valid is derived from the text, so the two can never disagree.
    return Packed<Reply>({{Reply::Valid, warning.isEmpty()}, {Reply::Warning, warning}});
}

// Applies the personal rules whatever the client type. Only the verdict goes back; a caller that
// wants the reasons does not get them from this call.
QVariant validateAddDriver(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = ClientSvc::ValidateAdditionalDriver::Arg;
    return validate(ctx, TextArg(args, Position(Arg::ClientNo)), intArg(args, Position(Arg::Mode)),
                    intArg(args, Position(Arg::MinimumAge)), boolArg(args, Position(Arg::SecondInsurer)), true)
        .isEmpty();
}

QVariant photoPresent(TServiceContext& ctx, const QVariantList& args)
{
    using Reply = ClientSvc::PhotoPresent::Reply;
    const TResultSet rs =
        RunStatement(ctx, QStringLiteral("select \"Mug Shot\" from \"Client\" where \"Client No\" = :c"),
                     {TextArg(args, Position(ClientSvc::PhotoPresent::Arg::ClientNo))});
    // A photo column that holds zero bytes counts as no photo, the same as null or an unknown
    // client.
    const bool present =
        !rs.Rows.isEmpty() && !rs.Rows[0].value(0).isNull() && !rs.Rows[0].value(0).toByteArray().isEmpty();
    return Packed<Reply>({{Reply::Status, QString::fromLatin1(ClientSvc::StatusOk)}, {Reply::Present, present}});
}

QVariant clientPhoto(TServiceContext& ctx, const QVariantList& args)
{
    // An unknown client gives a set without rows, still under StatusOk.
    const TResultSet rs = RunStatement(
        ctx,
        QStringLiteral("select \"Client No\", \"Mug Shot\", \"ClientStatus\" from \"Client\" where \"Client No\" = :c"),
        {TextArg(args, Position(ClientSvc::ClientPhoto::Arg::ClientNo))});
    using Reply = ClientSvc::ClientPhoto::Reply;
    return Packed<Reply>(
        {{Reply::Status, QString::fromLatin1(ClientSvc::StatusOk)}, {Reply::Photo, ResultSetToStream(rs, true)}});
}

QVariant checkDuplicateAddDriver(TServiceContext& ctx, const QVariantList& args)
{
    const TResultSet rs = RunStatement(
        ctx,
        QStringLiteral("select count(*) from \"Additional Driver\" where \"Booking No\" = :b and \"Client No\" = :c"),
        {TextArg(args, Position(ClientSvc::CheckDuplicateAdditionalDriver::Arg::BookingNo)),
         TextArg(args, Position(ClientSvc::CheckDuplicateAdditionalDriver::Arg::ClientNo))});
    // True as soon as the booking has one such driver row; it only reports, and adds or refuses
    // nothing itself.
    return !rs.Rows.isEmpty() && rs.Rows[0].value(0).toLongLong() > 0;
}

// The value of an SQL string literal ('a''b' -> a'b); the empty text stands for every account.
QString parseLiteral(const QString& AText, bool& AEvery)
{
    // Blanks outside the quotes are dropped, those inside belong to the account number.
    const QString text = AText.trimmed();
    AEvery = text.isEmpty();
    if (AEvery)
        return QString();
    // The length test keeps a single quote character from passing as both the opening and the
    // closing one.
    if (text.size() < 2 || !text.startsWith(u'\'') || !text.endsWith(u'\''))
        throw Exception(QStringLiteral("The account number must be a quoted text"));
    const QString inner = text.mid(1, text.size() - 2);
    QString value;
    for (int i = 0; i < inner.size(); ++i) {
        // Inside the literal a quote must come as a pair, which gives one quote: 'O''Neil' reads
        // as O'Neil, while 'O'Neil' is refused. Skipping the first of the pair lets the append
        // below add the second.
        if (inner[i] == u'\'') {
            if (i + 1 >= inner.size() || inner[i + 1] != u'\'')
                throw Exception(QStringLiteral("The account number must be a quoted text"));
            ++i;
        }
        value.append(inner[i]);
    }
    // A literal with nothing between its quotes also selects every account, like an argument left
    // empty.
    AEvery = value.isEmpty();
    return value;
}

QVariant updateAccountsTotals(TServiceContext& ctx, const QVariantList& args)
{
    bool every = false;
    const QString account =
        parseLiteral(TextArg(args, Position(BookingInvoiceContract::UpdateAccountsTotals::Arg::AccountLiteral)), every);
    // A template for one booking status, filled in twice below. It refers to the "Account" row
    // being updated, so each account sums the bookings of its own clients. Without coalesce() an
    // account that has no bookings would get null instead of 0.
    const QString total = QStringLiteral(
        "(select coalesce(sum(b.\"Net Total\"), 0) from \"Booking\" b where b.\"Status\" = '%1' and b.\"Cust is an "
        "Account\" <> 0 "
        "and b.\"Client No\" in (select c.\"Client No\" from \"Client\" c where c.\"Account No\" = "
        "\"Account\".\"Account No\"))");
    // Invoices of the account's clients not yet posted to the accounts package, credits as stored.
    const QString notPosted = QStringLiteral(
        "(select coalesce(sum(ih.\"GrossTotal\"), 0) from \"Invoice Header\" ih where coalesce(ih.\"Invs Posted\", 0) "
        "= 0 "
        "and ih.\"ClientNo\" in (select c.\"Client No\" from \"Client\" c where c.\"Account No\" = "
        "\"Account\".\"Account No\"))");
    // One statement sets all three totals, so they are computed together for each account.
    QString sql =
        QStringLiteral("update \"Account\" set BOOKED_TOTAL = %1, ON_HIRE_TOTAL = %2, INVOICED_NOT_POSTED = %3")
            .arg(total.arg(QStringLiteral("BOOKING")), total.arg(QStringLiteral("ON HIRE")), notPosted);
    QVariantList values;
    // Without the condition the update covers the whole table. The account number is bound as a
    // value and not put back into the SQL as a literal.
    if (!every) {
        sql += QStringLiteral(" where \"Account No\" = :a");
        values.append(account);
    }
    RunStatement(ctx, sql, values);
    return QVariant();
}

// Each row's reference ("Name", blanks trimmed) names the accounts whose "Account No" is the
// same text, letter case aside; they take the row's balance and credit limit. A row that
// matches no account, or whose reference is empty, changes nothing; a null amount keeps the
// account's value. Answers the rows that matched.
QVariant updateAccountLimits(TServiceContext& ctx, const QVariantList& args)
{
    namespace L = ClientSvc::UpdateAccountLimits;
    const QVariant stream = args.value(Position(L::Arg::Accounts));
    // An argument that is not a byte array, or is an empty one, means nothing to import and
    // answers 0 without an error.
    if (stream.typeId() != QMetaType::QByteArray || stream.toByteArray().isEmpty())
        return 0;
    TkbmMemTable table;
    table.LoadFromByteArray(stream.toByteArray());
    table.Open();
    TField* name = table.FindField(QString::fromLatin1(L::NameField));
    TField* limit = table.FindField(QString::fromLatin1(L::LimitField));
    TField* balance = table.FindField(QString::fromLatin1(L::BalanceField));
    // Checked before the transaction starts, so a table of the wrong shape changes nothing.
    if (!name || !limit || !balance)
        throw Exception(QStringLiteral("The account table needs the fields Name, Limit and Balance"));
    // A null stays null and does not become 0, because coalesce() in the update keeps the stored
    // amount only for null.
    auto money = [](TField* AField) {
        return AField->IsNull() ? QVariant() : QVariant::fromValue(MoneyOf(AField->AsVariant()));
    };
    // The whole table is handled within one InTransaction call, and the count is what that call
    // returns.
    return InTransaction(ctx, [&] {
        int updated = 0;
        for (table.First(); !table.Eof(); table.Next()) {
            // Trimmed and upper-cased like the column in the SQL below: " ab12 " finds an account
            // stored as "AB12". If two rows name the same account, both count and the later
            // amounts win.
            const QString reference = name->AsString().trimmed().toUpper();
            if (reference.isEmpty())
                continue;
            // Asked first so that the answer counts rows and not accounts: one row that matches
            // three accounts adds 1, and one that matches none adds nothing.
            const TResultSet matched = RunStatement(
                ctx, QStringLiteral("select count(*) from \"Account\" where upper(trim(\"Account No\")) = :r"),
                {reference});
            if (matched.Rows.isEmpty() || matched.Rows[0].value(0).toLongLong() == 0)
                continue;
            // The amounts sit inside coalesce(), where the statement check does not read them.
            const TColumnFit& columns = ctx.Server.Database().Columns();
            // Both amounts are checked before the update, which writes them together.
            columns.Check(QStringLiteral("Account"), QStringLiteral("Balance"), money(balance));
            columns.Check(QStringLiteral("Account"), QStringLiteral("Credit Limit"), money(limit));
            RunStatement(ctx,
                         QStringLiteral("update \"Account\" set \"Balance\" = coalesce(:b, \"Balance\"), "
                                        "\"Credit Limit\" = coalesce(:l, \"Credit Limit\") "
                                        "where upper(trim(\"Account No\")) = :r"),
                         {money(balance), money(limit), reference});
            ++updated;
        }
        return updated;
    });
}

} // namespace

// The first seven calls share the "@clients" right. The import of balances and limits has a right
// of its own, tied to a front screen action, so access to clients alone does not open it.
void RegisterClientServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    services.Register(ClientSvc::LoadPersonalClient::Call, loadPersonalClient,
                      TServiceRight::AnyOf({QStringLiteral("@clients")}));
    services.Register(ClientSvc::ValidateClient::Call, validateClient,
                      TServiceRight::AnyOf({QStringLiteral("@clients")}));
    services.Register(ClientSvc::ValidateAdditionalDriver::Call, validateAddDriver,
                      TServiceRight::AnyOf({QStringLiteral("@clients")}));
    services.Register(ClientSvc::PhotoPresent::Call, photoPresent, TServiceRight::AnyOf({QStringLiteral("@clients")}));

    services.Register(ClientSvc::ClientPhoto::Call, clientPhoto, TServiceRight::AnyOf({QStringLiteral("@clients")}));
    services.Register(ClientSvc::CheckDuplicateAdditionalDriver::Call, checkDuplicateAddDriver,
                      TServiceRight::AnyOf({QStringLiteral("@clients")}));
    services.Register(BookingInvoiceContract::UpdateAccountsTotals::Call, updateAccountsTotals,
                      TServiceRight::AnyOf({QStringLiteral("@clients")}));
    services.Register(ClientSvc::UpdateAccountLimits::Call, updateAccountLimits,
                      TServiceRight::Item(QStringLiteral("frmFrontScreen.actImportAccountData")));
}
