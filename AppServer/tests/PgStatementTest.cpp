/*
 * Tests the layer that sends SQL to PostgreSQL with its values kept apart from the text. A plain
 * test covers the rewriting of placeholders into numbered ones and needs no database. The fixture
 * creates a probe table holding one row, 'kept', which the other tests use to see whether a
 * statement ran. They go through PgStatement::Run for the raw behaviour and through RunNative
 * where the server's own value conversion or the handling of a busy connection matters.
 */
#include "TestDatabases.h"

#include "AppServer/PgStatement.h"
#include "AppServer/ServerDatabase.h"
#include "vcl/Currency.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

namespace {

TEST(PgStatementNumbering, EachPlaceholderOutsideQuotesAndCommentsIsNumbered)
{
    // A question mark or a named placeholder inside a string, a quoted name or a comment stays as
    // it is and uses up no number, so in "select '?', ?" the second mark becomes $1. An unclosed
    // string reaches to the end of the text, and the double colon of a cast is not taken for a
    // name.
    const struct
    {
        const char* Text;
        const char* Numbered;
    } cases[] = {
        {"select ?, ?", "select $1, $2"},
        {"select '?', ?", "select '?', $1"},
        {"select 'it''s ?', ?", "select 'it''s ?', $1"},
        {"select \"a?\" from t where x = ?", "select \"a?\" from t where x = $1"},
        {"select 1 -- why?\n, ?", "select 1 -- why?\n, $1"},
        {"select /* ? */ ?", "select /* ? */ $1"},
        {"select 'open ?", "select 'open ?"},
        {"select ? -- ends here?", "select $1 -- ends here?"},
        {"select 1", "select 1"},
        {"insert into t (a, b) values (:a, :b_2)", "insert into t (a, b) values ($1, $2)"},
        {"select x::text, ':a' from t where y = :y", "select x::text, ':a' from t where y = $1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PgStatement::Numbered(QString::fromLatin1(c.Text)), QString::fromLatin1(c.Numbered)) << c.Text;
}

class PgStatementTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Where this ends SetUp early, m_server stays null, which TearDown has to allow for.
        QV_REQUIRE_DATABASE(m_database);
        m_server = std::make_unique<TServerDatabase>(m_database.Url());
        m_db = m_server->Open(m_connection);
        Exec(
            "create table probe (t text, v varchar(5), i integer, b bigint, d double precision, "
            "n numeric(19,4), bytes bytea)");
        Exec("insert into probe (t) values ('kept')");
    }
    void TearDown() override
    {
        // The member is itself a handle to the connection, so it is replaced by an empty one
        // before the connection is closed by name.
        m_db = QSqlDatabase();
        if (m_server)
            TServerDatabase::Close(m_connection);
    }
    // The assertion leaves this helper alone, so a failed statement is reported but the calling
    // test goes on.
    void Exec(const char* ASql)
    {
        QSqlQuery q(m_db);
        ASSERT_TRUE(q.exec(QString::fromLatin1(ASql))) << q.lastError().text().toStdString();
    }
    QSqlQuery Run(const QString& ASql, const QVariantList& AValues = {})
    {
        return PgStatement::Run(m_db, ASql, AValues, true);
    }

    // Members are destroyed in reverse order, so declaring the database first keeps it alive until
    // m_server and m_db are gone.
    TTestDatabase m_database{TSqlBackend::PostgreSQL};
    std::unique_ptr<TServerDatabase> m_server;
    const QString m_connection = QStringLiteral("pg-statement-test");
    QSqlDatabase m_db;
};

// However the quotes of a text are written, a second statement in it is refused and nothing
// of the text runs; a naive reading of these sees one statement.
TEST_F(PgStatementTest, ATextHoldingASecondStatementIsRefusedWhole)
{
    // In the first text $$'$$ is a complete string holding one quote. A reader that knows plain
    // quotes alone would open a string there and swallow the delete up to the next quote. The
    // second does the same with a quote escaped by a backslash.
    for (const char* text :
         {"select $$'$$; delete from probe; select $$'$$", "select E'\\''; delete from probe; select E'\\''",
          "update probe set t = 'x'; delete from probe"}) {
        const QSqlQuery q = Run(QString::fromLatin1(text));
        EXPECT_FALSE(q.isActive()) << text;
        EXPECT_TRUE(q.lastError().databaseText().contains(QStringLiteral("multiple commands")))
            << text << ": " << q.lastError().databaseText().toStdString();
    }
    // The row still reads 'kept', so neither the deletes nor the update in front of the last one
    // took effect.
    QSqlQuery rows = Run(QStringLiteral("select t from probe"));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toString(), QStringLiteral("kept"));
}

// Values go apart from the text and come back as stored: NULL for a null text, the empty
// text kept, every byte, doubles to their last bit, money to its last place (more digits than
// a double holds).
TEST_F(PgStatementTest, ValuesReachTheTableAndReadBackUnchanged)
{
    // All 256 byte values are used, so a zero byte or one above 127 that was cut off or re-encoded
    // would show.
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    const double sum = 0.1 + 0.2;
    const double moment = 45123.123456789012;
    const qlonglong big = std::numeric_limits<qlonglong>::max();
    // A default QString is null and must arrive as NULL, while the one built from "" is empty but
    // not null. The numeric column starts as NULL and gets its amount in a later update.
    QSqlQuery insert = Run(QStringLiteral("insert into probe (t, v, i, b, d, n, bytes) values (?, ?, ?, ?, ?, ?, ?)"),
                           {QString(), QString(QLatin1String("")), -7, big, sum, QVariant(), bytes});
    ASSERT_TRUE(insert.isActive()) << insert.lastError().text().toStdString();
    EXPECT_FALSE(insert.isSelect());
    EXPECT_EQ(insert.numRowsAffected(), 1);
    ASSERT_TRUE(Run(QStringLiteral("update probe set d = ? where i = ?"), {moment, -7}).isActive());
    // The raw value counts ten-thousandths, so this is 123456789012345.6789, whose 19 digits fill
    // numeric(19,4) completely.
    const Currency money = Currency::FromRaw(1234567890123456789);
    // RunNative is used because it turns the amount into decimal text first, which Run itself does
    // not do.
    m_server->RunNative(m_db, QStringLiteral("update probe set n = ? where i = ?"), {QVariant::fromValue(money), -7});

    QSqlQuery q = Run(QStringLiteral("select t, v, i, b, d, n, bytes from probe where i = ?"), {-7});
    ASSERT_TRUE(q.isActive()) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).isNull());
    // Qt compares a null and an empty string as equal, so the null check is what tells column v
    // from column t.
    EXPECT_FALSE(q.value(1).isNull());
    EXPECT_EQ(q.value(1).toString(), QString());
    EXPECT_EQ(q.value(2).metaType().id(), QMetaType::Int);
    EXPECT_EQ(q.value(2).toInt(), -7);
    EXPECT_EQ(q.value(3).toLongLong(), big);
    EXPECT_EQ(q.value(4).toDouble(), moment);
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("123456789012345.6789"));
    Currency read;
    ASSERT_TRUE(Currency::TryParse(q.value(5).toString(), read));
    EXPECT_EQ(read.Raw(), money.Raw());
    EXPECT_EQ(q.value(6).toByteArray(), bytes);
    EXPECT_FALSE(q.next());

    // The record describes the columns as declared: varchar(5) gives length 5, and numeric(19,4)
    // gives length 19 and precision 4. The numeric is described as a double although its value was
    // read above with more digits than a double holds.
    const QSqlRecord rec = q.record();
    EXPECT_EQ(rec.fieldName(1), QStringLiteral("v"));
    EXPECT_EQ(rec.field(1).metaType().id(), QMetaType::QString);
    EXPECT_EQ(rec.field(1).length(), 5);
    EXPECT_EQ(rec.field(5).metaType().id(), QMetaType::Double);
    EXPECT_EQ(rec.field(5).length(), 19);
    EXPECT_EQ(rec.field(5).precision(), 4);

    // With no condition this updates both rows, the one from SetUp and the one inserted here,
    // hence the 2 below. The literal is the double that 0.1 + 0.2 yields, so a value rounded to
    // 0.3 on the way would match no row.
    ASSERT_TRUE(Run(QStringLiteral("update probe set d = ?"), {sum}).isActive());
    QSqlQuery exact = Run(QStringLiteral("select count(*) from probe where d = ?"), {0.30000000000000004});
    ASSERT_TRUE(exact.next());
    EXPECT_EQ(exact.value(0).toLongLong(), 2);
}

// A value of a kind the statement has no text for is refused, not sent as some text: money
// reaches it as its decimal text, made by the server's own conversion.
TEST_F(PgStatementTest, AValueOfAnotherKindIsRefusedAndNothingRuns)
{
    const QSqlQuery q = Run(QStringLiteral("update probe set n = ?"), {QVariant::fromValue(Currency(5))});
    EXPECT_FALSE(q.isActive());
    EXPECT_TRUE(q.lastError().databaseText().contains(QStringLiteral("cannot be sent")))
        << q.lastError().databaseText().toStdString();
    // The single row was created without a value in n, so a count of 0 means the update did not
    // run.
    QSqlQuery n = Run(QStringLiteral("select count(*) from probe where n is not null"));
    ASSERT_TRUE(n.next());
    EXPECT_EQ(n.value(0).toLongLong(), 0);
}

TEST_F(PgStatementTest, AFailedStatementCarriesTheDatabasesMessageAndState)
{
    // The index makes the row from SetUp clash with the insert that follows.
    Exec("create unique index probe_t on probe (t)");
    const QSqlQuery q = Run(QStringLiteral("insert into probe (t) values (?)"), {QStringLiteral("kept")});
    EXPECT_FALSE(q.isActive());
    EXPECT_TRUE(q.lastError().databaseText().contains(QStringLiteral("duplicate key")))
        << q.lastError().databaseText().toStdString();
    // 23505 is PostgreSQL's code for a unique violation. Unlike the message text, it does not
    // depend on the server's language.
    EXPECT_EQ(q.lastError().nativeErrorCode(), QStringLiteral("23505"));
}

// A reply the driver still reads row by row holds the connection: a statement run then still
// runs (the driver drops the rest of its reply, as its own next statement would).
TEST_F(PgStatementTest, AStatementAfterAnUnfinishedReplyOfTheDriversStillRuns)
{
    QSqlQuery outer(m_db);
    // Forward-only mode lets the driver fetch row by row. After one of 2000 rows the rest is still
    // pending, which is why Ready answers false.
    outer.setForwardOnly(true);
    ASSERT_TRUE(outer.exec(QStringLiteral("select g from generate_series(1, 2000) g")));
    ASSERT_TRUE(outer.next());
    EXPECT_FALSE(PgStatement::Ready(m_db));
    const TResultSet rs = m_server->RunNative(m_db, QStringLiteral("select count(*) from probe"), {});
    ASSERT_EQ(rs.Rows.size(), 1);
    EXPECT_EQ(rs.Rows[0][0].toInt(), 1);
    // Running the count used up the pending reply, so the connection is free again, and outer has
    // no further rows to give.
    EXPECT_TRUE(PgStatement::Ready(m_db));
}

} // namespace
