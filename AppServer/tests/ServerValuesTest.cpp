/*
 * Checks that money keeps its four decimal places on the way in and out of the server. One plain
 * test feeds MoneyOf different kinds of QVariant without a database. The others run on each
 * backend with two routes to the same table: a connection opened directly on the server's
 * database, and a client whose statements go through the server. Amounts are written by one route
 * or both, read back, and compared as raw Currency values or as text. The fixture opens both
 * routes and must drop its handle before the connection is closed.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "AppServer/ServerValues.h"
#include "vcl/Currency.h"
#include "vcl/Exceptions.h"

#include <QVariant>

namespace {

// Turns a literal into a Currency. EXPECT_TRUE reports a literal that does not parse but lets the
// test go on.
Currency C(const char* AText)
{
    Currency c;
    EXPECT_TRUE(Currency::TryParse(QString::fromLatin1(AText), c)) << AText;
    return c;
}

TEST(ServerValuesTest, MoneyReadsEachKindOfValueExactly)
{
    // The double 0.1 + 0.2 is 0.30000000000000004 and must round to 0.3 at four places. The whole
    // number 922337203685477 is the largest that a 64-bit count of ten-thousandths can hold. Nulls
    // and text without a number give zero instead of raising an error.
    const struct
    {
        const char* Name;
        QVariant Value;
        const char* Expected;
    } cases[] = {
        {"decimal text", QStringLiteral("123456789012345.6789"), "123456789012345.6789"},
        {"negative text", QStringLiteral("-0.0001"), "-0.0001"},
        {"whole number", QVariant(qlonglong(922337203685477)), "922337203685477"},
        {"int", QVariant(-42), "-42"},
        {"binary double", QVariant(0.1 + 0.2), "0.3"},
        {"currency", QVariant::fromValue(C("-12.3456")), "-12.3456"},
        {"null", QVariant(), "0"},
        {"typed null", QVariant(QMetaType::fromType<double>()), "0"},
        {"no number", QStringLiteral("abc"), "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoneyOf(c.Value).Raw(), C(c.Expected).Raw()) << c.Name;
}

// A money column reads back exactly as stored, through the server's own statements and through
// a client's query: on PostgreSQL a NUMERIC of any 19 digits, not the double nearest to it.
class MoneyColumnReadTest : public ServerTest
{
protected:
    void SetUp() override
    {
        // A skip raised in the base SetUp leaves that function alone, so IsSkipped is asked before
        // anything uses the server.
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        m_client = NewClient();
        m_connection = NewConnectionName();
        m_conn = m_server->Database().Open(m_connection);
    }
    void TearDown() override
    {
        // The handle is let go before its connection is closed, and the server is torn down last.
        // After a skip m_connection is still empty and there is nothing to close.
        m_conn = QSqlDatabase();
        if (!m_connection.isEmpty())
            TServerDatabase::Close(m_connection);
        ServerTest::TearDown();
    }

    std::unique_ptr<TTestClient> m_client;
    QString m_connection;
    QSqlDatabase m_conn;
};

TEST_P(MoneyColumnReadTest, StoredAmountsReadBackExactly)
{
    const bool postgres = GetParam() == TSqlBackend::PostgreSQL;
    const struct
    {
        const char* Stored; // an SQL expression
        const char* Expected;
        // False marks amounts with more digits than a double holds; SQLite passes over these
        // cases.
        bool AnyBackend; // SQLite keeps a fraction as a binary double of 15 digits
    } cases[] = {
        {"0.1 + 0.2", "0.3", true},
        {"1.1 * 3", "3.3", true},
        {"99999999999.9999", "99999999999.9999", true},
        {"922337203685477", "922337203685477", true},
        {"-0.0001", "-0.0001", true},
        {"123456789012345.6789", "123456789012345.6789", false},
        {"-922337203685477.5807", "-922337203685477.5807", false},
        {"900719925474.0993", "900719925474.0993", false},
    };
    int row = 0;
    for (const auto& c : cases) {
        if (!c.AnyBackend && !postgres)
            continue;
        const QString key = QStringLiteral("MR%1").arg(++row);
        // The amount is pasted in as SQL so that the database itself evaluates it: 0.1 + 0.2 is
        // added there, not in C++.
        ExecOnServer(
            m_client->Client,
            QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Net) values ('%1', 'MR', %2)")
                .arg(key, QLatin1String(c.Stored)));
        const TResultSet rs = m_server->Database().RunNative(
            m_conn, QStringLiteral("select Net from CHRGLINE where Charge_Line_Rec_ID = ?"), {key});
        ASSERT_EQ(rs.Rows.size(), 1) << c.Stored;
        // The type is asserted before the value is taken, because value<Currency>() could convert
        // a double and hide a column that came back as one.
        ASSERT_EQ(rs.Rows[0].value(0).metaType(), QMetaType::fromType<Currency>()) << c.Stored;
        EXPECT_EQ(rs.Rows[0].value(0).value<Currency>().Raw(), C(c.Expected).Raw()) << c.Stored << " on the server";
        const QString read = ValueOnServer(
            m_client->Client, QStringLiteral("select Net from CHRGLINE where Charge_Line_Rec_ID = '%1'").arg(key));
        EXPECT_EQ(read, QLatin1String(c.Expected)) << c.Stored << " by a client";
    }
}

// A Currency bound to a statement is stored as it is, up to the money bound every stored value
// keeps (±5 x 10^11), and read back exactly to its four places on either backend; one
// ten-thousandth beyond the bound is refused.
TEST_P(MoneyColumnReadTest, BoundAmountsAreStoredExactly)
{
    // Below 2^39 = 549755813888 neighbouring doubles lie at most 2^-14, about 0.00006, apart, so
    // amounts that differ by 0.0001 stay distinct even where a backend stores doubles. Eight of
    // the nine amounts lie within the bound of 500000000000; the last does not.
    const char* const cases[] = {"0.3",
                                 "-0.0001",
                                 "99999999999.9999",
                                 "499999999999.9999",
                                 "-499999999999.9999",
                                 "499999999999.9997",
                                 "500000000000",
                                 "-500000000000",
                                 "549755813887.9999"};
    int row = 0;
    for (const char* text : cases) {
        const QVariant value = QVariant::fromValue(C(text));
        // Two keys per amount, MB1 and MC1 for the first: one row written by the server's
        // statement, the other by the client's.
        const QString server = QStringLiteral("MB%1").arg(++row), client = QStringLiteral("MC%1").arg(row);
        // The bound itself counts as within. The comparison is between Currency values, so no
        // rounding blurs the edge.
        const bool within = C(text) <= C("500000000000") && C(text) >= C("-500000000000");
        if (within)
            m_server->Database().RunNative(
                m_conn,
                QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Net) values (?, 'MB', ?)"),
                {server, value});
        // The client's insert is tried for every amount, and refused must come out as the opposite
        // of within. The server's own insert runs for amounts within the bound.
        bool refused = false;
        try {
            ExecOnServer(
                m_client->Client,
                QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Net) values (:k, 'MB', :n)"),
                {client, value});
        } catch (const Exception& e) {
            refused = true;
            EXPECT_TRUE(e.Message().contains(QStringLiteral("an amount lies within \u00B1500000000000")))
                << qPrintable(e.Message());
        }
        EXPECT_EQ(refused, !within) << text;
        // For a refused amount the list is empty and nothing is read back.
        for (const QString& key : within ? QStringList{server, client} : QStringList{}) {
            const QString read = ValueOnServer(
                m_client->Client, QStringLiteral("select Net from CHRGLINE where Charge_Line_Rec_ID = '%1'").arg(key));
            EXPECT_EQ(read, QLatin1String(text)) << qPrintable(key);
        }
    }
    // Eight accepted amounts, two rows each, make 16.
    EXPECT_EQ(ValueOnServer(m_client->Client, QStringLiteral("select count(*) from CHRGLINE where Booking_No = 'MB'")),
              QStringLiteral("16"))
        << "the refused amount stored nothing";
}

// On PostgreSQL a NUMERIC that is no money column stays a number, not a text.
TEST_P(MoneyColumnReadTest, OtherDecimalColumnsStayNumbers)
{
    if (GetParam() != TSqlBackend::PostgreSQL)
        GTEST_SKIP() << "SQLite keeps a whole number of a decimal column as an integer";
    ExecOnServer(m_client->Client,
                 QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, VAT_Rating, No_Items) "
                                "values ('MRV', 'MR', 17.5, 2)"));
    // The total is an expression and not a column of the table, so its type cannot come from a
    // column name.
    const TResultSet rs = m_server->Database().RunNative(
        m_conn,
        QStringLiteral(
            "select VAT_Rating, No_Items, sum(No_Items) as total from CHRGLINE where Charge_Line_Rec_ID = 'MRV' "
            "group by VAT_Rating, No_Items"),
        {});
    ASSERT_EQ(rs.Rows.size(), 1);
    for (int c = 0; c < 3; ++c) {
        // The column's declared type and the type of the value in the row are checked separately,
        // since one could be right without the other.
        EXPECT_EQ(rs.Columns[c].Type, ftFloat) << qPrintable(rs.Columns[c].Name);
        EXPECT_EQ(rs.Rows[0].value(c).metaType().id(), QMetaType::Double) << qPrintable(rs.Columns[c].Name);
    }
    EXPECT_EQ(rs.Rows[0].value(0).toDouble(), 17.5);
    EXPECT_EQ(rs.Rows[0].value(2).toDouble(), 2);
}

} // namespace

// Runs the fixture's tests once per backend; the plain MoneyOf test needs no instantiation.
INSTANTIATE_TEST_SUITE_P(Backends, MoneyColumnReadTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);
