/*
 * Runs reports on the server and fetches server variables through pooled clients. RunOnServer
 * clears the last results and calls RequestReport, which sends the name, variables, session and
 * request stream, then sorts the reply into members according to its status. If the server asks
 * for a dialog, the runner shows the page and the answer travels in a second request under the
 * same session. The streams, session and error members carry state between these steps, so one
 * object handles one run at a time.
 */
#include "Source/reports/kbmMWFastReportsServerClient.h"

#include "Common/qmUtils.h"
#include "Source/reports/uReportDialog.h"
#include "contracts/FastReportsContract.h"
#include "middleware/mwPooledSimpleClient.h"
#include "ui/Dialogs.h"
#include "vcl/Exceptions.h"

#include <QApplication>
#include <QCursor>
#include <QScopeGuard>

namespace {

namespace Run = FastReportsContract::RunReport;

// The hourglass while the server works, restored however the request ends.
class TWaitCursor
{
public:
    // Qt keeps override cursors on a stack, so each push needs exactly one pop.
    TWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would pop the cursor a second time on destruction.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

TfrxkbmMWReportClient::TfrxkbmMWReportClient(TComponent* AOwner)
    : TComponent(AOwner), m_dialogRunner(ShowReportDialogPage)
{}

TfrxkbmMWReportClient::~TfrxkbmMWReportClient() = default;

// Only the pointer is kept; the pool is not owned and must outlive its use here.
void TfrxkbmMWReportClient::SetConnectionPool(TMWClientConnectionPool* APool)
{
    m_pool = APool;
}

// Names and values are parallel lists matched by index, so they must grow and be cleared together.
// Adding a name twice leaves two entries.
void TfrxkbmMWReportClient::AddVariable(const QString& AName, const QString& AValue)
{
    m_variableNames << AName;
    m_variableValues << AValue;
}

void TfrxkbmMWReportClient::ClearVariables()
{
    m_variableNames.clear();
    m_variableValues.clear();
}

// Makes a new client for each request. In a chained call the temporary lives until the full
// expression ends, which covers the request. Without a pool it throws, whereas RunOnServer tests
// the pool first and returns 0.
std::unique_ptr<TMWPooledSimpleClient> TfrxkbmMWReportClient::Client() const
{
    if (!m_pool)
        throw Exception(QStringLiteral("Assertion failure"));
    return std::make_unique<TMWPooledSimpleClient>(m_pool);
}

void TfrxkbmMWReportClient::Message(const QString& AText)
{
    ShowMessage(AText);
}

int TfrxkbmMWReportClient::RunOnServer()
{
    m_preparedPages.clear();
    Errors.clear();
    if (!m_pool)
        return 0;
    TWaitCursor cursor;
    // A new run must not continue an earlier dialog. SessionInfo and the variables are kept and
    // sent again.
    DialogSession.clear();
    m_requestStream.clear();
    const int status = RequestReport(ReportName);
    int result = 0;
    switch (status) {
    case Run::Prepared:
        m_preparedPages = m_responseStream;
        result = 1;
        break;
    case Run::Dialog: {
        // The page is copied out before the stream is cleared, since the runner still needs it.
        const QByteArray page = m_responseStream;
        m_responseStream.clear();
        m_requestStream.clear();
        QByteArray answer;
        bool answered = false;
        {
            // The user answers without the hourglass.
            QApplication::restoreOverrideCursor();
            // Puts back the cursor popped above, even if the runner throws. Without it, the
            // destructor of TWaitCursor would pop one that this run never pushed.
            const auto again = qScopeGuard([] { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); });
            answered = m_dialogRunner(page, answer);
        }
        if (!answered) {
            // DialogSession was filled from the first reply, so the server can tell which waiting
            // dialog to drop.
            CancelDialogSession(DialogSession);
            result = 2;
            break;
        }
        m_requestStream = answer;
        const int second = RequestReport(ReportName);
        if (second == Run::Prepared) {
            m_preparedPages = m_responseStream;
            result = 1;
        } else if (second == Run::TimedOut) {
            Message(QStringLiteral("Your report dialog timed out, please try again"));
            result = 2;
        } else if (second == Run::Failed) {
            // No box here: the caller's "Unable to open report : " carries the server's reason.
            Errors << QStringLiteral("Error code %1: %2").arg(LastErrorCode).arg(ErrorLines.join(u'\n'));
        }
        break;
    }
    // A status that cannot be converted to a number also becomes 0 and ends here.
    case 0: Message(QStringLiteral("Unknown result")); break;
    case Run::NotFound: Message(QStringLiteral("Report not found")); break;
    case Run::Failed:
        Message(QStringLiteral("Error code %1: %2").arg(LastErrorCode).arg(ErrorLines.join(u'\n')));
        break;
    case Run::TimedOut:
        Message(QStringLiteral("Your report dialog timed out, please try again"));
        result = 2;
        break;
    default: break;
    }
    m_responseStream.clear();
    return result;
}

// Sends one request and stores what came back. LastErrorCode changes here only when the status is
// Failed, so read it only after that status.
int TfrxkbmMWReportClient::RequestReport(const QString& AReportName)
{
    ErrorLines.clear();
    using Arg = Run::Arg;
    // In a run's first request the session and stream are empty; after a dialog they hold the
    // server's session and the user's answer.
    const QVariantList args =
        Packed<Arg>({{Arg::ReportName, AReportName},
                     {Arg::Variables, FastReportsContract::Variables(m_variableNames, m_variableValues)},
                     {Arg::DialogSession, DialogSession},
                     {Arg::SessionInfo, SessionInfo},
                     {Arg::RequestStream, m_requestStream}});
    const QVariantList reply =
        Client()->Request(Run::Call.Service(), Run::Call.Version(), Run::Call.Function(), args).toList();
    using Reply = Run::Reply;
    const int status = At(reply, Reply::Status).toInt();
    m_responseStream = At(reply, Reply::ResponseStream).toByteArray();
    // The First and Second slots change meaning with the status: session and session info for a
    // dialog, error code and text for a failure. The text is split at line breaks, and RunOnServer
    // joins it the same way.
    if (status == Run::Dialog) {
        DialogSession = At(reply, Reply::First).toString();
        SessionInfo = At(reply, Reply::Second).toString();
    } else if (status == Run::Failed) {
        LastErrorCode = At(reply, Reply::First).toInt();
        ErrorLines = At(reply, Reply::Second).toString().split(u'\n');
    }
    return status;
}

void TfrxkbmMWReportClient::CancelDialogSession(const QString& ADialogSession)
{
    namespace Cancel = FastReportsContract::CancelDialogSession;
    Client()->Request(Cancel::Call.Service(), Cancel::Call.Version(), Cancel::Call.Function(),
                      Packed<Cancel::Arg>({{Cancel::Arg::DialogSession, ADialogSession}}));
}

// LastErrorCode takes the status on success as well. An empty result can mean a failure or an
// empty value; comparing LastErrorCode with Found tells them apart.
QString TfrxkbmMWReportClient::GetServerVariable(const QString& AName)
{
    namespace Get = FastReportsContract::GetServerVariable;
    ErrorLines.clear();
    const QVariantList reply = Client()
                                   ->Request(Get::Call.Service(), Get::Call.Version(), Get::Call.Function(),
                                             Packed<Get::Arg>({{Get::Arg::Name, AName}}))
                                   .toList();
    LastErrorCode = At(reply, Get::Reply::Status).toInt();
    const QByteArray stream = At(reply, Get::Reply::ResponseStream).toByteArray();
    if (LastErrorCode != Get::Found || stream.isEmpty())
        return {};
    return QString::fromUtf8(stream);
}
