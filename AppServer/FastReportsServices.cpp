#include "AppServer/FastReportsServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/ReportServer.h"
#include "AppServer/ServiceArgs.h"
#include "contracts/FastReportsContract.h"

#include <QHostInfo>
#include <QRegularExpression>

namespace {

namespace Run = FastReportsContract::RunReport;

QVariant runReply(int AStatus, const QVariant& AFirst = {}, const QVariant& ASecond = {},
                  const QByteArray& AStream = {})
{
    using Reply = Run::Reply;
    return Packed<Reply>(
        {{Reply::Status, AStatus}, {Reply::First, AFirst}, {Reply::Second, ASecond}, {Reply::ResponseStream, AStream}});
}

QHash<QString, QVariant> variablesOf(const QVariantList& APairs)
{
    using V = FastReportsContract::Variable;
    QHash<QString, QVariant> variables;
    for (const QVariant& pair : APairs) {
        const QVariantList p = pair.toList();
        const QString name = At(p, V::Name).toString().trimmed();
        if (!name.isEmpty())
            variables.insert(name, At(p, V::Value));
    }
    return variables;
}

QVariant rendered(TServiceContext& ctx, const TReportServer& AReports, const TReportServer::TRun& ARun)
{
    try {
        return runReply(Run::Prepared, {}, {}, AReports.Render(ctx, ARun));
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        qWarning("Report \"%s\" of user %s failed: %s", qPrintable(ARun.Path), qPrintable(ctx.User),
                 qPrintable(reason));
        return runReply(Run::Failed, int(FastReportsContract::ErrorCode::RenderFailed), reason);
    }
}

QVariant runReport(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = Run::Arg;
    TReportServer& reports = ctx.Server.ReportServer();
    const QString dialogSession = TextArg(args, Position(Arg::DialogSession));
    if (!dialogSession.isEmpty()) {
        TReportDialogSessions::TSession session;
        const auto found =
            reports.Dialogs().Take(dialogSession, ctx.User, TextArg(args, Position(Arg::SessionInfo)), session);
        if (found != TReportDialogSessions::TFound::Open)
            return runReply(Run::TimedOut);
        TReportServer::TRun run;
        run.Path = session.Report;
        run.LayoutFile = reports.LayoutFile(session.Report);
        if (run.LayoutFile.isEmpty())
            return runReply(Run::NotFound);
        run.Variables = variablesOf(session.Variables);
        run.DialogAnswer = At(args, Arg::RequestStream).toByteArray();
        return rendered(ctx, reports, run);
    }
    TReportServer::TRun run;
    run.Path = TextArg(args, Position(Arg::ReportName));
    run.LayoutFile = reports.LayoutFile(run.Path);
    if (run.LayoutFile.isEmpty())
        return runReply(Run::NotFound);
    const QVariantList variables = At(args, Arg::Variables).toList();
    const QByteArray page = reports.DialogPage(run.LayoutFile);
    if (!page.isEmpty()) {
        const TReportDialogSessions::TSession session = reports.Dialogs().Open(ctx.User, run.Path, variables);
        return runReply(Run::Dialog, session.Id, session.Info, page);
    }
    run.Variables = variablesOf(variables);
    return rendered(ctx, reports, run);
}

QVariant cancelDialogSession(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = FastReportsContract::CancelDialogSession::Arg;
    return ctx.Server.ReportServer().Dialogs().Cancel(TextArg(args, Position(Arg::DialogSession)), ctx.User);
}

// One line of a list of lines: its line breaks would shift every report after it.
QString oneLine(const QString& AText)
{
    return QString(AText).replace(QRegularExpression(QStringLiteral("[\\r\\n]+")), QStringLiteral(" "));
}

QVariant getServerVariable(TServiceContext& ctx, const QVariantList& args)
{
    namespace Get = FastReportsContract::GetServerVariable;
    const QString name = TextArg(args, Position(Get::Arg::Name)).trimmed().toUpper();
    QStringList lines;
    if (name == QLatin1String("SERVER_NAME")) {
        lines << QHostInfo::localHostName();
    } else if (name == QLatin1String("SERVER_REPORTS_LIST")) {
        for (const TReportServer::TEntry& e : ctx.Server.ReportServer().Reports())
            lines << oneLine(e.Caption) << oneLine(e.Path) << oneLine(e.Description);
    } else {
        return Packed<Get::Reply>({{Get::Reply::Status, Get::NotFound}, {Get::Reply::ResponseStream, QByteArray()}});
    }
    return Packed<Get::Reply>(
        {{Get::Reply::Status, Get::Found}, {Get::Reply::ResponseStream, lines.join(u'\n').toUtf8()}});
}

} // namespace

void RegisterFastReportsServices(TAppServer& AServer)
{
    TServiceRegistry& services = AServer.Services();
    services.Register(Run::Call, runReport, TServiceRight::AnyUser());
    services.Register(FastReportsContract::CancelDialogSession::Call, cancelDialogSession, TServiceRight::AnyUser());
    services.Register(FastReportsContract::GetServerVariable::Call, getServerVariable, TServiceRight::AnyUser());
}
