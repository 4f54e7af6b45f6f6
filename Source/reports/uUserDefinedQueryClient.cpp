/*
 * Keeps the stored queries in an editable dataset, runs a query text and handles the pivot
 * configurations saved per query. The dataset is opened by GetQueries on first use, and the
 * editing methods go through it. Edits set Modified through the data source and stay local until
 * SaveQueries sends them. ExecuteQuery and the pivot methods go through Call instead, whose reply
 * is a list read by position; the rows of a run end up in m_result.
 */
#include "Source/reports/uUserDefinedQueryClient.h"

#include "Common/uQuorvelAppClientDataLayer.h"
#include "Source/reports/uReportDialog.h"
#include "contracts/UserDefinedQueryContract.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwPooledSimpleClient.h"
#include "ui/Dialogs.h"

#include <QRegularExpression>
#include <QUuid>

namespace U = UserDefinedQueryContract;

// The result table exists from the start, so ResultTable gives a valid, if unfilled, table before
// the first run. SetDialogRunner can replace the report dialog set here.
TUserDefinedQueryClient::TUserDefinedQueryClient(TComponent* AOwner, TMWClientConnectionPool* APool)
    : TComponent(AOwner), m_pool(APool ? APool : AppClientConnectionPool()), m_result(std::make_unique<TkbmMemTable>()),
      m_dialogRunner(ShowReportDialogPage)
{
}

// Defaulted here because the header only forward-declares TkbmMemTable, and the unique_ptr needs
// the complete type to delete it.
TUserDefinedQueryClient::~TUserDefinedQueryClient() = default;

QVariantList TUserDefinedQueryClient::Call(const char* AFunction, const QVariantList& AArgs) const
{
    // Each call takes a client of its own from the pool and gives it up on return, so no
    // connection state carries over from one call to the next.
    TMWPooledSimpleClient client(m_pool);
    return client.Request(QLatin1String(U::Service), QString(), QLatin1String(AFunction), AArgs).toList();
}

TMWClientQuery* TUserDefinedQueryClient::GetQueries()
{
    if (!m_queries) {
        m_queries = new TMWClientQuery(this);
        m_queries->SetClient(new TMWPooledSimpleClient(m_pool, m_queries));
        m_queries->SetQueryService(QLatin1String(U::Service));
        m_queries->SetQueryServiceVersion(QString());
        m_queries->SetSQL(QLatin1String(U::Open::QueriesQuery));
        m_queries->SetTableName(QLatin1String(U::QueriesTable));
        m_queries->SetKeyFields(QLatin1String(U::QueriesKey));
        m_source = new TDataSource(this);
        m_source->SetDataSet(m_queries);
        // Connected before Open, so no state change is missed. It only ever sets the flag: going
        // back to browsing does not clear it, SaveQueries does.
        connect(m_source, &TDataSource::StateChange, this, [this] {
            if (m_queries->State() == dsEdit || m_queries->State() == dsInsert)
                SetModified(true);
        });
        m_queries->Open();
    }
    return m_queries;
}

TDataSource* TUserDefinedQueryClient::QueriesSource()
{
    // Called for its side effect: m_source is created together with the dataset and is null before
    // that.
    GetQueries();
    return m_source;
}

void TUserDefinedQueryClient::SetModified(bool AValue)
{
    // Repeated edits stop here, so OnStateChange runs once per real change and not for every row
    // that is touched.
    if (m_modified == AValue)
        return;
    m_modified = AValue;
    if (OnStateChange)
        OnStateChange(this);
}

QString TUserDefinedQueryClient::CurrentField(const QString& AName)
{
    TMWClientQuery* q = GetQueries();
    // The current row counts, the first one too; only an empty list has none.
    if (q->IsEmpty() && q->State() != dsInsert)
        return QString();
    // An unknown field name reads as an empty text instead of failing.
    TField* f = q->FindField(AName);
    return f ? f->AsString() : QString();
}

QString TUserDefinedQueryClient::GetQueryName()
{
    return CurrentField(QStringLiteral("QUERY_NAME"));
}

QString TUserDefinedQueryClient::GetQueryText()
{
    return CurrentField(QStringLiteral("QUERY_TEXT"));
}

void TUserDefinedQueryClient::NewQuery()
{
    TMWClientQuery* q = GetQueries();
    // Appending puts the dataset into insert state, which sets Modified through the handler in
    // GetQueries. The row stays local until SaveQueries.
    q->Append();
    // The key is made on the client, so the row has one before it is sent: an upper-case GUID of
    // 38 characters, braces included.
    q->FieldByName(QLatin1String(U::QueriesKey))->SetAsString(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
    q->FieldByName(QStringLiteral("QUERY_NAME"))->SetAsString(QStringLiteral("MyNewQuery"));
    q->FieldByName(QStringLiteral("QUERY_TEXT"))->SetAsString(QStringLiteral("SELECT * FROM "));
}

void TUserDefinedQueryClient::SaveQueries()
{
    TMWClientQuery* q = GetQueries();
    // A row still being edited has to be posted first, or its values would not be among the
    // changes that are resolved.
    if (q->State() == dsEdit || q->State() == dsInsert)
        q->Post();
    TMWPooledSimpleClient client(m_pool);
    TMWClientTransactionResolver resolver(&client);
    // If this throws, neither CheckPoint nor SetModified runs, so the changes stay pending and the
    // flag is not cleared.
    resolver.Resolve({q});
    // What the server took is no longer a change to send.
    q->CheckPoint();
    SetModified(false);
}

void TUserDefinedQueryClient::DeleteQuery()
{
    TMWClientQuery* q = GetQueries();
    if (q->IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Delete the query: %1").arg(GetQueryName()), mtInformation, mbYesNo) != mrYes)
        return;
    // SaveQueries resolves the whole dataset, so other unsaved edits in the list go to the server
    // along with this deletion.
    q->Delete();
    SaveQueries();
}

bool TUserDefinedQueryClient::IsPivotText(const QString& AText)
{
    // Case and spaces do not matter: "@Viewer = Pivot" becomes "@VIEWER=PIVOT" and matches. Only
    // the space character is removed, so a tab or line break inside the marker prevents the match.
    QString text = AText.toUpper();
    text.remove(u' ');
    return text.contains(QLatin1String("@VIEWER=PIVOT"));
}

bool TUserDefinedQueryClient::IsPivotQuery()
{
    return IsPivotText(GetQueryText());
}

bool TUserDefinedQueryClient::ExecuteQuery(const QString& AText)
{
    namespace E = U::ExecuteQuery;
    if (AText.isEmpty())
        return false;
    // The first call sends no parameters. If the query needs some, the reply carries a dialog
    // page, and the same text is sent again with the page as the user filled it in.
    QVariantList reply = Call(E::Call.FunctionName, E::Args(AText, QString()));
    int status = At(reply, E::Reply::Status).toInt();
    if (status == E::NeedsParameters) {
        QByteArray answer;
        // A cancelled dialog ends the run without a message and leaves the rows of the previous
        // run in place.
        if (!m_dialogRunner(At(reply, E::Reply::ResponseStream).toByteArray(), answer))
            return false;
        // Only one page is answered per run; a second one gives false below.
        reply = Call(E::Call.FunctionName, E::Args(AText, QString::fromUtf8(answer)));
        status = At(reply, E::Reply::Status).toInt();
    }
    switch (status) {
    case E::Rows:
        // Only a successful run touches the table, so after a refused or invalid query ResultTable
        // still holds the earlier rows.
        m_result->Close();
        m_result->LoadFromVariant(At(reply, E::Reply::ResponseStream));
        // Opens the table only when loading has not already made it active.
        if (!m_result->Active())
            m_result->Open();
        return true;
    case E::Restricted:
        MessageDlg(QStringLiteral("There are restricted keywords in the query (insert, delete, update)"), mtWarning,
                   {mbOK});
        return false;
    case E::Invalid:
        MessageDlg(QStringLiteral("The query is invalid and will not execute"), mtWarning, {mbOK});
        return false;
    // Any other status fails without a message, a second request for parameters among them.
    default: return false;
    }
}

QStringList TUserDefinedQueryClient::Lines(const QVariant& AStream)
{
    // Takes both Windows and Unix line ends and drops empty lines: "A\r\nB\n\n" gives "A" and "B".
    static const QRegularExpression lineEnd(QStringLiteral("\r?\n"));
    const QString text = QString::fromUtf8(AStream.toByteArray());
    return text.isEmpty() ? QStringList() : text.split(lineEnd, Qt::SkipEmptyParts);
}

bool TUserDefinedQueryClient::GetPivotConfigurations(const QString& AQueryName, QStringList& ANames)
{
    namespace G = U::GetPivotConfigurations;
    const QVariantList reply = Call(G::Call.FunctionName, G::Args(AQueryName));
    const bool ok = At(reply, G::Reply::Ok).toBool();
    // ANames is replaced only on success, so a caller keeps its old list when the server says no.
    // Saving and deleting follow the same rule.
    if (ok)
        ANames = Lines(At(reply, G::Reply::ResponseStream));
    return ok;
}

bool TUserDefinedQueryClient::LoadPivotConfiguration(const QString& AQueryName, const QString& AName,
                                                     QByteArray& ATarget)
{
    namespace L = U::LoadPivotConfiguration;
    const QVariantList reply = Call(L::Call.FunctionName, L::Args(AQueryName, AName));
    const bool ok = At(reply, L::Reply::Ok).toBool();
    if (ok)
        ATarget = At(reply, L::Reply::ResponseStream).toByteArray();
    return ok;
}

bool TUserDefinedQueryClient::SavePivotConfiguration(const QString& AQueryName, const QString& AName,
                                                     QStringList& ANames, const QByteArray& ASource)
{
    namespace S = U::SavePivotConfiguration;
    const QVariantList reply = Call(S::Call.FunctionName, S::Args(AQueryName, AName, ASource));
    const bool ok = At(reply, S::Reply::Ok).toBool();
    // The reply to a save brings the list of names with it, which spares the caller a separate
    // GetPivotConfigurations.
    if (ok)
        ANames = Lines(At(reply, S::Reply::ResponseStream));
    return ok;
}

bool TUserDefinedQueryClient::DeletePivotConfiguration(const QString& AQueryName, const QString& AName,
                                                       QStringList& ANames)
{
    namespace D = U::DeletePivotConfiguration;
    if (MessageDlg(QStringLiteral("Delete the schema called : ") + AName, mtConfirmation, mbYesNo) == mrNo)
        return false;
    const QVariantList reply = Call(D::Call.FunctionName, D::Args(AQueryName, AName));
    const bool ok = At(reply, D::Reply::Ok).toBool();
    if (ok)
        ANames = Lines(At(reply, D::Reply::ResponseStream));
    return ok;
}
