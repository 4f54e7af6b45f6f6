#pragma once

#include "vcl/Classes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDataSource;
class TkbmMemTable;
class TMWClientConnectionPool;
class TMWClientQuery;

// The users' stored queries on "UserDefineQueryService": the list (saved through the
// resolver), a run with its parameter dialog page, the result rows, and the pivot
// configurations kept per query.
class TUserDefinedQueryClient : public TComponent
{
    Q_OBJECT
public:
    // The application's connection pool unless another is given.
    explicit TUserDefinedQueryClient(TComponent* AOwner = nullptr, TMWClientConnectionPool* APool = nullptr);
    ~TUserDefinedQueryClient() override;

    // The stored queries, opened on first use.
    TMWClientQuery* GetQueries();
    TDataSource* QueriesSource();
    // The current row's; empty before the first or after the last row.
    QString GetQueryName();
    QString GetQueryText();

    void NewQuery();
    // Asks "Delete the query: %s"; on Yes deletes the row and saves at once.
    void DeleteQuery();
    void SaveQueries();

    // False for an empty text, a cancelled parameter dialog, an invalid or refused query (with
    // its message); true with the rows in ResultTable.
    bool ExecuteQuery(const QString& AText);
    bool ExecuteCurrent() { return ExecuteQuery(GetQueryText()); }
    bool IsPivotQuery();
    static bool IsPivotText(const QString& AText);
    TkbmMemTable* ResultTable() const { return m_result.get(); }

    bool GetPivotConfigurations(const QString& AQueryName, QStringList& ANames);
    bool LoadPivotConfiguration(const QString& AQueryName, const QString& AName, QByteArray& ATarget);
    bool SavePivotConfiguration(const QString& AQueryName, const QString& AName, QStringList& ANames,
                                const QByteArray& ASource);
    // Asks "Delete the schema called : <name>" first.
    bool DeletePivotConfiguration(const QString& AQueryName, const QString& AName, QStringList& ANames);

    bool Modified() const { return m_modified; }
    // Runs whenever Modified changes.
    std::function<void(TUserDefinedQueryClient*)> OnStateChange;

    // Shows a dialog page modally; true on OK with the page filled in (the report dialog
    // window unless a test puts its own in place).
    using TDialogRunner = std::function<bool(const QByteArray& APage, QByteArray& AAnswer)>;
    void SetDialogRunner(TDialogRunner ARunner) { m_dialogRunner = std::move(ARunner); }

private:
    QVariantList Call(const char* AFunction, const QVariantList& AArgs) const;
    void SetModified(bool AValue);
    QString CurrentField(const QString& AName);
    static QStringList Lines(const QVariant& AStream);

    TMWClientConnectionPool* m_pool;
    TMWClientQuery* m_queries = nullptr;
    TDataSource* m_source = nullptr;
    std::unique_ptr<TkbmMemTable> m_result;
    bool m_modified = false;
    TDialogRunner m_dialogRunner;
};
