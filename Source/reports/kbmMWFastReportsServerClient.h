#pragma once

#include "vcl/Classes.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TMWClientConnectionPool;
class TMWPooledSimpleClient;

// A report whose pages the report server prepares ("kbmMWFastReportsService"): the client
// names it and passes variables; a layout with a dialog page has the page shown here first,
// and its answer goes back in a second request.
class TfrxkbmMWReportClient : public TComponent
{
    Q_OBJECT
public:
    explicit TfrxkbmMWReportClient(TComponent* AOwner = nullptr);
    ~TfrxkbmMWReportClient() override;

    TMWClientConnectionPool* ConnectionPool() const { return m_pool; }
    void SetConnectionPool(TMWClientConnectionPool* APool);
    QString ReportName;

    // The report's variables, sent with every request.
    void AddVariable(const QString& AName, const QString& AValue);
    void ClearVariables();

    QString DialogSession;
    QString SessionInfo;
    QStringList ErrorLines;
    int LastErrorCode = 0;
    // The report's error list: what went wrong in the last run, one message a line.
    QStringList Errors;
    // The prepared pages of the last run (PDF); empty when it failed.
    const QByteArray& PreparedPages() const { return m_preparedPages; }
    bool PreviewEditable = false;

    // 0 failed, 1 pages prepared, 2 cancelled or timed out.
    int RunOnServer();
    // One RUN_REPORT request; the status.
    int RequestReport(const QString& AReportName);
    void CancelDialogSession(const QString& ADialogSession);
    // Empty unless the server answers 200.
    QString GetServerVariable(const QString& AName);

    // Shows a dialog page modally; true on OK with the page filled in.
    using TDialogRunner = std::function<bool(const QByteArray& APage, QByteArray& AAnswer)>;
    // The program's dialog (the report dialog controls); a test may put its own in place.
    void SetDialogRunner(TDialogRunner ARunner) { m_dialogRunner = std::move(ARunner); }

private:
    void Message(const QString& AText);
    std::unique_ptr<TMWPooledSimpleClient> Client() const;

    TMWClientConnectionPool* m_pool = nullptr;
    QStringList m_variableNames;
    QStringList m_variableValues;
    QByteArray m_requestStream;
    QByteArray m_responseStream;
    QByteArray m_preparedPages;
    TDialogRunner m_dialogRunner;
};
