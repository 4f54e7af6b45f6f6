/*
 * Answers the report calls: running a report, cancelling its dialog session and reading a server
 * variable. A run takes its path and variables from the arguments or, when a dialog session is
 * named, from that session, then goes through file, layout and rights before it renders. A layout
 * with a dialog page needs two calls: the first opens a session and returns the page, the second
 * takes the session and merges the answer into the inputs. Outcomes of a run travel as a status in
 * a packed reply.
 */
#include "AppServer/FastReportsServices.h"

#include "AppServer/AppServer.h"
#include "AppServer/ReportServer.h"
#include "AppServer/ServerRights.h"
#include "AppServer/ServerReports.h"
#include "AppServer/ServiceArgs.h"
#include "contracts/FastReportsContract.h"
#include "report/ReportDialog.h"
#include "report/ReportLayout.h"
#include "vcl/DateTime.h"

#include <QHostInfo>
#include <QRegularExpression>

namespace {

namespace Run = FastReportsContract::RunReport;
using TKind = TReportDialogControl::TKind;

// First and Second change meaning with the status: session id and info for a dialog, error code
// and reason for a failure, empty otherwise.
QVariant runReply(int AStatus, const QVariant& AFirst = {}, const QVariant& ASecond = {},
                  const QByteArray& AStream = {})
{
    using Reply = Run::Reply;
    return Packed<Reply>(
        {{Reply::Status, AStatus}, {Reply::First, AFirst}, {Reply::Second, ASecond}, {Reply::ResponseStream, AStream}});
}

QVariant failed(FastReportsContract::ErrorCode ACode, const QString& AReason)
{
    return runReply(Run::Failed, int(ACode), AReason);
}

// The run's variables, each also a parameter its statements may bind.
TReportInputs inputsOf(const QVariantList& APairs)
{
    using V = FastReportsContract::Variable;
    TReportInputs inputs;
    for (const QVariant& pair : APairs) {
        const QVariantList p = pair.toList();
        const QString name = At(p, V::Name).toString().trimmed();
        if (name.isEmpty())
            continue;
        inputs.SetVariable(name, At(p, V::Value));
        inputs.SetParameter(name, At(p, V::Value));
    }
    return inputs;
}

// The answer's values for the controls of the layout's own page, as the page's kinds read them.
void AddAnswer(TReportInputs& AInputs, const TReportDialog& APage, const TReportDialog& AAnswer)
{
    for (const TReportDialogControl& control : APage.Controls) {
        const TReportDialogControl* answered = AAnswer.Find(control.Name);
        // The layout's own value stands in when the answer lacks the control or gives it another
        // kind. Controls found only in the answer are not visited, so it cannot add parameters.
        QVariant value = answered && answered->Kind == control.Kind ? answered->Value : control.Value;
        switch (control.Kind) {
        case TKind::Sites: {
            // Keys A and B bind as a list with _ALL 0 and the variable text "A, B"; no keys give
            // _ALL 1, which a statement can test instead of an empty list.
            const QStringList keys = value.toStringList();
            AInputs.SetParameter(control.Name, keys);
            AInputs.SetParameter(control.Name + QStringLiteral("_ALL"), keys.isEmpty() ? 1 : 0);
            AInputs.SetVariable(control.Name, keys.join(QStringLiteral(", ")));
            break;
        }
        case TKind::Date: {
            // A TDateTime counts in days, so 45000 gives _NEXT 45001. A statement covers the whole
            // day by taking times from the first up to, but not including, the second.
            const double day = double(value.value<TDateTime>());
            AInputs.SetParameter(control.Name, value);
            AInputs.SetParameter(control.Name + QStringLiteral("_NEXT"), QVariant::fromValue(TDateTime(day + 1)));
            AInputs.SetVariable(control.Name, value);
            break;
        }
        default: AInputs.SetParameter(control.Name, value); AInputs.SetVariable(control.Name, value);
        }
    }
}

QVariant rendered(TServiceContext& ctx, const QString& APath, const TReportInputs& AInputs)
{
    // An exception while rendering becomes a Failed reply with its reason, after a log line naming
    // report and user.
    try {
        return runReply(Run::Prepared, {}, {}, RenderServerReport(ctx, APath, QString(), AInputs));
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        qWarning("Report \"%s\" of user %s failed: %s", qPrintable(APath), qPrintable(ctx.User), qPrintable(reason));
        return failed(FastReportsContract::ErrorCode::RenderFailed, reason);
    }
}

QVariant runReport(TServiceContext& ctx, const QVariantList& args)
{
    using Arg = Run::Arg;
    TReportServer& reports = ctx.Server.ReportServer();
    const QString dialogSession = TextArg(args, Position(Arg::DialogSession));
    TReportDialogSessions::TSession session;
    // Any result of Take other than Open is answered as TimedOut, so the client starts the report
    // over whatever became of the session.
    if (!dialogSession.isEmpty()
        && reports.Dialogs().Take(dialogSession, ctx.User, TextArg(args, Position(Arg::SessionInfo)), session)
               != TReportDialogSessions::TFound::Open)
        return runReply(Run::TimedOut);
    // When a session is resumed, the name and variables sent with the second call are ignored: the
    // answer cannot switch to another report or change what the first call asked for.
    const QString path = dialogSession.isEmpty() ? TextArg(args, Position(Arg::ReportName)) : session.Report;
    const QVariantList variables = dialogSession.isEmpty() ? At(args, Arg::Variables).toList() : session.Variables;
    // Tested before loading, so that an unknown name answers NotFound and not RenderFailed.
    if (ServerReportFile(ctx.Server, path).isEmpty())
        return runReply(Run::NotFound);
    QByteArray page;
    QStringList rights;
    try {
        const TReportLayout layout = LoadServerReport(ctx.Server, path).Report(QString());
        page = layout.Dialog;
        rights = layout.Rights;
    } catch (const std::exception& e) {
        return failed(FastReportsContract::ErrorCode::RenderFailed, QString::fromUtf8(e.what()));
    }
    // Runs on both calls of a dialog run, ahead of the page, the session and the rendering. A
    // layout that lists no rights skips it.
    if (!rights.isEmpty())
        TServerRights::Require(ctx, rights, QStringLiteral("the report ") + path);
    TReportInputs inputs = inputsOf(variables);
    if (!page.isEmpty()) {
        if (dialogSession.isEmpty()) {
            // The session keeps path and variables for the second call, which needs to send just
            // the session and the answer.
            const TReportDialogSessions::TSession opened = reports.Dialogs().Open(ctx.User, path, variables);
            return runReply(Run::Dialog, opened.Id, opened.Info, page);
        }
        try {
            // The page comes from the layout loaded above, not from the client. An exception from
            // parsing either one is answered as BadDialogPage.
            AddAnswer(inputs, TReportDialog::FromJson(page),
                      TReportDialog::FromJson(At(args, Arg::RequestStream).toByteArray()));
        } catch (const std::exception& e) {
            return failed(FastReportsContract::ErrorCode::BadDialogPage, QString::fromUtf8(e.what()));
        }
    }
    return rendered(ctx, path, inputs);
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
        // The list is the report viewer's, which the client offers under its right only.
        TServerRights::Require(ctx, {QStringLiteral("frmFrontScreen.actRunReportViewer")},
                               QStringLiteral("the report list"));
        // Three lines per report, so a reader can split the list by threes; an empty description
        // still takes up its line.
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
