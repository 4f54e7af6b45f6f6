#include "AppServer/AppServer.h"
#include "AppServer/PortalUsers.h"
#include "contracts/CoreServicesContract.h"
#include "contracts/MessagingServiceContract.h"

#include "vcl/Exceptions.h"

#include <QUrl>
#include <QtEndian>

namespace {

constexpr int KeyBatchBeforeLogOn = 100;

// Delphi's component-stream value encoding (what TReader reads): a value kind byte, then
// the value, integers little-endian in the smallest form that holds them.
void writeChar(QByteArray& out, char c)
{
    out.append(char(6)); // vaString
    out.append(char(1));
    out.append(c);
}

void writeBoolean(QByteArray& out, bool b)
{
    out.append(char(b ? 9 : 8)); // vaTrue / vaFalse
}

void writeInteger(QByteArray& out, qint32 v)
{
    char buf[4];
    if (v >= -128 && v <= 127) {
        out.append(char(2)); // vaInt8
        out.append(char(qint8(v)));
    } else if (v >= -32768 && v <= 32767) {
        out.append(char(3)); // vaInt16
        qToLittleEndian(qint16(v), buf);
        out.append(buf, 2);
    } else {
        out.append(char(4)); // vaInt32
        qToLittleEndian(v, buf);
        out.append(buf, 4);
    }
}

int intArg(const QVariantList& args, int i, int def)
{
    if (i >= args.size() || args[i].isNull() || !args[i].isValid())
        return def;
    bool ok = false;
    const int v = args[i].toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("Argument %1 must be a number").arg(i + 1));
    return v;
}

} // namespace

void TAppServer::RegisterCoreServices()
{
    namespace Portal = CoreServicesContract::PortalUser;
    // The server's identity, read by the client after each connect: one character (the
    // server kind, 'Q'), one Boolean (sessions accepted) and three integers (major, minor,
    // release of the server's version).
    m_services.Register(
        CoreServicesContract::RetrieveServerVersion::Call,
        [](TServiceContext&, const QVariantList&) {
            QByteArray out;
            writeChar(out, CoreServicesContract::RetrieveServerVersion::ServerKind);
            writeBoolean(out, true);
            const QStringList parts = ServerVersionText().split(u'.');
            for (int i = 0; i < 3; ++i)
                writeInteger(out, i < parts.size() ? parts[i].toInt() : 0);
            return QVariant(out);
        },
        TServiceRight::AnyUser());

    // Numeric keys in blocks: one UPDATE … RETURNING on a row of key_sequence, so the row
    // lock (PostgreSQL) or the write lock (SQLite) keeps blocks apart, also between servers.
    m_services.Register(
        CoreServicesContract::NextKeyBatch::Call,
        [](TServiceContext& ctx, const QVariantList& args) {
            const int count = intArg(args, Position(CoreServicesContract::NextKeyBatch::Arg::Keys), 100);
            if (count < 1 || count > 100000)
                throw Exception(QStringLiteral("A key batch holds 1 to 100000 keys"));
            // The program's start-up draws one batch of 100 before its log-on form.
            if (ctx.User.isEmpty() && count > KeyBatchBeforeLogOn)
                throw Exception(
                    QStringLiteral("Before log-on a key batch holds at most %1 keys").arg(KeyBatchBeforeLogOn));
            if (!ctx.Server.Sessions().TakeKeys(ctx.SessionToken, ctx.Peer, count))
                throw Exception(QStringLiteral("Too many record keys were drawn: try again in a minute"));
            const TResultSet rs =
                ctx.Server.Database().RunNative(ctx.Db,
                                                QStringLiteral("UPDATE key_sequence SET next_value = next_value + ? "
                                                               "WHERE sequence_name = 'GLOBAL' RETURNING next_value"),
                                                {count});
            if (rs.Rows.isEmpty())
                throw Exception(QStringLiteral("The key sequence is missing"));
            const qlonglong first = rs.Rows[0][0].toLongLong() - count;
            return first <= std::numeric_limits<int>::max() ? QVariant(int(first)) : QVariant(first);
        },
        TServiceRight::AnyUser());

    // [messaging port, poll interval in seconds, poll only]
    m_services.Register(
        MessagingServiceContract::GetConnectionSettings::Call,
        [](TServiceContext& ctx, const QVariantList&) {
            using Reply = MessagingServiceContract::GetConnectionSettings::Reply;
            const QUrl url(ctx.Server.NatsUrl());
            const bool hub = ctx.Server.Messaging() != nullptr;
            return QVariant(Packed<Reply>({{Reply::MessagingPort, url.port(4222)},
                                           {Reply::PollSeconds, ctx.Server.Options().PollSeconds},
                                           {Reply::PollOnly, !hub}}));
        },
        TServiceRight::AnyUser());

    // The portal user service's log-on: the session carries the user from now on.
    m_services.Register(
        Portal::LogOn,
        [](TServiceContext& ctx, const QVariantList& args) {
            using Arg = Portal::LogOnArg;
            if (args.size() != CountOf<Arg>())
                throw Exception(QStringLiteral("LOGON expects a user name and a password"));
            const QString user = At(args, Arg::UserName).toString();
            // Guessing is slowed for the peer and for the user it aims at.
            TFailureThrottle& throttle = ctx.Server.LogOnThrottle();
            const QString byPeer = QStringLiteral("peer:") + ctx.Peer;
            const QString byUser = QStringLiteral("user:") + user.toLower();
            const qint64 wait = qMax(throttle.WaitMs(byPeer), throttle.WaitMs(byUser));
            if (wait > 0)
                throw Exception(
                    QStringLiteral("Too many failed log-ons: try again in %1 seconds").arg((wait + 999) / 1000));
            if (!TPortalUsers::Verify(ctx.Server.Database(), ctx.Db, user, At(args, Arg::Password).toString())) {
                throttle.Failed(byPeer);
                throttle.Failed(byUser);
                TPortalUsers::AuditLogOn(ctx.Server.Database(), ctx.Db, user, ctx.Peer, false,
                                         QStringLiteral("Invalid user name or password"));
                throw Exception(QStringLiteral("Invalid user name or password"));
            }
            throttle.Succeeded(byUser);
            ctx.Server.Sessions().SetUser(ctx.SessionToken, user);
            return QVariant(true);
        },
        TServiceRight::AnyUser());
    // [workstation] -> a token bound to the session's user and the workstation, with which a
    // later session of that workstation takes the user again (REBIND) until the log-off.
    m_services.Register(
        Portal::BindToken,
        [](TServiceContext& ctx, const QVariantList& args) {
            using Arg = Portal::BindTokenArg;
            const QString workstation = At(args, Arg::Workstation).toString();
            if (args.size() != CountOf<Arg>() || workstation.isEmpty())
                throw Exception(QStringLiteral("BINDTOKEN expects the workstation's name"));
            return QVariant(ctx.Server.Tokens().Issue(ctx.Db, TTokenPurpose::LogOn, ctx.User, workstation));
        },
        TServiceRight::AnyUser());
    // [token, workstation]: the session carries the token's user from now on. Refused for an
    // ended or unknown token, another workstation's, a user no longer active, and a session
    // that already carries another user.
    m_services.Register(
        Portal::Rebind,
        [](TServiceContext& ctx, const QVariantList& args) {
            using Arg = Portal::RebindArg;
            const QString refused = QStringLiteral("The log-on has ended: please log on again");
            if (args.size() != CountOf<Arg>())
                throw Exception(QStringLiteral("REBIND expects a log-on token and the workstation's name"));
            const QString token = At(args, Arg::Token).toString();
            const std::optional<TTokenStore::TToken> bound =
                ctx.Server.Tokens().Use(ctx.Db, TTokenPurpose::LogOn, token, At(args, Arg::Workstation).toString());
            if (!bound || (!ctx.User.isEmpty() && ctx.User != bound->User))
                throw Exception(refused);
            const TResultSet active = ctx.Server.Database().RunNative(
                ctx.Db, QStringLiteral("SELECT is_active FROM portal_users WHERE user_name = ?"), {bound->User});
            if (active.Rows.isEmpty() || active.Rows[0][0].toInt() == 0) {
                ctx.Server.Tokens().Revoke(ctx.Db, token);
                throw Exception(refused);
            }
            ctx.Server.Sessions().SetUser(ctx.SessionToken, bound->User);
            return QVariant(true);
        },
        TServiceRight::AnyUser());
    m_services.Register(
        Portal::LogOff,
        [](TServiceContext& ctx, const QVariantList& args) {
            // The portal token and the log-on token of the log-on end with it; either may be missing.
            for (const auto pos : {Portal::LogOffArg::PortalToken, Portal::LogOffArg::LogOnToken})
                if (const QString token = At(args, pos).toString(); !token.isEmpty())
                    ctx.Server.Tokens().Revoke(ctx.Db, token);
            ctx.Server.Sessions().SetUser(ctx.SessionToken, QString());
            return QVariant(true);
        },
        TServiceRight::AnyUser());
}
