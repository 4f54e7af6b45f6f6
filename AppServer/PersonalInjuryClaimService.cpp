/*
 * Answers posted injury claims, serves two help pages, lends stored claims to one sender at a time
 * and keeps the configured addresses of these pages current. The HTTP handlers build their replies
 * through Text and use no database. takeForSending is a service call instead, and its lease is a
 * row in PERSONAL_INJURY_CLAIM_SENDING. The routes and the settings use the same path constants,
 * so a changed path reaches both.
 */
#include "AppServer/PersonalInjuryClaimService.h"

#include "AppServer/AppServer.h"
#include "AppServer/ColumnFit.h"
#include "AppServer/ServerDatabase.h"
#include "AppServer/ServerHttp.h"
#include "AppServer/ServerRights.h"
#include "AppServer/ServerTransaction.h"
#include "AppServer/ServiceArgs.h"
#include "contracts/PersonalInjuryClaimContract.h"
#include "vcl/CodePage1252.h"
#include "vcl/DateTime.h"

#include <QDomDocument>

namespace Contract = PersonalInjuryClaimContract;

namespace {

THttpReply Text(int AStatus, const QByteArray& ABody, const QByteArray& AContentType = "text/plain")
{
    THttpReply reply;
    reply.Status = AStatus;
    reply.ContentType = AContentType;
    reply.Body = ABody;
    return reply;
}

// The checks run from cheap to specific: 405 for another method, then 400 for unreadable XML, a
// wrong root element or a blank key. A claim with Pkey 12 gets "Claim 12 logged: success"; the
// claim itself is not stored here.
THttpReply LogClaim(const THttpRequest& ARequest)
{
    if (ARequest.Method != "POST")
        return Text(405, "Only POST logs a claim");
    // The body is decoded to text before parsing; given the raw bytes, the parser would assume
    // UTF-8 and stumble over accented letters.
    QDomDocument document;
    // The client sends single-byte text without a declaration.
    if (!document.setContent(FromCodePage1252(ARequest.Body)))
        return Text(400, "The claim could not be read");
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String(Contract::RootElement))
        return Text(400, "The document is not a claim");
    // Only direct children of the root are searched. A missing element yields empty text, so it
    // meets the same check as a blank one.
    const QString key = root.firstChildElement(QStringLiteral("Pkey")).text().trimmed();
    if (key.isEmpty())
        return Text(400, "The claim has no key");
    return Text(200, QStringLiteral("Claim %1 logged: success").arg(key).toUtf8());
}

// The title and body go into the markup as they are, so they must already be valid HTML.
THttpReply Page(const char* ATitle, const char* ABody)
{
    return Text(200,
                QByteArray("<html><head><title>") + ATitle + "</title></head><body><h2>" + ATitle + "</h2>" + ABody
                    + "</body></html>",
                "text/html; charset=utf-8");
}

// Nothing is put between port and path, so the path must bring its own leading slash.
QString Address(const QString& AHost, quint16 APort, const char* APath)
{
    return QStringLiteral("http://%1:%2%3").arg(AHost).arg(APort).arg(QLatin1String(APath));
}

// Lends a claim to a sender for LeaseMinutes. If A holds it until 10:30, B asking at 10:10 changes
// no row and gets false, while at 10:31 B takes it over. A asking again before then renews its own
// lease.
QVariant takeForSending(TServiceContext& ctx, const QVariantList& args)
{
    namespace T = Contract::TakeForSending;
    const QString key = TextArg(args, Position(T::Arg::ClaimKey));
    const QString sender = TextArg(args, Position(T::Arg::Sender));
    bool taken = false;
    // A blank key or sender is answered with false and leaves the database untouched.
    if (!key.isEmpty() && !sender.isEmpty()) {
        // The statement inserts from a select, which the statement check does not read.
        ctx.Server.Database().Columns().Check(QStringLiteral("PERSONAL_INJURY_CLAIM_SENDING"),
                                              QStringLiteral("SENDING_BY"), sender);
        TServerTransaction transaction(ctx);
        // Read once, so that the new end time and the test of the old one use the same moment.
        const TDateTime now = Now();
        // One statement decides, on both backends: a stored, unsent claim goes to this sender
        // unless another one holds it and its time has not run out.
        const TResultSet rs = ctx.Server.Database().RunNative(
            ctx.Db,
            QStringLiteral("INSERT INTO PERSONAL_INJURY_CLAIM_SENDING (PERSONAL_INJURY_CLAIM_PKEY, SENDING_BY, "
                           "SENDING_UNTIL) SELECT PERSONAL_INJURY_CLAIM_PKEY, ?, ? FROM PERSONAL_INJURY_CLAIM "
                           "WHERE PERSONAL_INJURY_CLAIM_PKEY = ? AND SYSTEM_STATUS = 1 "
                           "ON CONFLICT (PERSONAL_INJURY_CLAIM_PKEY) DO UPDATE SET SENDING_BY = excluded.SENDING_BY, "
                           "SENDING_UNTIL = excluded.SENDING_UNTIL WHERE PERSONAL_INJURY_CLAIM_SENDING.SENDING_BY = "
                           "excluded.SENDING_BY OR PERSONAL_INJURY_CLAIM_SENDING.SENDING_UNTIL < ?"),
            {sender, IncMinute(now, Contract::LeaseMinutes).Value(), key, now.Value()});
        transaction.Commit();
        // One row means the lease was inserted or updated. None means that the claim is unknown,
        // is not in status 1, or is held by another sender.
        taken = rs.RowsAffected == 1;
    }
    return Packed<T::Reply>({{T::Reply::Taken, taken}});
}

} // namespace

void RegisterPersonalInjuryClaimSendingService(TAppServer& AServer)
{
    AServer.Services().Register(Contract::TakeForSending::Call, takeForSending,
                                TServiceRight::AnyOf({QStringLiteral("@bookings")}));
}

void RegisterPersonalInjuryClaimService(TServerHttp& AHttp)
{
    // The claim path has a handler that examines the request; the two page handlers ignore it and
    // answer with fixed text.
    AHttp.Route(QLatin1String(Contract::LogClaimPath), LogClaim);
    AHttp.Route(QLatin1String(Contract::FaqPath), [](const THttpRequest&) {
        return Page("Accident claims: frequently asked questions",
                    "<p>A customer hurt in an accident that was not their fault can have free early "
                    "physiotherapy arranged by our partner.</p>"
                    "<ol><li>Complete the accident details report with the customer's agreement.</li>"
                    "<li>Tell the customer to expect a call within 24 hours on weekdays, 48 hours at "
                    "weekends.</li><li>Tell your manager.</li></ol>");
    });
    AHttp.Route(QLatin1String(Contract::SellingNotesPath), [](const THttpRequest&) {
        return Page("Accident claims: selling notes",
                    "<p>Early help after an accident gets the customer back on the road sooner; the "
                    "service costs the customer nothing.</p>");
    });
}

// Points the three settings at this server but leaves an address chosen elsewhere alone. AHost and
// AHttpPort must be what clients can reach, since they are written into the stored addresses.
void EnsurePersonalInjuryClaimSettings(TAppServer& AServer, QSqlDatabase& ADb, const QString& AHost,
                                       quint16 AHttpPort)
{
    TServerDatabase& database = AServer.Database();
    const struct
    {
        const char* Key;
        const char* Path;
    } settings[] = {{"PERSONAL_INJURY_CLAIM_URL_REPORT", Contract::LogClaimPath},
                    {"PERSONAL_INJURY_CLAIM_URL_DOC_FAQ", Contract::FaqPath},
                    {"PERSONAL_INJURY_CLAIM_URL_DOC_SELLING_NOTES", Contract::SellingNotesPath}};
    for (const auto& s : settings) {
        const TResultSet rs = database.RunNative(
            ADb, QStringLiteral("SELECT configuration_value FROM configuration WHERE configuration_name = ?"),
            {QString::fromLatin1(s.Key)});
        // A missing row, a null and an empty text all read as empty here and count as not set.
        const QString stored = rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString();
        // A stored address is kept unless it has this host and this path. The port is not
        // compared, so a setting for port 8080 is rewritten when the server now listens on 8081,
        // while one naming another host stays.
        if (!stored.isEmpty()
            && !(stored.startsWith(QStringLiteral("http://%1:").arg(AHost)) && stored.endsWith(QLatin1String(s.Path))))
            continue;
        // The upsert serves both cases, a setting not yet there and one to be replaced.
        database.RunNative(ADb,
                           QStringLiteral("INSERT INTO configuration (configuration_name, configuration_value) "
                                          "VALUES (?, ?) ON CONFLICT (configuration_name) "
                                          "DO UPDATE SET configuration_value = excluded.configuration_value"),
                           {QString::fromLatin1(s.Key), Address(AHost, AHttpPort, s.Path)});
    }
}
