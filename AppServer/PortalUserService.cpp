/*
 * Answers the portal's HTTP calls, from log-on and user maintenance to the company groups and the
 * one-time pages. One shared TService sits behind the route, and its Serve splits the path and
 * applies the checks in a fixed order: calls open without a log-on, then calls that need a bearer
 * token, then user calls that need the API key as well as company credentials or a bearer token.
 * Authenticate issues the bearer token that Caller looks up on later requests. Page tokens are a
 * separate kind, held in TService under TokenLock. Password checks share the server's log-on
 * throttle.
 */
#include "AppServer/PortalUserService.h"

#include "AppServer/AppServer.h"
#include "AppServer/FailureThrottle.h"
#include "AppServer/HttpThreadDatabase.h"
#include "AppServer/PortalMobileService.h"
#include "AppServer/TokenStore.h"
#include "AppServer/PortalUsers.h"
#include "AppServer/ServerConnection.h"
#include "AppServer/ServerHttp.h"
#include "AppServer/ServerRights.h"

#include "portal/uWEXPkey.h"
#include "vcl/Exceptions.h"

#include <QDateTime>
#include <QMutex>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <openssl/crypto.h>

#include <memory>
#include <optional>

namespace {

// Serve cuts exactly this many characters off the path, so both slashes belong to it:
// "/portal/ACME/user/getUser/5" leaves "ACME/user/getUser/5", with the company as the first part.
const QString Prefix = QStringLiteral("/portal/");

// A user or site key in the portal's form, with the company id as suffix.
QString EncodeKey(const QString& AKey, const QString& ACompany)
{
    return TWEXPkey::EncodePkeyWithSuffix(AKey, ACompany);
}

// The record key of a portal key (also without a suffix, so that every form of one key
// names one user).
QString KeyPart(const QString& AText)
{
    // Everything from the first underscore on is dropped before decoding, so the suffix never
    // reaches DecodePkey; a text without an underscore is decoded whole.
    return TWEXPkey::DecodePkey(AText.section(u'_', 0, 0));
}

// CRYPTO_memcmp takes the same time wherever the bytes differ, so a refusal does not show how much
// of a key was right. The sizes must be compared first, because it reads the same number of bytes
// from both sides.
bool SameText(const QByteArray& AGiven, const QByteArray& AExpected)
{
    return AGiven.size() == AExpected.size()
           && CRYPTO_memcmp(AGiven.constData(), AExpected.constData(), size_t(AGiven.size())) == 0;
}

// Arrays and objects are written compactly; any other value gives an empty body. Callers rely on
// that: Json(QJsonValue()) is how they answer that there is no such user or that a log-on failed.
THttpReply Json(const QJsonValue& AValue)
{
    THttpReply reply;
    reply.ContentType = "application/json";
    reply.Body = AValue.isArray()    ? QJsonDocument(AValue.toArray()).toJson(QJsonDocument::Compact)
                 : AValue.isObject() ? QJsonDocument(AValue.toObject()).toJson(QJsonDocument::Compact)
                                     : QByteArray();
    return reply;
}

THttpReply Status(int AStatus, const QByteArray& ABody)
{
    THttpReply reply;
    reply.Status = AStatus;
    reply.Body = ABody;
    return reply;
}

// The status stays at the reply's default, so a caller learns of this kind of refusal from the
// errorMessage field in the body and not from an HTTP error code.
THttpReply ErrorMessage(const QString& AMessage)
{
    return Json(QJsonObject{{QStringLiteral("errorMessage"), AMessage}});
}

// The tracker alerts this stand-in holds: the demonstration company's vehicles at "HQ".
struct TDemoTrackerAlert
{
    const char* Site;
    const char* Registration;
    const char* Alert;
    bool Resolved;
};

// Asking for "HQ" gives 2 with these rows, since the third is already resolved.
const TDemoTrackerAlert DemoTrackerAlerts[] = {{"HQ", "DM26 DDE", "Harsh braking", false},
                                               {"HQ", "DM26 VOR", "Left its geofence", false},
                                               {"HQ", "DM25 HAT", "Tracker battery low", true}};

// The unresolved alerts of the sites whose portal keys the comma text holds.
int UnresolvedTrackerAlerts(const QString& AKeys)
{
    // The outer count runs over the alerts and not over the keys, so a site named twice in the
    // text does not count its alerts twice. Blanks around a key are trimmed and empty parts
    // skipped, so an empty text gives 0.
    QStringList sites;
    for (const QString& key : AKeys.split(u',', Qt::SkipEmptyParts))
        sites << TWEXPkey::SplitPkey(key.trimmed()).Pkey;
    int count = 0;
    for (const TDemoTrackerAlert& alert : DemoTrackerAlerts)
        if (!alert.Resolved && sites.contains(QString::fromLatin1(alert.Site), Qt::CaseInsensitive))
            ++count;
    return count;
}

// The order of the columns is a contract with UserObject, which reads them by position: 0 is
// user_name, 3 is site_id, 8 is is_active. A new column belongs after is_active, or the positions
// there must change too. The text already holds FROM and JOIN, and the inner join leaves out a
// profile that has no row in portal_users.
const char* const ProfileColumns =
    "p.user_name, p.user_id, p.role_id, p.site_id, p.email, p.contact_phone, p.mobile_user, p.restrict_home_site, "
    "u.is_active FROM portal_user_profiles p JOIN portal_users u ON u.user_name = p.user_name";

// Expects a row in the order of ProfileColumns. The site becomes a list of one key, or an empty
// list. A NULL e-mail goes out as the word "null", which CreateOrUpdate turns back into an empty
// value, so a client can return a record as it received it. Flags are tested against 0 because
// true is stored as -1.
QJsonObject UserObject(const QVariantList& ARow, const QString& ACompany)
{
    const QString site = ARow[3].toString();
    return QJsonObject{
        {QStringLiteral("id"), EncodeKey(ARow[1].toString(), ACompany)},
        {QStringLiteral("username"), ARow[0].toString()},
        {QStringLiteral("roleId"), ARow[2].toString()},
        {QStringLiteral("siteIds"), site.isEmpty() ? QJsonArray() : QJsonArray{EncodeKey(site, ACompany)}},
        {QStringLiteral("active"), ARow[8].toInt() != 0},
        {QStringLiteral("email"), ARow[4].isNull() ? QStringLiteral("null") : ARow[4].toString()},
        {QStringLiteral("contactPhoneNo"), ARow[5].toString()},
        {QStringLiteral("mobileUser"), ARow[6].toInt() != 0},
        {QStringLiteral("restrictLogonToHomeSites"), ARow[7].toInt() != 0},
        {QStringLiteral("hireCompanyId"), ACompany},
    };
}

// One instance serves all requests of the route. Server and Db are set at registration and only
// read afterwards; Tokens changes while requests run and is touched only under TokenLock. Server
// is a plain pointer, so the application server must outlive the route.
struct TService
{
    TAppServer* Server = nullptr;
    std::shared_ptr<THttpThreadDatabase> Db;

    // The setting is queried on each call, so a changed key counts from the next request on. A
    // missing row and an empty value are treated alike.
    QString ApiKey()
    {
        const TResultSet rs =
            Db->Run(QStringLiteral(
                        "SELECT configuration_value FROM secret_setting WHERE configuration_name = 'WEX_USER_API_KEY'"),
                    {});
        return rs.Rows.isEmpty() || rs.Rows[0][0].toString().isEmpty() ? QStringLiteral("HMX")
                                                                       : rs.Rows[0][0].toString();
    }

    // AWhere is pasted into the statement, so it must be fixed text that starts with a blank, and
    // values from a request go through the placeholders in AValues. An empty AWhere gives all
    // profiles. The rows follow ProfileColumns and are meant for UserObject.
    QList<QVariantList> Profiles(const QString& AWhere, const QVariantList& AValues)
    {
        return Db
            ->Run(QStringLiteral("SELECT ") + QLatin1String(ProfileColumns) + AWhere
                      + QStringLiteral(" ORDER BY p.user_name"),
                  AValues)
            .Rows;
    }

    // Goes through the throttle, the password, the profile and the token in that order, and audits
    // a throttled, a failed and a successful try alike. The throttle comes first so that a blocked
    // caller does not even get its password checked.
    THttpReply Authenticate(const THttpRequest& ARequest, const QJsonObject& ABody, const QString& ACompany)
    {
        const QString user = ABody.value(QStringLiteral("username")).toString();
        TFailureThrottle& throttle = Server->LogOnThrottle();
        // Failures count under two keys: many names tried from one peer add up under the peer, and
        // one name tried from many peers adds up under the user. The name is lowered so that
        // "Anna" and "ANNA" share one count, and the prefixes keep a user name from colliding with
        // a peer's text. The longer of the two waits decides.
        const QString byPeer = QStringLiteral("peer:") + ARequest.Peer;
        const QString byUser = QStringLiteral("user:") + user.toLower();
        if (const qint64 wait = qMax(throttle.WaitMs(byPeer), throttle.WaitMs(byUser)); wait > 0) {
            // Rounded up to whole seconds, so the message never says 0: a wait of 1 ms gives 1000
            // / 1000 = 1, and 1500 ms gives 2499 / 1000 = 2.
            const QString refused =
                QStringLiteral("Too many failed log-ons: try again in %1 seconds").arg((wait + 999) / 1000);
            TPortalUsers::AuditLogOn(Server->Database(), Db->Connection(), user, ARequest.Peer, false, refused);
            return ErrorMessage(refused);
        }
        bool active = false;
        if (!TPortalUsers::CheckPassword(Server->Database(), Db->Connection(), user,
                                         ABody.value(QStringLiteral("password")).toString(), active)) {
            throttle.Failed(byPeer);
            throttle.Failed(byUser);
            TPortalUsers::AuditLogOn(Server->Database(), Db->Connection(), user, ARequest.Peer, false,
                                     QStringLiteral("User not Authorised"));
            return Json(QJsonValue()); // an empty reply: not authorised
        }
        // Only the user's count is cleared. The peer's failures stay, so a caller cannot wipe out
        // its failures on other names by logging on with one password it knows.
        throttle.Succeeded(byUser);
        TPortalUsers::AuditLogOn(Server->Database(), Db->Connection(), user, ARequest.Peer, true, QString());
        const QList<QVariantList> rows = Profiles(QStringLiteral(" WHERE p.user_name = ?"), {user});
        // A user whose password holds but who has no profile has no id, role or site to send, so
        // the reply is the same empty one as for a wrong password.
        if (rows.isEmpty())
            return Json(QJsonValue());
        // The token below is bound to rows[0][0], the name as the profile stores it, and not to
        // the text that was typed: ChangePassword and getUser later compare that name with stored
        // names by an exact match.
        QJsonObject reply = UserObject(rows[0], ACompany);
        // The token is what the user's later calls are authorised by; an inactive user gets none.
        // A password equal to the user name must be changed before anything else.
        if (active)
            reply.insert(
                QStringLiteral("token"),
                Server->Tokens().Issue(
                    Db->Connection(), TTokenPurpose::Portal, rows[0][0].toString(), QString(),
                    ABody.value(QStringLiteral("password")).toString().compare(user, Qt::CaseInsensitive) == 0));
        return Json(reply);
    }

    // Who calls, by the bearer token of the log-on; nullopt without a valid token of an active user.
    struct TCaller
    {
        // The plain text of the token is carried along because ChangePassword needs it twice: to
        // spare this token when the user's others are revoked, and to set its must-change flag.
        QString Token;
        QString User;
        bool MustChangePassword = false;
        bool Administrator = false;
    };
    // Turns the Authorization header into a caller in three steps: the token must be in the store
    // for the Portal purpose, its user must still be active, and only then are the administrator
    // rights looked up. The callers answer nullopt with BearerRefused, so the reply does not tell
    // which step failed.
    std::optional<TCaller> Caller(const THttpRequest& ARequest)
    {
        // The scheme is matched in any case, while the token keeps its own case, as it is cut from
        // the header as sent. The 7 is the length of "bearer " with its blank.
        const QByteArray header = ARequest.Headers.value("authorization");
        if (!header.toLower().startsWith("bearer "))
            return std::nullopt;
        TCaller caller;
        caller.Token = QString::fromLatin1(header.mid(7).trimmed());
        const std::optional<TTokenStore::TToken> bound =
            Server->Tokens().Use(Db->Connection(), TTokenPurpose::Portal, caller.Token);
        if (!bound)
            return std::nullopt;
        // The flag is read on each request and not kept with the token, so a user who is
        // deactivated is refused from the next call on, even while the token itself would still be
        // valid.
        const TResultSet rs =
            Db->Run(QStringLiteral("SELECT is_active FROM portal_users WHERE user_name = ?"), {bound->User});
        if (rs.Rows.isEmpty() || rs.Rows[0][0].toInt() == 0)
            return std::nullopt;
        caller.User = bound->User;
        caller.MustChangePassword = bound->MustChangePassword;
        // A caller who must change the password does not count as an administrator, whatever
        // rights the user has. Such a token therefore cannot change other users' passwords or
        // reach the maintenance calls.
        caller.Administrator = !caller.MustChangePassword
                               && TServerRights::IsAdministrator(Server->Database(), Db->Connection(), caller.User);
        return caller;
    }

    // Serves both createUser and updateUser: the fields are read and converted once, then inserted
    // or updated. Both end by reading the profile back by its id, so the reply shows what was
    // stored and not what was sent.
    THttpReply CreateOrUpdate(const QJsonObject& ABody, bool ACreate, const QString& ACompany)
    {
        const QString name = ABody.value(QStringLiteral("username")).toString().trimmed();
        const QString id = KeyPart(ABody.value(QStringLiteral("id")).toString());
        if (name.isEmpty() || id.isEmpty())
            return ErrorMessage(QStringLiteral("A user needs an id and a user name"));
        const QJsonArray sites = ABody.value(QStringLiteral("siteIds")).toArray();
        // A profile holds one home site, so only the first entry of siteIds is stored; an empty
        // list stores no site.
        const QString site = sites.isEmpty() ? QString() : KeyPart(sites.first().toString());
        const QString email = ABody.value(QStringLiteral("email")).toString();
        // Both statements below use this list in this order: role, site, e-mail, phone and the two
        // flags. The INSERT puts name and id in front of it and the UPDATE puts the id after it
        // for its WHERE, so a new field has to be placed alike here and in both SQL texts.
        const QVariantList values{ABody.value(QStringLiteral("roleId")).toString(),
                                  site,
                                  email.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0 ? QString() : email,
                                  ABody.value(QStringLiteral("contactPhoneNo")).toString(),
                                  ABody.value(QStringLiteral("mobileUser")).toBool() ? -1 : 0,
                                  ABody.value(QStringLiteral("restrictLogonToHomeSites")).toBool() ? -1 : 0};
        TServerDatabase& database = Server->Database();
        QSqlDatabase& db = Db->Connection();
        if (ACreate) {
            const QString password = ABody.value(QStringLiteral("password")).toString();
            if (password.isEmpty())
                return ErrorMessage(QStringLiteral("A new user needs a password"));
            // The log-in and its profile are written in one transaction. If the second insert
            // fails, for instance on a duplicate key, the rollback takes the new user back too, so
            // no log-in is left without a profile and the same request can be sent again.
            database.Begin(db);
            try {
                TPortalUsers::CreateUser(database, db, name, password, Server->Options().PasswordIterations);
                database.RunNative(
                    db,
                    QStringLiteral("INSERT INTO portal_user_profiles (user_name, user_id, role_id, site_id, "
                                   "email, contact_phone, mobile_user, restrict_home_site, privileges) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'quorvel-desktop-access')"),
                    QVariantList{name, id} + values);
                database.Commit(db);
            } catch (const Exception& e) {
                database.Rollback(db);
                return ErrorMessage(QStringLiteral("Failed to create the user: %1").arg(e.Message()));
            }
        } else {
            // The row is found by id alone. The user name in the body must not be empty, but it is
            // not written, so an update does not rename a user; a password in the body is not read
            // here either, as ChangePassword handles that.
            const TResultSet rs = database.RunNative(
                db,
                QStringLiteral(
                    "UPDATE portal_user_profiles SET role_id = ?, site_id = ?, email = ?, contact_phone = ?, "
                    "mobile_user = ?, restrict_home_site = ? WHERE user_id = ?"),
                values + QVariantList{id});
            if (rs.RowsAffected != 1)
                return ErrorMessage(QStringLiteral("No such user"));
            // A body without "active", or with a value that is not a boolean, counts as active, so
            // a client has to send false to switch a user off.
            const bool active = ABody.value(QStringLiteral("active")).toBool(true);
            database.RunNative(db,
                               QStringLiteral("UPDATE portal_users SET is_active = ? WHERE user_name = "
                                              "(SELECT user_name FROM portal_user_profiles WHERE user_id = ?)"),
                               {active ? -1 : 0, id});
        }
        const QList<QVariantList> rows = Profiles(QStringLiteral(" WHERE p.user_id = ?"), {id});
        return rows.isEmpty() ? Json(QJsonValue()) : Json(UserObject(rows[0], ACompany));
    }

    // An administrator changes any user's password; a user only their own, with the old one or
    // with the token of a log-on that must change it.
    THttpReply ChangePassword(const THttpRequest& ARequest, const QJsonObject& ABody, const TCaller& ACaller)
    {
        // An unknown id leaves the target empty, and an empty target is never "self". A user who
        // is no administrator thus gets the same 403 for an unknown id as for somebody else's,
        // while an administrator gets as far as the "false" reply.
        const QString id = KeyPart(ABody.value(QStringLiteral("userId")).toString());
        const QString password = ABody.value(QStringLiteral("password")).toString();
        const TResultSet rs =
            Db->Run(QStringLiteral("SELECT user_name FROM portal_user_profiles WHERE user_id = ?"), {id});
        const QString target = rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString();
        const bool self = !target.isEmpty() && target == ACaller.User;
        if (!ACaller.Administrator && !self)
            return Status(403, "Forbidden");
        // The old password is asked for only when the caller is neither an administrator nor on a
        // must-change token, which was itself issued for the old password. It goes through
        // CheckUser, so wrong guesses here count towards the same throttle as failed log-ons.
        if (!ACaller.Administrator && !ACaller.MustChangePassword
            && !CheckUser(ARequest, target, ABody.value(QStringLiteral("oldPassword")).toString()).isEmpty())
            return Status(403, "Forbidden");
        if (target.isEmpty() || password.isEmpty())
            return Status(200, "false");
        TPortalUsers::SetPassword(Server->Database(), Db->Connection(), target, password,
                                  Server->Options().PasswordIterations);
        // Whoever held the old password is logged off; the caller's own token goes on.
        Server->Tokens().RevokeUser(Db->Connection(), TTokenPurpose::Portal, target, self ? ACaller.Token : QString());
        // The flag is worked out again from the new password, by the same rule as at log-on: user
        // "anna" who picks "Anna" keeps a token that opens only the password change, and any other
        // text lifts the limit without a new log-on.
        if (self)
            Server->Tokens().SetMustChangePassword(Db->Connection(), ACaller.Token,
                                                   password.compare(target, Qt::CaseInsensitive) == 0);
        return Status(200, "true");
    }

    // The password checked with the log-on throttle; an empty text when it holds, else why not.
    QString CheckUser(const THttpRequest& ARequest, const QString& AUser, const QString& APassword)
    {
        // Uses the same keys as Authenticate, so failures here and at log-on add up in one count.
        // An inactive user fails here even with the right password.
        TFailureThrottle& throttle = Server->LogOnThrottle();
        const QString byPeer = QStringLiteral("peer:") + ARequest.Peer;
        const QString byUser = QStringLiteral("user:") + AUser.toLower();
        if (const qint64 wait = qMax(throttle.WaitMs(byPeer), throttle.WaitMs(byUser)); wait > 0)
            return QStringLiteral("Too many failed log-ons: try again in %1 seconds").arg((wait + 999) / 1000);
        bool active = false;
        if (!TPortalUsers::CheckPassword(Server->Database(), Db->Connection(), AUser, APassword, active) || !active) {
            throttle.Failed(byPeer);
            throttle.Failed(byUser);
            // ServeCompanyCall compares the returned text with these very words to choose between
            // a 401 and an error message, so the wording must be changed in both places together.
            return QStringLiteral("User not Authorised");
        }
        throttle.Succeeded(byUser);
        return QString();
    }

    // What a one-time page token stands for. It is not the bearer token of the log-on: it lives in
    // Tokens for a few minutes, and Page uses it up.
    struct TToken
    {
        QString Company;
        QString Target;
        QString User;
        // The 0 matters: looking up an unknown token yields a default entry, and its expiry in
        // 1970 is what makes Page refuse it.
        qint64 ExpiresMs = 0;
        QJsonObject Params; // the request's replacement parameters
    };
    std::shared_ptr<QMutex> TokenLock = std::make_shared<QMutex>();
    QHash<QString, TToken> Tokens;
    // 5 * 60 * 1000 = 300000 ms, which is five minutes from issue to opening the page.
    static constexpr qint64 TokenLifeMs = 5 * 60 * 1000;

    // Makes a token by hashing a newly generated password; written in hex, it fits into a URL path
    // without escaping. Expired entries are swept under the same lock before the insert, so tokens
    // that were never opened do not pile up.
    QString NewToken(const QString& ACompany, const QString& ATarget, const QString& AUser,
                     const QJsonObject& AParams = QJsonObject())
    {
        const QString token =
            QString::fromLatin1(TPortalUsers::Hash(TPortalUsers::GeneratePassword(), QByteArray(), 1).toHex());
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QMutexLocker lock(TokenLock.get());
        for (auto it = Tokens.begin(); it != Tokens.end();)
            it = it->ExpiresMs < now ? Tokens.erase(it) : std::next(it);
        Tokens.insert(token, {ACompany, ATarget, AUser, now + TokenLifeMs, AParams});
        return token;
    }

    // The entity's mobile jobs, newest first, as a table of the page.
    QByteArray JobList(const TToken& AToken)
    {
        // The company comes from the token, and the entity from the replacement parameters stored
        // with it when it was issued. Nothing is taken from the page's own URL, so changing the
        // URL does not lead to another entity's jobs.
        const TResultSet rs = Db->Run(
            QStringLiteral("SELECT job_name, status, assigned_user_id, assigned_email, due FROM portal_mobile_jobs "
                           "WHERE company_id = ? AND entity_type = ? AND entity_id = ? ORDER BY created_at DESC"),
            {AToken.Company, AToken.Params.value(QStringLiteral("ENTITY_TYPE")).toString(),
             AToken.Params.value(QStringLiteral("ENTITY_ID")).toString()});
        if (rs.Rows.isEmpty())
            return "<p>No mobile jobs.</p>";
        QByteArray table = "<table><tr><th>Job</th><th>Status</th><th>Assigned to</th><th>Due</th></tr>";
        for (const QVariantList& row : rs.Rows) {
            // The e-mail address is preferred, and the user id stands in for a job that has none.
            const QString assigned = row[3].toString().isEmpty() ? row[2].toString() : row[3].toString();
            table += "<tr>";
            // Each cell is escaped, because names and addresses are stored text that a browser
            // would otherwise read as markup.
            for (const QString& cell : {row[0].toString(), row[1].toString(), assigned, row[4].toString()})
                table += "<td>" + cell.toHtmlEscaped().toUtf8() + "</td>";
            table += "</tr>";
        }
        return table + "</table>";
    }

    // The page a login token opens: each token opens one page once.
    THttpReply Page(const QString& ACompany, const QString& AToken)
    {
        // The entry is taken out of the map under the lock, so of two requests with the same token
        // only one gets it. The checks come afterwards, which means that a token opened under the
        // wrong company or too late is used up as well.
        TToken token;
        {
            QMutexLocker lock(TokenLock.get());
            token = Tokens.take(AToken);
        }
        if (token.Company != ACompany || token.ExpiresMs < QDateTime::currentMSecsSinceEpoch())
            return Status(401, "Unauthorized");
        THttpReply reply;
        reply.ContentType = "text/html; charset=utf-8";
        // The target and the user name come from the log-in request and are escaped for that
        // reason. The job list is added for one target only; any other target gets just the
        // heading and the user's name.
        reply.Body = "<!DOCTYPE html><html><head><title>Portal</title></head><body><h1>"
                     + token.Target.toHtmlEscaped().toUtf8() + "</h1><p>Logged on as "
                     + token.User.toHtmlEscaped().toUtf8() + ".</p>"
                     + (token.Target == QLatin1String("DISPLAY_MOBILE_JOB_LIST") ? JobList(token) : QByteArray())
                     + "</body></html>";
        return reply;
    }

    // A portal log-in for a client of the company, invited from the client windows: the error
    // text, empty when the user was created. One user per e-mail address.
    QString CreateClientUser(const QJsonObject& ABody, const QString& ACompany)
    {
        // A field that is missing, is not a string or holds only blanks comes out empty, so the
        // checks below need to test for nothing else. The phone number is the one field that may
        // stay empty.
        const auto text = [&ABody](const char* AName) {
            return ABody.value(QLatin1String(AName)).toString().trimmed();
        };
        const QString clientId = text("clientId");
        const QString email = text("emailAddress");
        if (clientId.isEmpty())
            return QStringLiteral("A client id is required");
        if (email.isEmpty() || !email.contains(u'@'))
            return QStringLiteral("A valid email address is required");
        if (text("firstName").isEmpty() || text("lastName").isEmpty())
            return QStringLiteral("A first and a last name are required");
        // Addresses are compared without regard to case and within one company, so the same person
        // can have a log-in at each of two companies.
        const TResultSet found = Db->Run(
            QStringLiteral(
                "SELECT client_id FROM portal_client_users WHERE company_id = ? AND lower(email_address) = lower(?)"),
            {ACompany, email});
        if (!found.Rows.isEmpty())
            return QStringLiteral("A portal user with the email address %1 already exists").arg(email);
        Db->Run(
            QStringLiteral("INSERT INTO portal_client_users (company_id, email_address, client_id, contact_phone_no, "
                           "first_name, last_name) VALUES (?, ?, ?, ?, ?, ?)"),
            {ACompany, email, clientId, text("contactPhoneNo"), text("firstName"), text("lastName")});
        return QString();
    }

    // The booking, settings, login, portal, risk, broker and mobile groups, for a logged-on user.
    THttpReply ServeCompanyCall(const THttpRequest& ARequest, const QString& ACompany, const QString& AGroup,
                                const QStringList& AArguments)
    {
        // The branches are tried from top to bottom, and a narrow one has to stand before the
        // wider one of its group: portal/createUser before the general portal refusal,
        // countUnresolvedAlerts before the other tracker calls. Without arguments the function is
        // empty, and a body that is not a JSON object reads as one without fields.
        const QString function = AArguments.value(0);
        const QJsonObject body = QJsonDocument::fromJson(ARequest.Body).object();
        const bool post = ARequest.Method == "POST";
        if (AGroup == QLatin1String("settings") && function == QLatin1String("enquiryEnabled"))
            return Status(200, "false"); // this stand-in takes no web enquiries
        if (AGroup == QLatin1String("login") && ARequest.Method == "GET" && function == QLatin1String("getQvlwebUrl")
            && AArguments.size() == 1)
            return WebBookingsAddress();
        // This branch answers every POST to the login group. It asks for a user name and password
        // although the caller already has a bearer token, and the page token is issued for the
        // user named in the body.
        if (AGroup == QLatin1String("login") && post) {
            const QString user = body.value(QStringLiteral("username")).toString();
            const bool params = function == QLatin1String("loginTokenParams");
            if (function != QLatin1String("authenticateUserAndGetloginToken") && function != QLatin1String("loginToken")
                && !params)
                return NotOffered(ARequest, AGroup, AArguments);
            const QString password =
                body.value(params ? QStringLiteral("hashedPassword") : QStringLiteral("password")).toString();
            // A wrong password becomes a plain 401, while a throttled try keeps its text, so that
            // the user sees how long to wait.
            if (const QString refused = CheckUser(ARequest, user, password); !refused.isEmpty())
                return refused == QLatin1String("User not Authorised") ? Status(401, "Unauthorized")
                                                                       : ErrorMessage(refused);
            const QString target = body.value(QStringLiteral("targetName")).toString();
            const QString token =
                NewToken(ACompany, target, user, body.value(QStringLiteral("replacementParams")).toObject());
            // One function returns the bare token, the other two a full address of the form
            // <prefix><company>/page/<token>/<target>. Serve reads the company and the token from
            // it; the target at its end is only for show, as Page uses the one stored with the
            // token.
            if (function == QLatin1String("authenticateUserAndGetloginToken"))
                return Status(200, token.toUtf8());
            // The Host header is the name under which the client reached this server, so the
            // address works from the client's side without a setting for it.
            const QByteArray host = ARequest.Headers.value("host");
            return Status(200, "http://" + host + Prefix.toUtf8() + QUrl::toPercentEncoding(ACompany) + "/page/"
                                   + token.toUtf8() + '/' + QUrl::toPercentEncoding(target));
        }
        // The status is 200 in either case: an empty body means the user was created, and any text
        // is the reason why not.
        if (AGroup == QLatin1String("portal") && post && function == QLatin1String("createUser"))
            return Status(200, CreateClientUser(body, ACompany).toUtf8());
        // The last argument must match the "frog" route in Serve, since the picture addresses are
        // built from it by adding a slash and the frog's id.
        if (AGroup == QLatin1String("mobile"))
            return ServePortalMobileCall(*Db, ARequest, ACompany, AArguments,
                                         QStringLiteral("http://") + QString::fromUtf8(ARequest.Headers.value("host"))
                                             + Prefix + QString::fromUtf8(QUrl::toPercentEncoding(ACompany))
                                             + QStringLiteral("/frog"));
        // countUnresolvedAlerts/<site keys, comma-separated>
        if (AGroup == QLatin1String("tracker") && ARequest.Method == "GET"
            && function == QLatin1String("countUnresolvedAlerts") && AArguments.size() == 2)
            return Status(200, QByteArray::number(UnresolvedTrackerAlerts(AArguments[1])));
        if (AGroup == QLatin1String("tracker"))
            return ServePortalTrackerCall(*Db, ARequest, ACompany, AArguments);
        // Only reached by what the branches above left over, so createUser in the portal group
        // still works.
        if (AGroup == QLatin1String("booking") || AGroup == QLatin1String("portal"))
            return ErrorMessage(QStringLiteral("The portal holds no bookings or clients of this company"));
        // The risk system of this stand-in keeps no lists of known risks: every check is clean.
        if (AGroup == QLatin1String("risk") && ARequest.Method == "GET" && AArguments.size() == 2
            && (function == QLatin1String("riskCheckClient") || function == QLatin1String("riskCheckBooking")))
            return Status(
                200,
                QJsonDocument(QJsonObject{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                                          {QStringLiteral("entityId"), AArguments[1]},
                                          {QStringLiteral("riskEntries"), QJsonArray()}})
                    .toJson(QJsonDocument::Compact));
        // The answer is checked against the two known words and acknowledged; nothing is stored.
        if (AGroup == QLatin1String("risk") && ARequest.Method == "PUT"
            && function == QLatin1String("recordUserRiskResponse") && AArguments.size() == 3)
            return AArguments[2] == QLatin1String("MATCH_CONTINUE") || AArguments[2] == QLatin1String("MATCH_ABORT")
                       ? Status(200, "")
                       : Status(400, "Unknown answer");
        if (AGroup == QLatin1String("broker") && ARequest.Method == "GET"
            && function == QLatin1String("getSchemeDetailsForBooking") && AArguments.size() == 2)
            return SchemeDetails(AArguments[1]);
        if (AGroup == QLatin1String("broker") && ARequest.Method == "GET"
            && function == QLatin1String("getSupplierAndLocationName") && AArguments.size() == 2)
            return SupplierAndLocation(AArguments[1]);
        // The broker network lets the supplier of a booking go: <key>/<supplier>.
        if (AGroup == QLatin1String("broker") && ARequest.Method == "POST"
            && function == QLatin1String("removeBookingFromSupplier") && AArguments.size() == 3)
            return Status(200, "");
        return NotOffered(ARequest, AGroup, AArguments);
    }

    // A portal error reply that names the call, so that the caller's message says what is missing.
    static THttpReply NotOffered(const THttpRequest& ARequest, const QString& AGroup, const QStringList& AArguments)
    {
        // For instance "The portal does not offer GET broker/abc/7". Both texts go into one arg
        // call, which fills the places in a single pass, so a "%1" or "%2" inside the requested
        // path is left as it is.
        return ErrorMessage(
            QStringLiteral("The portal does not offer %1 %2")
                .arg(QString::fromLatin1(ARequest.Method), (QStringList{AGroup} + AArguments).join(u'/')));
    }

    // The company's web bookings address (the setting QVLWEB2_BASE_ADDRESS) without its scheme:
    // the client puts the secure one in front.
    THttpReply WebBookingsAddress()
    {
        const TResultSet rs = Db->Run(
            QStringLiteral(
                "SELECT configuration_value FROM configuration WHERE configuration_name = 'QVLWEB2_BASE_ADDRESS'"),
            {});
        QString address = rs.Rows.isEmpty() ? QString() : rs.Rows[0][0].toString().trimmed();
        for (const char* scheme : {"https://", "http://"})
            if (address.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
                address = address.mid(int(qstrlen(scheme)));
        if (address.isEmpty())
            return ErrorMessage(
                QStringLiteral("No web bookings address is set for this company (QVLWEB2_BASE_ADDRESS)"));
        return Status(200, address.toUtf8());
    }

    // The supplier a broker booking is placed with, as this stand-in knows it: the supplier's own
    // record where there is one, else its key; the location by its key.
    THttpReply SupplierAndLocation(const QString& ABrokerBookingId)
    {
        // The outer join keeps a booking whose supplier has no record of its own: s.Name is then
        // NULL and the supplier's key is sent as the name. A booking that is missing and one
        // without a supplier get the same error.
        const TResultSet found =
            Db->Run(QStringLiteral(
                        "SELECT b.SUPPLIER_ID, b.SUPPLIER_LOCATION_ID, s.Name, s.\"Telephone No\" FROM \"Booking\" b "
                        "LEFT OUTER JOIN SUPPLIER s ON s.SUPPLIER_ID = b.SUPPLIER_ID WHERE b.BROKER_BOOKING_ID = ?"),
                    {ABrokerBookingId});
        if (found.Rows.isEmpty() || found.Rows[0][0].toString().isEmpty())
            return ErrorMessage(QStringLiteral("No supplier for booking %1").arg(ABrokerBookingId));
        const QVariantList& row = found.Rows[0];
        return Json(
            QJsonObject{{QStringLiteral("supplierName"), row[2].isNull() ? row[0].toString() : row[2].toString()},
                        {QStringLiteral("supplierLocationName"), row[1].toString()},
                        {QStringLiteral("supplierPhoneNo"), row[3].toString()}});
    }

    // The broker network's name of a tariff scheme; an unknown key is the portal's error reply.
    THttpReply SchemeDetails(const QString& ASchemeKey)
    {
        const TResultSet found =
            Db->Run(QStringLiteral("SELECT name FROM portal_broker_schemes WHERE scheme_key = ?"), {ASchemeKey});
        if (found.Rows.isEmpty())
            return ErrorMessage(QStringLiteral("No scheme %1").arg(ASchemeKey));
        return Status(200, QJsonDocument(QJsonObject{{QStringLiteral("key"), ASchemeKey},
                                                     {QStringLiteral("name"), found.Rows[0][0].toString()}})
                               .toJson(QJsonDocument::Compact));
    }

    // The header names the scheme that is wanted, so a client can tell a missing or expired log-on
    // from a wrong API key, which gets a 401 without it.
    static THttpReply BearerRefused()
    {
        THttpReply refused = Status(401, "Unauthorized");
        refused.Headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer")));
        return refused;
    }

    // The order of the checks decides what each call needs. Pages, frog pictures and the service
    // name come first, as they need no log-on; then the company groups and the privilege list,
    // which need a bearer token; everything after that also needs the API key. A call moved up or
    // down changes who may use it.
    THttpReply Serve(const THttpRequest& ARequest)
    {
        // <company>/user/<function>[/<argument>]; "//" (the create path) counts as one "/".
        QStringList parts = ARequest.Path.mid(Prefix.size()).split(u'/', Qt::SkipEmptyParts);
        // The token in the path is the credential here, since a browser that opens the link sends
        // no bearer header. This has to come before the test for groups other than "user", which
        // would ask for one.
        if (parts.size() >= 3 && parts[1] == QLatin1String("page") && ARequest.Method == "GET")
            return Page(parts[0], parts[2]);
        // The demonstration frogs' pictures: drawings, no company's data.
        if (parts.size() == 3 && parts[1] == QLatin1String("frog") && ARequest.Method == "GET")
            return ServePortalFrogPicture(Server->Options().Resources, parts[2]);
        // The mobile service's status probe names the service and nothing else.
        if (parts.size() == 3 && parts[1] == QLatin1String("mobile") && parts[2] == QLatin1String("serviceName")
            && ARequest.Method == "GET")
            return ServePortalMobileCall(*Db, ARequest, parts[0], parts.mid(2));
        // No company secret or API key opens these: workstations hold neither, and the server
        // never calls them itself. A log-on that must change its password opens only that change.
        if (parts.size() >= 3 && parts[1] != QLatin1String("user")) {
            // Takes every group but "user", known or not, so an unknown group is reported as not
            // offered only to a caller who has logged on.
            const std::optional<TCaller> caller = Caller(ARequest);
            if (!caller)
                return BearerRefused();
            if (caller->MustChangePassword)
                return Status(403, "Forbidden");
            return ServeCompanyCall(ARequest, parts[0], parts[1], parts.mid(2));
        }
        if (parts.size() < 3)
            return Status(404, "Not found");
        const QString company = parts[0];
        // The mobile users a job may go to: names and keys only, for any logged-on user.
        if (const QString privilege =
                QUrlQuery(ARequest.Url).queryItemValue(QStringLiteral("privilege"), QUrl::FullyDecoded);
            parts.size() == 3 && parts[2] == QLatin1String("getUsersForCompany") && ARequest.Method == "GET"
            && !privilege.isEmpty()) {
            // This form of getUsersForCompany needs no API key and no administrator, only a
            // log-on. Without a privilege in the query the same function goes on to the
            // administrators' full list at the end.
            const std::optional<TCaller> caller = Caller(ARequest);
            if (!caller)
                return BearerRefused();
            if (caller->MustChangePassword)
                return Status(403, "Forbidden");
            return ServePortalUsersWithPrivilege(*Db, company, privilege);
        }
        // From here on each call needs the API key, whatever else is asked of it below.
        if (!SameText(ARequest.Headers.value("apikey"), ApiKey().toUtf8()))
            return Status(401, "Unauthorized");
        const QString function = parts[2];
        // The rest of the path is joined again, so an argument that itself holds a slash stays in
        // one piece: getUser/a/b gives "a/b".
        const QString argument = parts.size() > 3 ? parts.mid(3).join(u'/') : QString();
        const bool post = ARequest.Method == "POST";
        const QJsonObject body = QJsonDocument::fromJson(ARequest.Body).object();

        // The log-on form's calls, before anyone has logged on: the company's credentials.
        if ((post && function == QLatin1String("authenticateUser"))
            || (!post && function == QLatin1String("getUsernamesByPrivilege"))) {
            // The expected header is built from the company in the path and compared as a whole,
            // so the word "Basic" must be sent in exactly this spelling. No bearer token can be
            // asked for, as these calls come before the log-on.
            const QByteArray expected =
                "Basic " + (company.toUtf8() + ':' + WEXHashPassword(company).toUtf8()).toBase64();
            if (!SameText(ARequest.Headers.value("authorization"), expected))
                return Status(401, "Unauthorized");
            if (post)
                return Authenticate(ARequest, body, company);
            QJsonArray names;
            const TResultSet rs = Db->Run(
                QStringLiteral("SELECT p.user_name, p.privileges FROM portal_user_profiles p JOIN portal_users u "
                               "ON u.user_name = p.user_name WHERE u.is_active <> 0 ORDER BY p.user_name"),
                {});
            // The comma text is split and whole entries are compared, so asking for "jobs" does
            // not find a user who holds only "jobs-admin". Entries are not trimmed, so they must
            // be stored without blanks around the commas.
            for (const QVariantList& row : rs.Rows)
                if (row[1].toString().split(u',', Qt::SkipEmptyParts).contains(argument))
                    names.append(row[0].toString());
            return Json(names);
        }

        // Everything else is authorised by who logged on, from whichever workstation.
        const std::optional<TCaller> caller = Caller(ARequest);
        if (!caller)
            return BearerRefused();
        // Stands before the checks on MustChangePassword and Administrator because it is the one
        // call that a must-change token opens; ChangePassword itself decides whose password the
        // caller may set.
        if (post && function == QLatin1String("changePassword"))
            return ChangePassword(ARequest, body, *caller);
        if (!post && function == QLatin1String("getUser")) {
            // A caller who is no administrator may read only the own record. An unknown id gives
            // the same 403 as another user's id, so the reply does not show which ids exist; only
            // an administrator sees the empty reply for an unknown one.
            const QList<QVariantList> rows = Profiles(QStringLiteral(" WHERE p.user_id = ?"), {KeyPart(argument)});
            if (!caller->Administrator
                && (caller->MustChangePassword || rows.isEmpty() || rows[0][0].toString() != caller->User))
                return Status(403, "Forbidden");
            return rows.isEmpty() ? Json(QJsonValue()) : Json(UserObject(rows[0], company));
        }
        // An unknown function gets its 404 before the administrator check, so 403 is kept for
        // calls that do exist.
        const bool maintenance =
            (post && (function == QLatin1String("createUser") || function == QLatin1String("updateUser")))
            || (!post && function == QLatin1String("getUsersForCompany"));
        if (!maintenance)
            return Status(404, "Not found");
        if (!caller->Administrator)
            return Status(403, "Forbidden");
        if (post && function == QLatin1String("createUser"))
            return CreateOrUpdate(body, true, company);
        if (post && function == QLatin1String("updateUser"))
            return CreateOrUpdate(body, false, company);
        // Only getUsersForCompany is left at this point, as the test above let just three
        // functions through and two have returned.
        QJsonArray users;
        for (const QVariantList& row : Profiles(QString(), {}))
            users.append(UserObject(row, company));
        return Json(users);
    }
};

} // namespace

// The address ends with the prefix's slash, so a caller adds the company and the rest without a
// leading one.
QString PortalUserServiceURL(const QString& AHost, quint16 AHttpPort)
{
    return QStringLiteral("http://%1:%2%3").arg(AHost).arg(AHttpPort).arg(Prefix);
}

// Adds a demonstration user unless the profile is already there, so it can run at each start
// without changing an existing one. The returned password is the only plain copy of it; an empty
// result means that no log-in was created, because the profile or the log-in already existed.
QString AddPortalDemoUser(TAppServer& AServer, QSqlDatabase& ADb, const QString& AUserName, const QString& AUserId,
                          const QString& ARoleId, const QString& ASiteId, const QString& APrivileges)
{
    TServerDatabase& database = AServer.Database();
    const TResultSet found = database.RunNative(
        ADb, QStringLiteral("SELECT COUNT(*) FROM portal_user_profiles WHERE user_name = ?"), {AUserName});
    if (!found.Rows.isEmpty() && found.Rows[0][0].toInt() > 0)
        return QString();
    QString password;
    // A log-in can exist without a profile. It then keeps its password, and only the profile and
    // the client's copy are added.
    const TResultSet known =
        database.RunNative(ADb, QStringLiteral("SELECT COUNT(*) FROM portal_users WHERE user_name = ?"), {AUserName});
    if (known.Rows.isEmpty() || known.Rows[0][0].toInt() == 0) {
        password = TPortalUsers::GeneratePassword();
        TPortalUsers::CreateUser(database, ADb, AUserName, password, AServer.Options().PasswordIterations);
    }
    database.RunNative(ADb,
                       QStringLiteral("INSERT INTO portal_user_profiles (user_name, user_id, role_id, site_id, email, "
                                      "contact_phone, mobile_user, restrict_home_site, privileges) "
                                      "VALUES (?, ?, ?, ?, '', '', 0, 0, ?)"),
                       {AUserName, AUserId, ARoleId, ASiteId, APrivileges});
    // The client's own copy of the user, without any password.
    database.RunNative(
        ADb,
        QStringLiteral("INSERT INTO SECUSERDEFS (USERID, FULLNAME, SECROLEID, OWNSITE, INITIALS, ARCHIVED, "
                       "RESTRICT_LOGON_TO_HOME_SITE, MOBILE_USER) VALUES (?, ?, ?, ?, ?, 0, 0, 0) "
                       "ON CONFLICT (USERID) DO NOTHING"),
        {AUserId, AUserName, ARoleId, ASiteId, AUserName.left(1).toUpper()});
    return password;
}

void RegisterPortalUserService(TServerHttp& AHttp, TAppServer& AServer)
{
    // The route's handler holds the shared pointer, so the service and its page tokens live as
    // long as the route does, beyond the end of this function.
    auto service = std::make_shared<TService>();
    service->Server = &AServer;
    service->Db = std::make_shared<THttpThreadDatabase>(AServer);
    AHttp.Route(Prefix, [service](const THttpRequest& request) {
        try {
            return service->Serve(request);
        } catch (const Exception& e) {
            // The details go to the log only, and the caller gets a fixed text, so messages from
            // the database do not leave the server this way. CreateOrUpdate catches its own
            // failures on creating a user and reports them itself, so they do not arrive here.
            qCWarning(lcServer).noquote() << "Portal user service failed:" << e.Message();
            return Status(500, "The user service is not available");
        }
    });
}
