/*
 * Answers a client's request for lookup data: a list of entry names comes in and a list of dataset
 * streams goes out. LookupStatement turns each name into a fixed SQL statement from a table built
 * in memory, so client text serves only as a key and is not run itself. The handler then checks
 * whether the session may read the entry, runs the statement, removes password columns from the
 * result and streams the rest. An entry that is refused yields a null in its place, and the others
 * are still answered.
 */
#include "AppServer/LookupServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/QueryService.h"
#include "contracts/LookupCacheContract.h"

#include <QHash>

namespace {

// Entry -> statement. Tables are listed one by one: a client cannot name one of its own.
const QHash<QString, QString>& Entries()
{
    // Built once, on the first call, and only read afterwards. Keys are stored in upper case, so a
    // lookup must fold its name the same way.
    static const QHash<QString, QString> entries = [] {
        QHash<QString, QString> e;
        // The second argument goes into the SQL as it stands, so a name with a space or a reserved
        // word must bring its own double quotes. "Site Details" is stored under SITE DETAILS and
        // reads from the quoted table.
        auto table = [&e](const QString& name, const QString& from) {
            e.insert(name.toUpper(), QStringLiteral("select * from ") + from);
        };
        table(QStringLiteral("Group"), QStringLiteral("\"Group\""));
        table(QStringLiteral("Setup"), QStringLiteral("Setup"));
        table(QStringLiteral("Source"), QStringLiteral("\"Source\""));
        table(QStringLiteral("Site Details"), QStringLiteral("\"Site Details\""));
        table(QStringLiteral("SITE_MANAGE"), QStringLiteral("SITE_MANAGE"));
        table(QStringLiteral("SECUSERDEFS"), QStringLiteral("SECUSERDEFS"));
        table(QStringLiteral("SECROLE"), QStringLiteral("SECROLE"));
        table(QStringLiteral("SECCONITEMS"), QStringLiteral("SECCONITEMS"));
        table(QStringLiteral("BOOK_CRES_ACTION_REASONS"), QStringLiteral("BOOK_CRES_ACTION_REASONS"));
        table(QStringLiteral("DESCITEM"), QStringLiteral("DESCITEM"));
        table(QStringLiteral("Make and Model"), QStringLiteral("\"Make and Model\""));
        table(QStringLiteral("LICENCE_TYPE"), QStringLiteral("LICENCE_TYPE"));
        table(QStringLiteral("RENTAL_AGREEMENTS"), QStringLiteral("RENTAL_AGREEMENTS"));
        table(QStringLiteral("notes_history_type"), QStringLiteral("notes_history_type"));
        table(QStringLiteral("Conviction Codes"), QStringLiteral("\"Conviction Codes\""));
        table(QStringLiteral("VEH_CATEGORY"), QStringLiteral("VEH_CATEGORY"));
        table(QStringLiteral("FUEL"), QStringLiteral("FUEL"));
        table(QStringLiteral("TRANSMISSION"), QStringLiteral("TRANSMISSION"));
        table(QStringLiteral("GROUP_TYPE"), QStringLiteral("GROUP_TYPE"));
        table(QStringLiteral("VEHICLE_CATEGORY_TYPE"), QStringLiteral("VEHICLE_CATEGORY_TYPE"));
        table(QStringLiteral("CORPORATE_DATA_CONFIG"), QStringLiteral("CORPORATE_DATA_CONFIG"));
        // The client reads the kinds of second identification by the table's own name.
        e.insert(QStringLiteral("CHECKOUT_IDENTIFICATION"),
                 QStringLiteral("select CHECKOUT_IDENTIFICATION_PKEY, IDENTIFICATION as CHECKOUT_IDENTIFICATION "
                                "from CHECKOUT_IDENTIFICATION order by IDENTIFICATION"));
        table(QStringLiteral("ITEMCAT"), QStringLiteral("ITEMCAT"));
        table(QStringLiteral("MethodOfPayment"), QStringLiteral("MethodOfPayment"));
        table(QStringLiteral("REFERRER"), QStringLiteral("REFERRER"));
        // The booking window keys its pick list by LOCK_REASON; the chart and the diaries read the
        // same rows as BOOKING_LOCK_REASON_ID, REASON_NAME and ALLOC_CHART_COLOUR.
        e.insert(QStringLiteral("BOOKING_LOCK_REASON"),
                 QStringLiteral(
                     "select LOCK_REASON, DESCRIPTION, ALLOC_CHART_COLOUR, LOCK_REASON as BOOKING_LOCK_REASON_ID, "
                     "DESCRIPTION as REASON_NAME from BOOKING_LOCK_REASON order by LOCK_REASON"));
        table(QStringLiteral("SECURITY_GROUPACCESS"), QStringLiteral("SECURITY_GROUPACCESS"));
        table(QStringLiteral("SECURITY_GROUPMEMBERS"), QStringLiteral("SECURITY_GROUPMEMBERS"));
        table(QStringLiteral("SECURITY_GROUPS"), QStringLiteral("SECURITY_GROUPS"));
        table(QStringLiteral("SECURITY_PERMISSIONS"), QStringLiteral("SECURITY_PERMISSIONS"));
        table(QStringLiteral("SECURITY_SECUSER"), QStringLiteral("SECURITY_SECUSER"));
        table(QStringLiteral("SECURITY_USERACCESS"), QStringLiteral("SECURITY_USERACCESS"));
        // The two statements of the client's request, exactly as it sends them.
        for (const QString& statement :
             {QStringLiteral("select distinct t.\"Rate\" from tariff t"),
              QStringLiteral("select s.fullname, s.userid, sd.\"Site Name\", sd.\"Site ID\" from secuserdefs s "
                             "left outer join \"Site Details\" sd on sd.\"Site ID\" = s.ownsite "
                             "where (s.mobile_user <> 0) and (s.archived = 0)")})
            e.insert(statement.simplified().toUpper(), statement);
        return e;
    }();
    return entries;
}

} // namespace

// Tells whether a session without a user may read the entry. It folds spaces and case as
// LookupStatement does, so both accept the same spellings of the name.
bool OpenBeforeLogOn(const QString& AEntry)
{
    return AEntry.simplified().compare(QLatin1String("Site Details"), Qt::CaseInsensitive) == 0;
}

// Trims the name, collapses inner white space and ignores case: "  site   details " finds SITE
// DETAILS. An unknown name gives an empty string, which the service takes as a refusal.
QString LookupStatement(const QString& AEntry)
{
    return Entries().value(AEntry.simplified().toUpper());
}

// Returns the result without the columns whose names contain PWD, PWORD or PASSWORD in any case.
// The table entries use select *, so the columns are known only once the query has run. Names in
// AFlagColumns are kept regardless; they must be in upper case, because they are compared with the
// upper-cased column name.
TResultSet WithoutPasswordColumns(const TResultSet& AResult, const QStringList& AFlagColumns)
{
    // Holds the positions of the columns to keep, in their old order. For USERID, PWD, FULLNAME it
    // becomes 0, 2, and the same list then cuts both the column headers and every row, which keeps
    // them aligned.
    QList<int> keep;
    for (int c = 0; c < AResult.Columns.size(); ++c) {
        const QString name = AResult.Columns[c].Name.toUpper();
        if (AFlagColumns.contains(name)
            || !name.contains(QLatin1String("PWD")) && !name.contains(QLatin1String("PWORD"))
                   && !name.contains(QLatin1String("PASSWORD")))
            keep.append(c);
    }
    if (keep.size() == AResult.Columns.size())
        return AResult;
    TResultSet out;
    out.RowsAffected = AResult.RowsAffected;
    for (int c : keep)
        out.Columns.append(AResult.Columns[c]);
    for (const QVariantList& row : AResult.Rows) {
        QVariantList kept;
        kept.reserve(keep.size());
        // value() yields a null variant where a row is shorter than the column list, so each kept
        // row still gets one value per kept column.
        for (int c : keep)
            kept.append(row.value(c));
        out.Rows.append(std::move(kept));
    }
    return out;
}

void RegisterLookupServices(TAppServer& AServer)
{
    AServer.Services().Register(
        LookupCacheContract::RefreshData,
        [](TServiceContext& ctx, const QVariantList& args) {
            QVariantList reply;
            reply.reserve(args.size());
            // The client matches answers to entries by position, so each pass must append exactly
            // one element.
            for (const QVariant& entry : args) {
                const QString sql = LookupStatement(entry.toString());
                // Without a user, a request for Site Details and FUEL returns a stream followed by
                // a null; with one, both are streams.
                if (sql.isEmpty() || (ctx.User.isEmpty() && !OpenBeforeLogOn(entry.toString()))) {
                    reply.append(QVariant());
                    continue;
                }
                // Inside the client fence, like any client statement.
                const TResultSet rs = ctx.Server.Database().Run(ctx.Db, sql, TParamValues());
                // The security items' PWORD says whether a password is re-entered; it holds none.
                const bool items = entry.toString().simplified().toUpper() == QLatin1String("SECCONITEMS");
                // The filter must run before the result becomes a stream. The PWORD exemption
                // holds for SECCONITEMS alone, so a column of that name in another table is still
                // dropped.
                reply.append(ResultSetToStream(
                    WithoutPasswordColumns(rs, items ? QStringList{QStringLiteral("PWORD")} : QStringList()), true));
            }
            return QVariant(reply);
        },
        TServiceRight::AnyUser());
}
