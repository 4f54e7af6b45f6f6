/*
 * Runs client statements written in an older SQL dialect against SQLite and PostgreSQL and demands
 * the same rows, column types and errors from both. The parameterised fixtures make a database for
 * each test, open a named connection, load the schema and send statements through
 * TServerDatabase::Run, which translates them on the way. Results are turned into plain text, so
 * one expected string serves both backends. Further tests call the translator and the column-kind
 * lookup directly, without a database. The last group loads changed schemas over existing tables,
 * and over a PostgreSQL database that is being read, to check that rows, widths and triggers
 * survive.
 */
#include "AppServer/ServerDatabase.h"
#include "AppServer/SqlDialect.h"
#include "TestDatabases.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Rows as text, numbers by value, so that the backends' number types compare alike.
QString render(const TResultSet& rs)
{
    // Cells are joined with a bar and rows with a semicolon, so two rows of two cells read
    // "a1|T;b2|F". An empty result gives an empty string.
    QStringList rows;
    for (const QVariantList& row : rs.Rows) {
        QStringList cells;
        for (const QVariant& v : row) {
            const int id = v.metaType().id();
            // Only a variant without a type or one holding nullptr is shown as NULL. A typed
            // variant that is merely null goes on to the branch of its type.
            if (id == QMetaType::Nullptr || !v.isValid())
                cells << QStringLiteral("NULL");
            else if (id == QMetaType::Bool)
                cells << (v.toBool() ? QStringLiteral("T") : QStringLiteral("F"));
            else if (id == qMetaTypeId<TDateTime>())
                cells << QString::number(v.value<TDateTime>().Value(), 'g', 12);
            else if (id == qMetaTypeId<Currency>())
                cells << QString::number(v.value<Currency>().ToDouble(), 'g', 12);
            else if (id == QMetaType::QString)
                cells << v.toString();
            else
                cells << QString::number(v.toDouble(), 'g', 12);
        }
        // Numbers were written with up to 12 significant digits and no trailing zeros, so an
        // integer 3 from one backend and a double 3.0 from the other both read "3".
        rows << cells.join(u'|');
    }
    return rows.join(u';');
}

// Gives a date-time as days since 30 December 1899 with the time as a fraction of a day. For 2
// January 2024 the result is 45293, and 10:00 on that day adds 36000 / 86400, about 0.4167.
double serial(int y, int m, int d, int h = 0, int n = 0, double s = 0)
{
    return double(QDate(1899, 12, 30).daysTo(QDate(y, m, d))) + (h * 3600 + n * 60 + s) / 86400.0;
}

// Gives each test a database of its own with the schema loaded and three demo_items rows, a1, b2
// and c3. Many expected strings depend on the exact values of these rows, so a change to the seed
// has to be followed through the tests below. Tests may change the rows freely, since the next one
// starts from a new database.
class SqlDialectBackends : public testing::TestWithParam<TSqlBackend>
{
protected:
    void SetUp() override
    {
        m_test = std::make_unique<TTestDatabase>(GetParam());
        QV_REQUIRE_DATABASE(*m_test);
        m_server = std::make_unique<TServerDatabase>(m_test->Url());
        m_db = m_server->Open(QStringLiteral("dialect-test"));
        m_server->LoadSchema(QStringLiteral(QUORVEL_APPSERVER_DIR "/schema"), &m_db);
        // The seed goes through the same translation as the statements under test, so date
        // literals and numeric booleans are already exercised here. The values are picked to
        // differ where it counts: in_stock is -1, 0 and 255, which read back as T, F and T; b2 has
        // no notes and c3 has no owner.
        const char* seed[] = {
            "insert into demo_items (item_pkey, \"Item Name\", ItemCode, category, quantity, price, weight, "
            "start_date, end_date, in_stock, notes, owner_pkey) values ('a1', 'Alpha', 'AL', 'tools', 5, 12.5, "
            "1.25, '01/02/2024 10:00', '01/05/2024 10:00', -1, 'x', 'o1')",
            "insert into demo_items (item_pkey, \"Item Name\", ItemCode, category, quantity, price, weight, "
            "start_date, end_date, in_stock, notes, owner_pkey) values ('b2', 'beta', 'BE', 'tools', 3, 7.25, "
            "2.5, '02/01/2024', '02/03/2024 12:00', 0, NULL, 'o1')",
            "insert into demo_items (item_pkey, \"Item Name\", ItemCode, category, quantity, price, weight, "
            "start_date, end_date, in_stock, notes, owner_pkey) values ('c3', 'Gamma Ray', 'GA', 'parts', 10, "
            "100, 0.5, '03/15/2024 08:30', '03/15/2024 23:59:59:9999', 255, 'z', NULL)",
        };
        for (const char* s : seed)
            m_server->Run(m_db, QString::fromUtf8(s), {});
    }

    void TearDown() override
    {
        // Qt wants no QSqlDatabase copy left on a connection when it is removed, so the handle is
        // emptied before the connection is closed by name. The server object and then the test
        // database go last, as each is used by what was released before it.
        m_db = QSqlDatabase();
        // When SetUp ended before the server was made, no connection was opened under this name.
        if (m_server)
            TServerDatabase::Close(QStringLiteral("dialect-test"));
        m_server.reset();
        m_test.reset();
    }

    // Runs a statement on the fixture's connection and renders the result, so a test can compare
    // it with a single string.
    QString Rows(const QString& sql, const TParamValues& params = {})
    {
        return render(m_server->Run(m_db, sql, params));
    }

    std::unique_ptr<TTestDatabase> m_test;
    std::unique_ptr<TServerDatabase> m_server;
    QSqlDatabase m_db;
};

// One statement with its parameters and the rendered rows it must give. With names empty, the
// values are bound in the order in which the parameters appear in the statement.
struct DialectCase
{
    const char* what;
    const char* sql;
    QStringList names;
    QVariantList values;
    QString rows;
};

// Sends each statement to the backend under test and compares the rendered rows. The cases only
// read, so their order is free and a new one can be added anywhere. Those whose rows have no
// natural order carry an order by, because the backends need not return rows in the same sequence.
TEST_P(SqlDialectBackends, ClientStatementsGiveTheSameRows)
{
    // A cast to Date drops the time, so a1's 10:00 start reads as the bare day number. It is
    // formatted just as render() formats a date-time, which gives "45293".
    const QString jan2 = QString::number(serial(2024, 1, 2), 'g', 12);
    // Some results worked out from the seed: LIST gives three codes of two letters and two
    // separators of two characters, which is 10. The weight 1.25 times 3 is 3.75, cut to 3. LIKE
    // finds 'Ga%' but not 'al%' in "Alpha", although SQLite's own LIKE ignores the case of ASCII
    // letters. The blank owner_pkey parameter becomes NULL, which equals nothing, so only "is
    // null" finds c3.
    const DialectCase cases[] = {
        {"quoted identifiers with blanks beside unquoted mixed case",
         "select \"Item Name\", ItemCode from demo_items where item_pkey = 'a1'",
         {},
         {},
         "Alpha|AL"},
        {"upper-case quoted identifiers name unquoted columns",
         "select \"ITEMCODE\", \"QUANTITY\" from demo_items where item_pkey = 'b2'",
         {},
         {},
         "BE|3"},
        {"the data layer's row-limit rewrite",
         "/* 2 */select top  2  item_pkey from demo_items order by item_pkey",
         {},
         {},
         "a1;b2"},
        {"select distinct top",
         "/*1*/select distinct top 1 category from demo_items order by category",
         {},
         {},
         "parts"},
        {"select top in a subquery",
         "select item_pkey from demo_items where item_pkey in (select top 1 item_pkey from demo_items order by "
         "quantity desc)",
         {},
         {},
         "c3"},
        {"SELECT FIRST n", "SELECT FIRST 1 item_pkey FROM demo_items ORDER BY item_pkey DESC", {}, {}, "c3"},
        {"FIRST :param", "SELECT FIRST :n item_pkey FROM demo_items ORDER BY item_pkey", {"n"}, {2}, "a1;b2"},
        {"SUBSTRING(x from a for b)",
         "select SUBSTRING(\"Item Name\" from 2 for 3), substring(ItemCode from 2) from demo_items where "
         "item_pkey = 'a1'",
         {},
         {},
         "lph|L"},
        {"strlen", "select strlen(\"Item Name\") from demo_items where item_pkey = 'c3'", {}, {}, "9"},
        {"LIST joins a group's values with the separator",
         "select count(*), strlen(list(ItemCode, ', ')) from demo_items",
         {},
         {},
         "3|10"},
        {"trunc(RAND () * 1) is always 0",
         "select trunc(RAND () * 1) from demo_items order by item_pkey",
         {},
         {},
         "0;0;0"},
        {"trunc of an expression", "select trunc(weight * 3) from demo_items where item_pkey = 'a1'", {}, {}, "3"},
        {"cast(x as Date) is the whole day",
         "select cast(start_date as Date) from demo_items where item_pkey = 'a1'",
         {},
         {},
         jan2},
        {"date subtraction counts days",
         "select end_date - start_date from demo_items where item_pkey = 'a1'",
         {},
         {},
         "3"},
        {"CURRENT_TIMESTAMP",
         "select item_pkey from demo_items where start_date < CURRENT_TIMESTAMP order by 1",
         {},
         {},
         "a1;b2;c3"},
        {"localtimestamp", "select count(*) from demo_items where end_date > localtimestamp", {}, {}, "0"},
        {"'Now' is the statement's time",
         "select item_pkey from demo_items where start_date < 'Now' and end_date < 'now' order by 1",
         {},
         {},
         "a1;b2;c3"},
        {"'Now' only as the whole literal",
         "select count(*) from demo_items where \"Item Name\" = 'Now here'",
         {},
         {},
         "0"},
        {"date literals 'mm/dd/yyyy' and 'mm/dd/yyyy hh:nn:ss'",
         "select item_pkey from demo_items where start_date >= '02/01/2024' and start_date < '03/15/2024 "
         "08:30:01' order by item_pkey",
         {},
         {},
         "b2;c3"},
        {"date literal 'mm/dd/yyyy 23:59:59:9999'",
         "select item_pkey from demo_items where end_date = '03/15/2024 23:59:59:9999'",
         {},
         {},
         "c3"},
        {"true written -1 matches -1 and 255",
         "select item_pkey from demo_items where in_stock = -1 order by item_pkey",
         {},
         {},
         "a1;c3"},
        {"true written 255",
         "select item_pkey from demo_items where in_stock = 255 order by item_pkey",
         {},
         {},
         "a1;c3"},
        {"false", "select item_pkey from demo_items where in_stock = 0", {}, {}, "b2"},
        {"not true", "select item_pkey from demo_items where in_stock <> -1", {}, {}, "b2"},
        {"TRUE keyword", "select item_pkey from demo_items where in_stock = TRUE order by 1", {}, {}, "a1;c3"},
        {"booleans come back as booleans", "select in_stock from demo_items order by item_pkey", {}, {}, "T;F;T"},
        {"LIKE with % is case-sensitive",
         "select item_pkey from demo_items where \"Item Name\" like 'Ga%' or \"Item Name\" like 'al%'",
         {},
         {},
         "c3"},
        {"LIKE with % on both sides",
         "select item_pkey from demo_items where \"Item Name\" like '%a%' order by 1",
         {},
         {},
         "a1;b2;c3"},
        {"an empty *_pkey parameter binds as NULL",
         "select item_pkey from demo_items where owner_pkey is null or owner_pkey = :owner_pkey order by 1",
         {"owner_pkey"},
         {QStringLiteral("  ")},
         "c3"},
        {"parameters by position",
         "select item_pkey from demo_items where owner_pkey = :owner_pkey and quantity > :q order by 1",
         {},
         {QStringLiteral("o1"), 4},
         "a1"},
        {"a repeated parameter binds its value twice",
         "select item_pkey from demo_items where item_pkey = :k or ItemCode = :k",
         {"k"},
         {QStringLiteral("BE")},
         "b2"},
        {"an empty text for an ordinary parameter stays text",
         "select count(*) from demo_items where ItemCode = :code",
         {"code"},
         {QString()},
         "0"},
        {"where 1 = 2", "select * from demo_items where 1 = 2", {}, {}, ""},
        {"currency and float columns",
         "select price, weight from demo_items where item_pkey = 'b2'",
         {},
         {},
         "7.25|2.5"},
        {"CONTAINING: a part of the text, letter case aside",
         "select item_pkey from demo_items where \"Item Name\" containing 'AMM'",
         {},
         {},
         "c3"},
        {"NOT CONTAINING",
         "select item_pkey from demo_items where \"Item Name\" NOT CONTAINING 'L' order by 1",
         {},
         {},
         "b2;c3"},
        {"CONTAINING a parameter, an expression before it, AND after it",
         "select item_pkey from demo_items where ItemCode || category containing :part and quantity > 1 order by 1",
         {"part"},
         {QStringLiteral("lTo")},
         "a1"},
        {"CONTAINING inside brackets, on a function's value, beside OR",
         "select item_pkey from demo_items where (upper(category) containing 'art' or quantity = 5) order by 1",
         {},
         {},
         "a1;c3"},
        {"a null contains nothing; '%' is no wildcard",
         "select item_pkey from demo_items where notes containing 'x' or notes containing '%' or notes is null "
         "order by 1",
         {},
         {},
         "a1;b2"},
        {"bound date-time and currency values",
         "select item_pkey from demo_items where start_date = :d and price = :p",
         {"d", "p"},
         {QVariant::fromValue(TDateTime(serial(2024, 2, 1))), QVariant::fromValue(Currency(7.25))},
         "b2"},
    };
    // The CONTAINING cases also fix how far its left operand reaches. With "ItemCode || category
    // containing :part" the whole joined text is searched: a1 gives "ALtools", which holds "lTo"
    // when letter case is ignored, whereas ItemCode or category alone would not.
    for (const DialectCase& c : cases) {
        SCOPED_TRACE(c.what);
        // When the names are empty the values go by position: 'o1' fills :owner_pkey and 4 fills
        // :q, which leaves a1 with quantity 5 and drops b2 with 3.
        TParamValues params{c.names, c.values};
        EXPECT_EQ(Rows(QString::fromUtf8(c.sql), params).toStdString(), c.rows.toStdString());
    }
}

// The statement returns no rows, so the types cannot be derived from values and have to come from
// what the schema declares. The indexes follow the order of the table's columns: 5 is price, 7 is
// start_date and 9 is in_stock.
TEST_P(SqlDialectBackends, ResultColumnsTakeTheSchemaKinds)
{
    const TResultSet rs = m_server->Run(m_db, QStringLiteral("select * from demo_items where 1 = 2"), {});
    ASSERT_EQ(rs.Columns.size(), 12);
    EXPECT_TRUE(rs.Rows.isEmpty());
    EXPECT_EQ(rs.Columns[5].Type, ftCurrency);
    EXPECT_EQ(rs.Columns[7].Type, ftDateTime);
    EXPECT_EQ(rs.Columns[9].Type, ftBoolean);
    EXPECT_EQ(rs.Columns[1].Name.toLower(), QStringLiteral("item name"));
}

// Fuel_No_Litres is money on the booking and a number of litres on its vehicle rows.
TEST_P(SqlDialectBackends, AMoneyColumnNamedLikeANumberElsewhereIsMoneyOnlyInItsOwnTable)
{
    // The booking goes in first and its vehicle row refers to it through BookingNo, so the joined
    // statement below also finds a row.
    m_server->Run(
        m_db, QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Fuel_No_Litres\") values ('FL1', 30)"), {});
    m_server->Run(
        m_db,
        QStringLiteral("insert into \"BookVehicle\" (\"BKVeh\", \"BookingNo\", \"SeqNo\", \"Fuel_No_Litres\") "
                       "values ('fl1', 'FL1', 1, 12.5)"),
        {});
    // The same column name must give a different type depending on the tables the statement reads.
    // When both tables are read, the lookup does not use the alias v to decide between them.
    const struct
    {
        const char* Sql;
        TFieldType Type;
    } cases[] = {
        {"select \"Fuel_No_Litres\" from \"BookVehicle\"", ftFloat},
        {"select \"Fuel_No_Litres\" from \"Booking\"", ftCurrency},
        // Read with the booking, the name is ambiguous: money, as before.
        {"select v.\"Fuel_No_Litres\" from \"BookVehicle\" v join \"Booking\" b on b.\"Booking No\" = v.\"BookingNo\"",
         ftCurrency},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        const TResultSet rs = m_server->Run(m_db, QString::fromLatin1(c.Sql), {});
        ASSERT_EQ(rs.Columns.size(), 1);
        EXPECT_EQ(rs.Columns[0].Type, c.Type);
    }
}

// Checks the two parts that decide a result column's kind, without a database. TablesOf lists the
// names that follow FROM and JOIN, in lower case and without quotes, including those in
// subqueries, while a bracket after FROM adds no name itself. It works on the plain text, so the
// word after "from" inside a string literal is listed too.
TEST(ColumnKinds, TheTablesAStatementReadsAndTheirOwnKinds)
{
    const struct
    {
        const char* Sql;
        const char* Tables;
    } reads[] = {
        {"select a from \"BookVehicle\" v", "bookvehicle"},
        {"SELECT x FROM Booking b LEFT JOIN \"Book Vehicle\" v ON 1 = 1 join t on 1 = 1", "booking|book vehicle|t"},
        {"select (select 1 from inner_t) from (select 2) s", "inner_t"},
        {"select 'from quoted' as x", "quoted"},
    };
    for (const auto& r : reads)
        EXPECT_EQ(TColumnKinds::TablesOf(QString::fromLatin1(r.Sql)).join(u'|').toStdString(), std::string(r.Tables))
            << r.Sql;
    // Add records a kind for a column name in general and AddOf records one for a single table.
    // The table's own kind wins: "litres" read from bookvehicle is Other. A table without an entry
    // of its own, or no table at all, falls back to the general kind, Currency. Names match
    // whatever their case or quotes.
    TColumnKinds kinds;
    kinds.Add(QStringLiteral("Litres"), TColumnKind::Currency);
    kinds.AddOf(QStringLiteral("\"Booking\""), QStringLiteral("Litres"), TColumnKind::Currency);
    kinds.AddOf(QStringLiteral("BookVehicle"), QStringLiteral("Litres"), TColumnKind::Other);
    EXPECT_EQ(kinds.Kind(QStringLiteral("litres"), false, {QStringLiteral("bookvehicle")}), TColumnKind::Other);
    EXPECT_EQ(kinds.Kind(QStringLiteral("litres"), false, {QStringLiteral("booking")}), TColumnKind::Currency);
    EXPECT_EQ(kinds.Kind(QStringLiteral("litres"), false, {QStringLiteral("elsewhere")}), TColumnKind::Currency);
    EXPECT_EQ(kinds.Kind(QStringLiteral("litres"), false, {}), TColumnKind::Currency);
}

// START_DATE is a date-time of the billing schedules and a period text of the group rules.
TEST_P(SqlDialectBackends, ATextColumnNamedLikeADateColumnElsewhereStaysText)
{
    // The stored text is no valid date, so treating the column as a date-time because of its name
    // would lose the value. It must come back character for character.
    m_server->Run(
        m_db,
        QStringLiteral("insert into GROUP_AVAILABILITY (GROUP_AVAILABILITY_ID, GROUP_ID, START_DATE, END_DATE, "
                       "RULE_STATUS_ID) values ('g1', 'A', '24/12/??|00:00:00', 'DEFAULT', 'NO')"),
        {});
    const TResultSet text =
        m_server->Run(m_db, QStringLiteral("select START_DATE, END_DATE from GROUP_AVAILABILITY"), {});
    ASSERT_EQ(text.Rows.size(), 1);
    EXPECT_EQ(text.Columns[0].Type, ftString);
    EXPECT_EQ(text.Rows[0][0].toString(), QStringLiteral("24/12/??|00:00:00"));
    EXPECT_EQ(text.Rows[0][1].toString(), QStringLiteral("DEFAULT"));
    // The same column name read from schedule must still be a date-time, so the exception for the
    // text column does not spread to other tables.
    const TResultSet dated = m_server->Run(m_db, QStringLiteral("select START_DATE from schedule where 1 = 2"), {});
    EXPECT_EQ(dated.Columns[0].Type, ftDateTime);
}

// Covers both outcomes of the statement, with the matching columns left out, given as one column
// and given as a pair.
TEST_P(SqlDialectBackends, UpdateOrInsertUpdatesTheMatchingRowOrInserts)
{
    // Without a MATCHING clause the existing row is found by item_pkey. Only quantity is named
    // beside the key, so the other columns must stay as they are: a1 still reads "Alpha" in the
    // check below, which a delete followed by an insert would not give.
    m_server->Run(m_db, QStringLiteral("update or insert into demo_items (item_pkey, quantity) values ('a1', 50)"), {});
    m_server->Run(m_db,
                  QStringLiteral("UPDATE OR INSERT INTO demo_items (item_pkey, quantity, \"Item Name\") "
                                 "VALUES (:k, :q, 'Delta') MATCHING (item_pkey)"),
                  {{"k", "q"}, {QStringLiteral("d4"), 7}});
    EXPECT_EQ(Rows(QStringLiteral("select item_pkey, quantity, \"Item Name\" from demo_items order by 1")),
              QStringLiteral("a1|50|Alpha;b2|3|beta;c3|10|Gamma Ray;d4|7|Delta"));
    // The pair (item_pkey, line_no) finds the row here. The first run inserts it with amount 5,
    // and the second meets the same pair and changes the amount to 6, so a single row remains.
    m_server->Run(m_db,
                  QStringLiteral("update or insert into demo_lines (line_pkey, item_pkey, line_no, amount) "
                                 "values ('l1', 'a1', 1, 5) matching (item_pkey, line_no)"),
                  {});
    m_server->Run(m_db,
                  QStringLiteral("update or insert into demo_lines (line_pkey, item_pkey, line_no, amount) "
                                 "values ('l1', 'a1', 1, 6) matching (item_pkey, line_no)"),
                  {});
    EXPECT_EQ(Rows(QStringLiteral("select line_pkey, amount from demo_lines")), QStringLiteral("l1|6"));
}

// An equals sign after SET stores a value, while elsewhere it compares. A comparison with -1 or
// 255 has to mean "is true", and an assignment has to store a proper boolean, so the translation
// must know which part of the statement it is in.
TEST_P(SqlDialectBackends, ABooleanColumnIsAssignedInSetAndComparedElsewhere)
{
    struct Case
    {
        const char* sql;
        const char* rows;
    };
    // The cases run in order on the same rows, each starting from what the last one left. From T,
    // F, T the first sets b2 to T. The second finds b2 and c3 true, makes both false and gives
    // them quantity 1. The third finds these two again through its subquery and sets them back to
    // T. Moving or removing a case changes the expected rows of those after it.
    const Case cases[] = {
        {"update demo_items set in_stock = -1 where item_pkey = 'b2'", "a1|T;b2|T;c3|T"},
        {"update demo_items set quantity = 1, in_stock = 0 where in_stock = -1 and item_pkey <> 'a1'",
         "a1|T;b2|F;c3|F"},
        {"UPDATE demo_items SET \"in_stock\" = 1 WHERE item_pkey IN (select item_pkey from demo_items where in_stock = "
         "0 and quantity = 1)",
         "a1|T;b2|T;c3|T"},
        {"update demo_items set in_stock = false where item_pkey = 'a1'", "a1|F;b2|T;c3|T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        m_server->Run(m_db, QString::fromUtf8(c.sql), {});
        EXPECT_EQ(Rows(QStringLiteral("select item_pkey, in_stock from demo_items order by 1")),
                  QString::fromUtf8(c.rows));
    }
}

// An unknown column and a parameter without a value both have to end in EDatabaseError. In the
// second statement the caller names its value x while the statement asks for k: once names are
// given, the value is not bound by position instead.
TEST_P(SqlDialectBackends, StatementErrorsCarryTheDatabaseMessage)
{
    EXPECT_THROW(m_server->Run(m_db, QStringLiteral("select no_such_column from demo_items"), {}), EDatabaseError);
    EXPECT_THROW(m_server->Run(m_db, QStringLiteral("select * from demo_items where item_pkey = :k"), {{"x"}, {1}}),
                 EDatabaseError);
}

INSTANTIATE_TEST_SUITE_P(Backends, SqlDialectBackends, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

// A procedure call is not sent as SQL text. The translation takes it apart into a name and a list
// of arguments, each either a parameter name or a constant that already has its type. The closing
// semicolon is accepted and does not become part of the call.
TEST(SqlDialect, ProcedureCallsNameAHandlerAndItsArguments)
{
    const TSqlDialect d(TSqlBackend::SQLite);
    const TTranslatedSql t = d.Translate(
        QStringLiteral(
            "EXECUTE PROCEDURE booking_status_updater(:booking_pkey, 'ON HIRE', -2, 1.5, NULL, '01/02/2024');"),
        TDateTime(0));
    ASSERT_TRUE(t.IsProcedure);
    EXPECT_EQ(t.ProcedureName, QStringLiteral("booking_status_updater"));
    ASSERT_EQ(t.ProcedureArgs.size(), 6);
    EXPECT_TRUE(t.ProcedureArgs[0].IsParam);
    EXPECT_EQ(t.ProcedureArgs[0].ParamName, QStringLiteral("booking_pkey"));
    EXPECT_EQ(t.ProcedureArgs[1].Value.toString(), QStringLiteral("ON HIRE"));
    EXPECT_EQ(t.ProcedureArgs[2].Value.toLongLong(), -2);
    EXPECT_DOUBLE_EQ(t.ProcedureArgs[3].Value.toDouble(), 1.5);
    // NULL becomes a variant holding nullptr, which differs from an empty text or a zero.
    EXPECT_EQ(t.ProcedureArgs[4].Value.metaType().id(), QMetaType::Nullptr);
    // A text in date form becomes a TDateTime, here day 45293, while 'ON HIRE' above stays text.
    EXPECT_DOUBLE_EQ(t.ProcedureArgs[5].Value.value<TDateTime>().Value(), serial(2024, 1, 2));

    // A call without brackets is valid and has no arguments. An argument has to be a parameter or
    // a constant, so an expression such as a + 1 is refused.
    EXPECT_TRUE(d.Translate(QStringLiteral("execute procedure p"), TDateTime(0)).ProcedureArgs.isEmpty());
    EXPECT_THROW(d.Translate(QStringLiteral("execute procedure p(a + 1)"), TDateTime(0)), EDatabaseError);
}

// Fixes which texts count as dates, which matters because any other text must reach the database
// unchanged. Month and day may have one digit, but the year needs four. The day has to exist, so
// 02/30 and month 13 are refused, as is hour 24.
TEST(SqlDialect, DateLiteralsAndWhatIsNotOne)
{
    struct Case
    {
        const char* text;
        bool isDate;
        double serial;
    };
    // The fourth group of a time counts ten-thousandths of a second, so 23:59:59:9999 is 59.9999
    // seconds past 23:59. The first case is one day after the zero date, which gives 1.
    const Case cases[] = {
        {"12/31/1899", true, 1},
        {"01/02/2024 10:00", true, serial(2024, 1, 2, 10)},
        {"1/2/2024 10:00:30", true, serial(2024, 1, 2, 10, 0, 30)},
        {"03/15/2024 23:59:59:9999", true, serial(2024, 3, 15, 23, 59, 59.9999)},
        {"02/30/2024", false, 0},
        {"13/01/2024", false, 0},
        {"01/02/24", false, 0},
        {"2024-01-02", false, 0},
        {"01/02/2024 24:00", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double s = 0;
        EXPECT_EQ(TSqlDialect::ParseDateLiteral(QString::fromUtf8(c.text), s), c.isDate);
        // The number is compared only for texts that are dates. The tolerance of 1e-9 days is
        // about 0.00009 seconds, just under the smallest step a literal can express.
        if (c.isDate)
            EXPECT_NEAR(s, c.serial, 1e-9);
    }
}

// An operand missing on either side is refused during translation, before a database sees the
// statement. A closing bracket, AND or NOT does not count as an operand.
TEST(SqlDialect, ContainingNeedsAValueOnEachSide)
{
    const TSqlDialect d(TSqlBackend::SQLite);
    for (const char* sql :
         {"select 1 from t where containing 'a'", "select 1 from t where x containing",
          "select 1 from t where (x containing) and y = 1", "select 1 from t where not containing 'a'"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(d.Translate(QString::fromUtf8(sql), TDateTime(0)), EDatabaseError);
    }
    // In the select list the value ends where FROM begins.
    const QString listed = d.Translate(QStringLiteral("select x containing 'a' from t"), TDateTime(0)).Sql;
    // SQLite has no CONTAINING, so it becomes a search for one upper-case text in another, with a
    // result above 0 meaning found. The ending checked here shows that the right operand stopped
    // before FROM and did not take it in.
    EXPECT_TRUE(listed.contains(QLatin1String("instr(upper(")) && listed.endsWith(QLatin1String(")) > 0 from t")))
        << listed.toStdString();
    // A word that only begins like the keyword stays a name.
    EXPECT_EQ(d.Translate(QStringLiteral("select containing_x from t"), TDateTime(0)).Sql,
              QStringLiteral("select containing_x from t"));
}

// A colon starts a parameter only outside strings, casts and comments. The names are listed in the
// order of their question marks, here b and then a, and values are bound by that order. The
// comment with its line break shrinks to one blank between the two around it, hence three blanks
// after the first question mark. "B" becomes "b" because PostgreSQL stores unquoted names in lower
// case.
TEST(SqlDialect, ParametersInsideStringsAndCastsAreNotParameters)
{
    const TSqlDialect d(TSqlBackend::PostgreSQL);
    const TTranslatedSql t =
        d.Translate(QStringLiteral("select ':a', x::text, \"B\" from t where y = :b -- :c\n and z = :a"), TDateTime(0));
    EXPECT_EQ(t.ParamNames, (QStringList{"b", "a"}));
    EXPECT_EQ(t.Sql, QStringLiteral("select ':a', x::text, \"b\" from t where y = ?   and z = ?"));
}

} // namespace

// A database made by an earlier version: the schema run again adds what is new and keeps the rows.
class SchemaUpgradeBackends : public testing::TestWithParam<TSqlBackend>
{
protected:
    // Opens an empty database and copies the program's schema files to a temporary directory,
    // where a test can add a file of its own without touching the originals. Nothing is loaded
    // yet: the first call of Schema() does that.
    void SetUp() override
    {
        m_test = std::make_unique<TTestDatabase>(GetParam());
        QV_REQUIRE_DATABASE(*m_test);
        m_server = std::make_unique<TServerDatabase>(m_test->Url());
        m_db = m_server->Open(QStringLiteral("upgrade-test"));
        // The program's own schema beside the test's table, as the database objects need it.
        const QDir schema(QStringLiteral(QUORVEL_APPSERVER_DIR "/schema"));
        for (const QString& name : schema.entryList({QStringLiteral("*.sql")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(schema.filePath(name), m_dir.filePath(name)));
    }
    // Releases in the same order as the fixture above: the handle before its connection, then the
    // server, then the database.
    void TearDown() override
    {
        m_db = QSqlDatabase();
        if (m_server)
            TServerDatabase::Close(QStringLiteral("upgrade-test"));
        m_server.reset();
        m_test.reset();
    }
    // Plays the part of a program version whose schema holds the given text. The same file is
    // overwritten on each call, so a load sees only the latest declaration, beside the program's
    // own files. The whole directory is loaded again each time, which means those files also have
    // to stand being run repeatedly.
    void Schema(const QByteArray& AText)
    {
        QFile file(m_dir.filePath(QStringLiteral("zz-upgrade.sql")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(AText);
        file.close();
        m_server->LoadSchema(m_dir.path(), &m_db);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TTestDatabase> m_test;
    std::unique_ptr<TServerDatabase> m_server;
    QSqlDatabase m_db;
};

// Takes one table through several schema versions. New plain columns are added in place, while a
// new key or a new unique column makes the table anew and sets the old one aside with its rows.
// Each load builds on the state the last one left, so the order of the steps matters.
TEST_P(SchemaUpgradeBackends, ColumnsAddedSinceReachAnExistingTableWithItsRows)
{
    Schema(
        "CREATE TABLE IF NOT EXISTS \"Old Table\" (\n    \"Key No\" VARCHAR(10) NOT NULL PRIMARY KEY,\n"
        "    NAME VARCHAR(20)\n);\n");
    // This row stands for data from before the upgrade and is looked for after each later change.
    m_server->Run(m_db, QStringLiteral("insert into \"Old Table\" (\"Key No\", NAME) values ('k1', 'kept')"), {});
    // The three new columns differ in what they offer an existing row: one has a default, one is
    // NOT NULL without a default, and one may be null.
    Schema(
        "CREATE TABLE IF NOT EXISTS \"Old Table\" (\n    \"Key No\" VARCHAR(10) NOT NULL PRIMARY KEY,\n"
        "    NAME VARCHAR(20),\n    \"Added Flag\" SMALLINT NOT NULL DEFAULT 0,\n    ADDED_TEXT VARCHAR(30) NOT NULL,\n"
        "    ADDED_AT DATETIME\n);\n");
    const TResultSet rs = m_server->Run(
        m_db, QStringLiteral("select \"Key No\", NAME, \"Added Flag\", ADDED_TEXT, ADDED_AT from \"Old Table\""), {});
    ASSERT_EQ(rs.Rows.size(), 1);
    EXPECT_EQ(rs.Rows[0].value(0).toString(), QStringLiteral("k1"));
    EXPECT_EQ(rs.Rows[0].value(1).toString(), QStringLiteral("kept"));
    EXPECT_EQ(rs.Rows[0].value(2).toInt(), 0);
    // ADDED_TEXT is declared NOT NULL without a default, yet there is no value for the old row.
    // The column is added all the same and the old row reads as null.
    EXPECT_TRUE(rs.Rows[0].value(3).isNull());
    // Run once more: nothing is added twice.
    EXPECT_NO_THROW(
        Schema("CREATE TABLE IF NOT EXISTS \"Old Table\" (\n    \"Key No\" VARCHAR(10) NOT NULL PRIMARY KEY,\n"
               "    NAME VARCHAR(20),\n    \"Added Flag\" SMALLINT NOT NULL DEFAULT 0\n);\n"));
    // A new key: the table is made anew and the old rows are kept beside it under another name.
    Schema(
        "CREATE TABLE IF NOT EXISTS \"Old Table\" (\n    NEW_KEY VARCHAR(10) NOT NULL PRIMARY KEY,\n    NAME "
        "VARCHAR(20)\n);\n");
    EXPECT_EQ(
        m_server->Run(m_db, QStringLiteral("select count(*) from \"Old Table\""), {}).Rows.value(0).value(0).toInt(),
        0);
    // The insert shows that the new key column is in use. The row also serves the unique-column
    // step below, which must move it aside.
    m_server->Run(m_db, QStringLiteral("insert into \"Old Table\" (NEW_KEY, NAME) values ('n1', 'new')"), {});
    // The old table is found by the start of its name, since the rest of the name is not fixed
    // here.
    const QStringList tables = m_db.tables();
    QString kept;
    for (const QString& t : tables)
        if (t.startsWith(QStringLiteral("Old Table before upgrade")))
            kept = t;
    ASSERT_FALSE(kept.isEmpty()) << tables.join(u',').toStdString();
    // The table set aside keeps its old columns too, so the row can still be found by its former
    // key.
    EXPECT_EQ(m_server->Run(m_db, QStringLiteral("select NAME from \"%1\" where \"Key No\" = 'k1'").arg(kept), {})
                  .Rows.value(0)
                  .value(0)
                  .toString(),
              QStringLiteral("kept"));
    // So is a new unique column, which neither backend adds to rows that exist.
    Schema(
        "CREATE TABLE IF NOT EXISTS \"Old Table\" (\n    NEW_KEY VARCHAR(10) NOT NULL PRIMARY KEY,\n    NAME "
        "VARCHAR(20),\n"
        "    CODE VARCHAR(4) UNIQUE\n);\n");
    int keptTables = 0;
    for (const QString& t : m_db.tables())
        if (t.startsWith(QStringLiteral("Old Table before upgrade")))
            ++keptTables;
    // One table was set aside when the key changed and a second when the unique column came. The
    // second did not replace the first, so neither set of rows is lost.
    EXPECT_EQ(keptTables, 2);
    // The row n1 went aside with its table, so the new one is empty. Had CODE been added in place,
    // n1 would still be here with a null CODE and the count would be 1.
    EXPECT_EQ(m_server->Run(m_db, QStringLiteral("select count(*) from \"Old Table\" where CODE is null"), {})
                  .Rows.value(0)
                  .value(0)
                  .toInt(),
              0);
}

// One walk that meets a table twice sees what its first meeting changed: a column widened to
// 40 is not taken back to the 30 a later statement declares, and a table made anew after its
// key changed is widened from what it holds now, not from what the old table held.
TEST_P(SchemaUpgradeBackends, AWalkMeetingATableTwiceKeepsWhatItsFirstMeetingChanged)
{
    if (GetParam() != TSqlBackend::PostgreSQL)
        GTEST_SKIP() << "SQLite keeps no widths";
    // The starting point: NAME and NOTE are both 5 wide, and the second table still has its old
    // key.
    Schema(
        "CREATE TABLE IF NOT EXISTS \"Two Widths\" (\n    \"Key No\" VARCHAR(10) NOT NULL PRIMARY KEY,\n"
        "    NAME VARCHAR(5)\n);\n"
        "CREATE TABLE IF NOT EXISTS \"New Key\" (\n    OLD_KEY VARCHAR(10) NOT NULL PRIMARY KEY,\n"
        "    NOTE VARCHAR(5)\n);\n");
    // In this one load NAME goes from 5 to 40, and the following 30 is narrower, so it stays.
    // Compared with the 5 read before the load, 30 would look like a widening and cut the column
    // back. NOTE is made anew at 3 and then widened to 4; compared with the old table's 5, the 4
    // would look narrower and NOTE would stay at 3.
    Schema(
        "CREATE TABLE IF NOT EXISTS \"Two Widths\" (\n    \"Key No\" VARCHAR(10) NOT NULL PRIMARY KEY,\n"
        "    NAME VARCHAR(40)\n);\n"
        "CREATE TABLE IF NOT EXISTS \"Two Widths\" (\n    \"Key No\" VARCHAR(10) NOT NULL PRIMARY KEY,\n"
        "    NAME VARCHAR(30)\n);\n"
        "CREATE TABLE IF NOT EXISTS \"New Key\" (\n    NEW_KEY VARCHAR(10) NOT NULL PRIMARY KEY,\n"
        "    NOTE VARCHAR(3)\n);\n"
        "CREATE TABLE IF NOT EXISTS \"New Key\" (\n    NEW_KEY VARCHAR(10) NOT NULL PRIMARY KEY,\n"
        "    NOTE VARCHAR(4)\n);\n");
    // Reads a column's declared width from PostgreSQL's catalogue, with both values bound by
    // position. The table names were declared in quotes and keep their case, while the columns
    // were not and are stored in lower case, so callers must pass "name" and not "NAME". A column
    // that is not found gives 0.
    auto width = [&](const char* ATable, const char* AColumn) {
        return m_server
            ->Run(m_db,
                  QStringLiteral("select character_maximum_length from information_schema.columns "
                                 "where table_schema = current_schema() and table_name = :t and column_name = :c"),
                  TParamValues{{}, {QString::fromLatin1(ATable), QString::fromLatin1(AColumn)}})
            .Rows.value(0)
            .value(0)
            .toInt();
    };
    EXPECT_EQ(width("Two Widths", "name"), 40);
    // Made anew at 3, then widened by the next statement; the old table held 5.
    EXPECT_EQ(width("New Key", "note"), 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, SchemaUpgradeBackends, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

// A server starting on a PostgreSQL database that another server serves makes its functions,
// triggers and grants again: another connection, reading all the while, never finds one of the
// triggers missing between its drop and its making again.
TEST(SchemaObjects, AServerStartingBesideAnotherNeverLeavesATriggerMissing)
{
    // One connection loads the schema again and again while a second, in its own thread, counts
    // the triggers. Were a drop and the making again committed separately, a count in between
    // would come out lower than at the start.
    TTestDatabase database(TSqlBackend::PostgreSQL);
    QV_REQUIRE_DATABASE(database);
    const QString schema = QDir(TAppServerOptions().Resources).filePath(QStringLiteral("schema"));
    TServerDatabase starting(database.Url());
    const QString connection = QStringLiteral("schema-objects-start");
    QSqlDatabase db = starting.Open(connection);
    starting.LoadSchema(schema, &db);
    // Internal triggers are those PostgreSQL makes itself, for instance for foreign keys. They are
    // left out so that only the schema's own are counted.
    const QString count = QStringLiteral("SELECT count(*) FROM pg_trigger WHERE NOT tgisinternal");
    QSqlQuery before(db);
    ASSERT_TRUE(before.exec(count) && before.next());
    const int triggers = before.value(0).toInt();
    // Without a fair number of triggers the comparison at the end would hold trivially. The
    // asserts all stand before the thread starts, because leaving the test with a thread not yet
    // joined would end the whole program.
    ASSERT_GT(triggers, 5);

    std::atomic_bool done{false};
    // Starts at the full count and can only go down, so a single low reading is kept until the
    // end.
    std::atomic_int fewest{triggers};
    std::atomic_int reads{0};
    // A Qt database connection may be used only in the thread that opened it, so the reader opens
    // its own under another name.
    std::thread reader([&] {
        TServerDatabase serving(database.Url());
        const QString name = QStringLiteral("schema-objects-read");
        {
            // The inner block ends the query and the handle before the connection is closed by
            // name.
            QSqlDatabase rdb = serving.Open(name);
            QSqlQuery q(rdb);
            while (!done) {
                if (q.exec(count) && q.next()) {
                    // Loading and storing are two separate steps, which is enough because this
                    // thread alone writes the value while it runs.
                    fewest = std::min(fewest.load(), q.value(0).toInt());
                    ++reads;
                }
            }
        }
        TServerDatabase::Close(name);
    });
    for (int start = 0; start < 12; ++start)
        starting.LoadSchema(schema, &db);
    // The flag ends the reader's loop, and the join makes sure its last count is in before the
    // results are compared.
    done = true;
    reader.join();
    db = QSqlDatabase();
    TServerDatabase::Close(connection);
    // There were twelve loads, so more than twelve successful reads are wanted before the lowest
    // count is taken to mean anything. Failed reads are not counted.
    EXPECT_GT(reads.load(), 12);
    EXPECT_EQ(fewest.load(), triggers);
}

namespace {

// Some names in the statements differ from those in the tables, and the translation swaps them on
// both backends. The swap depends on the table in front of the name: AUDIT.secconitemsid becomes
// ITEMNAME, while b.secconitemsid and the quoted text do not change.
TEST(SqlDialect, TheAuditItemColumnIsReachedByTheNameTheStatementsGiveIt)
{
    for (const TSqlBackend backend : {TSqlBackend::SQLite, TSqlBackend::PostgreSQL}) {
        const TSqlDialect d(backend);
        const QString sql =
            d.Translate(QStringLiteral("select a.x from AUDIT where AUDIT.secconitemsid = 'frmBooking.btnConfirm' "
                                       "and b.secconitemsid = 'secconitemsid'"),
                        TDateTime(0))
                .Sql;
        EXPECT_TRUE(sql.contains(QLatin1String("ITEMNAME"), Qt::CaseInsensitive)) << sql.toStdString();
        // Another table's column and a text of the same name stay as written.
        EXPECT_TRUE(sql.contains(QLatin1String("b.secconitemsid"), Qt::CaseInsensitive)) << sql.toStdString();
        EXPECT_TRUE(sql.contains(QLatin1String("'secconitemsid'"))) << sql.toStdString();
        // In a select list the column keeps the statement's name.
        const QString select = d.Translate(QStringLiteral("select VEH_CATEGORY.\"Description\", g.x from \"Group\" g "
                                                          "join VEH_CATEGORY on g.\"Category ID\" = "
                                                          "VEH_CATEGORY.\"Category ID\""),
                                           TDateTime(0))
                                   .Sql;
        // The client looks fields up by the name it asked for, so the real column CATEGORY is
        // given "Description" as its alias.
        EXPECT_TRUE(select.contains(QLatin1String("CATEGORY AS \"Description\""), Qt::CaseInsensitive))
            << select.toStdString();
        EXPECT_TRUE(select.contains(QLatin1String("VEH_CATEGORY_PKEY"), Qt::CaseInsensitive)) << select.toStdString();
        // In a join condition the column is replaced without an alias, since SQL allows AS for a
        // column only in the select list.
        EXPECT_FALSE(select.contains(QLatin1String("VEH_CATEGORY_PKEY AS"), Qt::CaseInsensitive))
            << select.toStdString();
    }
}

// PostgreSQL stores a name declared without quotes in lower case, so a statement that quotes it in
// mixed case would not find it. The translation uses the recorded spellings to write such names in
// lower case: "Booking_No", declared only without quotes, becomes "booking_no".
TEST(SqlDialect, AQuotedNameMeetsTheColumnTheSchemaDeclaredUnquoted)
{
    TColumnKinds kinds;
    // The last argument tells whether the schema declared the name in quotes. Item_Ref is recorded
    // both ways, in different tables, so the name alone does not settle its spelling and the table
    // has to be known.
    kinds.AddSpelling(QStringLiteral("CHRGLINE"), QStringLiteral("Booking_No"), false);
    kinds.AddSpelling(QStringLiteral("CHRGLINE"), QStringLiteral("Item_Ref"), false);
    kinds.AddSpelling(QStringLiteral("\"Invoice Item\""), QStringLiteral("Item_Ref"), true);
    kinds.AddSpelling(QStringLiteral("\"Booking\""), QStringLiteral("Booking No"), true);
    const TSqlDialect pg(TSqlBackend::PostgreSQL, &kinds);
    const QString sql = pg.Translate(QStringLiteral("select CHRGLINE.\"Item_Ref\", i.\"Item_Ref\", \"Booking_No\" from "
                                                    "\"Booking\" join CHRGLINE on \"Booking\".\"Booking No\" = "
                                                    "CHRGLINE.\"Booking_No\""),
                                     TDateTime(0))
                            .Sql;
    EXPECT_TRUE(sql.contains(QLatin1String("CHRGLINE.\"item_ref\""), Qt::CaseInsensitive)) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QLatin1String("CHRGLINE.\"booking_no\""), Qt::CaseInsensitive)) << sql.toStdString();
    // A name some table declares quoted keeps its case where its table is not known.
    EXPECT_TRUE(sql.contains(QLatin1String("i.\"Item_Ref\""))) << sql.toStdString();
    // This name was declared in quotes with its blank and capitals, so it is stored that way and
    // must not be changed.
    EXPECT_TRUE(sql.contains(QLatin1String("\"Booking No\""))) << sql.toStdString();
    EXPECT_TRUE(sql.contains(QLatin1String("\"booking_no\" from"))) << sql.toStdString();
    // SQLite matches names without regard to case: nothing changes there.
    const TSqlDialect lite(TSqlBackend::SQLite, &kinds);
    EXPECT_TRUE(lite.Translate(QStringLiteral("select CHRGLINE.\"Item_Ref\" from CHRGLINE"), TDateTime(0))
                    .Sql.contains(QLatin1String("\"Item_Ref\"")));
}

} // namespace
