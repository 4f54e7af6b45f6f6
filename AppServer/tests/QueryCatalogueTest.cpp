/*
 * Stores folders of .sql files into the queries table of a real database and compares the rows
 * that come out, on each backend in turn. SetUp opens one connection and loads the schema; a test
 * then writes files into its temporary folder, calls Store and reads rows back through Entry.
 * Store, Entry, Exec and WriteMark share the connection m_db, so each sees what the others wrote.
 * WriteMark tells whether a Store touched the table at all, which Entry cannot show when the
 * values stay the same.
 */
#include "TestDatabases.h"

#include "AppServer/QueryCatalogue.h"
#include "AppServer/ServerDatabase.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// A database of one backend as a test server starts on, with a queries folder of the test's own.
class QueryCatalogueTest : public testing::TestWithParam<TSqlBackend>
{
protected:
    void SetUp() override
    {
        QV_REQUIRE_DATABASE(m_database);
        m_server = std::make_unique<TServerDatabase>(m_database.Url());
        m_db = m_server->Open(m_connection);
        m_server->LoadSchema(QDir(TAppServerOptions().Resources).filePath(QStringLiteral("schema")), &m_db);
    }

    void TearDown() override
    {
        // Qt wants no QSqlDatabase copy left when a connection is removed, so the member lets go
        // of it before Close.
        m_db = QSqlDatabase();
        // m_server is still null when SetUp ended before creating it, and then there is no
        // connection to close.
        if (m_server)
            TServerDatabase::Close(m_connection);
    }

    // A second call with the same name replaces the file's text. A failed ASSERT leaves this
    // helper but not the calling test, which runs on with the failure recorded.
    void WriteFile(const QString& AName, const QString& AText)
    {
        QFile f(m_queries.filePath(AName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(AText.toUtf8());
    }

    void Store() { QueryCatalogue::Store(*m_server, m_db, m_queries.path()); }

    // The stored entry of a name: its text, dev_completed, resolve table and keys; empty when missing.
    QStringList Entry(const QString& AName)
    {
        const TResultSet rs = m_server->RunNative(
            m_db,
            QStringLiteral("SELECT query_str, dev_completed, resolve_table_name, resolve_table_pkey_fields FROM queries "
                           "WHERE query_name = ?"),
            {AName});
        // Without this check Rows[0] would be read from an empty result.
        if (rs.Rows.isEmpty())
            return {};
        QStringList entry;
        // A NULL column turns into an empty string here, so the expected lists write "" for a
        // column that was never set.
        for (const QVariant& v : rs.Rows[0])
            entry << v.toString();
        return entry;
    }

    void Exec(const QString& ASql)
    {
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.exec(ASql)) << ASql.toStdString();
    }

    // Something that changes whenever a row of the table is written: the row versions on
    // PostgreSQL, the connection's count of changed rows on SQLite.
    QString WriteMark()
    {
        // PostgreSQL gives a row a new xmin on every UPDATE, even one that sets equal values, and
        // SQLite's total_changes() counts such an UPDATE too. A needless rewrite therefore shows.
        // The SQLite count belongs to one connection, so the mark works because Store writes
        // through m_db as well.
        QSqlQuery q(m_db);
        const QString sql = GetParam() == TSqlBackend::PostgreSQL
                                ? QStringLiteral("SELECT string_agg(xmin::text, ',' ORDER BY query_name) FROM queries")
                                : QStringLiteral("SELECT total_changes()");
        EXPECT_TRUE(q.exec(sql) && q.next()) << sql.toStdString();
        return q.value(0).toString();
    }

    TTestDatabase m_database{GetParam()};
    std::unique_ptr<TServerDatabase> m_server;
    const QString m_connection = QStringLiteral("query-catalogue-test");
    QSqlDatabase m_db;
    QTemporaryDir m_queriesDir;
    // Initialised from m_queriesDir, which must stay declared above it.
    QDir m_queries{m_queriesDir.path()};
};

TEST_P(QueryCatalogueTest, EachFileIsStoredWithItsHeadersAndTheTableIsBroughtBackToTheFiles)
{
    // With no headers the name is the file name less its last suffix, Plain.Query, the closing
    // line break is dropped and dev_completed becomes -1.
    WriteFile(QStringLiteral("Plain.Query.sql"), QStringLiteral("select 1\n"));
    // The query_name header wins over the file name "headed". Header lines and the blank line
    // after them stay out of the stored text, while the line break inside the query is kept.
    WriteFile(QStringLiteral("headed.sql"), QStringLiteral("-- query_name: Headed.Name\n-- resolve_table: CLIENT\n"
                                                           "-- resolve_keys: CLIENT_NO\n-- dev_completed: 1\n\n"
                                                           "select *\nfrom CLIENT\n"));
    Store();
    EXPECT_EQ(Entry(QStringLiteral("Plain.Query")), (QStringList{"select 1", "-1", "", ""}));
    EXPECT_EQ(Entry(QStringLiteral("Headed.Name")), (QStringList{"select *\nfrom CLIENT", "1", "CLIENT", "CLIENT_NO"}));

    // Changed in the table, lost from it, changed in its file, and a name no file has.
    Exec(QStringLiteral("UPDATE queries SET query_str = 'select 2' WHERE query_name = 'Plain.Query'"));
    Exec(QStringLiteral("UPDATE queries SET resolve_table_pkey_fields = 'X' WHERE query_name = 'Headed.Name'"));
    Exec(QStringLiteral("INSERT INTO queries (query_name, query_str, dev_completed) VALUES ('Extra', 'select 3', 0)"));
    WriteFile(QStringLiteral("later.sql"), QStringLiteral("select 4\n"));
    Store();
    EXPECT_EQ(Entry(QStringLiteral("Plain.Query")), (QStringList{"select 1", "-1", "", ""}));
    EXPECT_EQ(Entry(QStringLiteral("Headed.Name")), (QStringList{"select *\nfrom CLIENT", "1", "CLIENT", "CLIENT_NO"}));
    EXPECT_EQ(Entry(QStringLiteral("later")), (QStringList{"select 4", "-1", "", ""}));
    // Store leaves a row alone when no file names it.
    EXPECT_EQ(Entry(QStringLiteral("Extra")), (QStringList{"select 3", "0", "", ""}));
    // The file has not changed since the last Store, so the row can return only if Store looks at
    // what the table really holds.
    Exec(QStringLiteral("DELETE FROM queries WHERE query_name = 'later'"));
    Store();
    EXPECT_EQ(Entry(QStringLiteral("later")), (QStringList{"select 4", "-1", "", ""}));
}

TEST_P(QueryCatalogueTest, AnUnchangedCatalogueIsNotWrittenAgain)
{
    WriteFile(QStringLiteral("one.sql"), QStringLiteral("select 1\n"));
    WriteFile(QStringLiteral("two.sql"), QStringLiteral("-- resolve_table: CLIENT\nselect 2\n"));
    Store();
    const QString before = WriteMark();
    Store();
    EXPECT_EQ(WriteMark(), before);
    WriteFile(QStringLiteral("two.sql"), QStringLiteral("-- resolve_table: CLIENT\nselect 22\n"));
    Store();
    // One changed file of two is enough to move the mark.
    EXPECT_NE(WriteMark(), before);
    EXPECT_EQ(Entry(QStringLiteral("two")), (QStringList{"select 22", "-1", "CLIENT", ""}));
}

TEST_P(QueryCatalogueTest, OfTwoFilesNamingOneQueryTheLaterInNameOrderHolds)
{
    WriteFile(QStringLiteral("a.sql"), QStringLiteral("-- query_name: Shared\nselect 'a'\n"));
    WriteFile(QStringLiteral("b.sql"), QStringLiteral("-- query_name: Shared\nselect 'b'\n"));
    // The first round stores Shared into a table without it, the second meets the row already
    // there. Both must end with the text of b.sql.
    for (int round = 0; round < 2; ++round) {
        Store();
        EXPECT_EQ(Entry(QStringLiteral("Shared")).value(0), QStringLiteral("select 'b'")) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, QueryCatalogueTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
