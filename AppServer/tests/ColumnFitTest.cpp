/*
 * Checks that a value which does not fit its column is refused before it is stored, with a message
 * that names the table, the field and the value. The ColumnFit tests need no database: they
 * declare a few columns by hand and ask TColumnFit directly, for single values and for whole
 * statements. StoredValuesTest then sends such values to a running server by the resolver, by an
 * insert and by an update, on SQLite and PostgreSQL, and looks at the rows afterwards. Both halves
 * expect the same opening words of the message, so a change of wording touches both.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "AppServer/ColumnFit.h"
#include "middleware/mwExceptions.h"
#include "vcl/Currency.h"
#include "vcl/DateTime.h"
#include "vcl/Exceptions.h"

#include <limits>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();
// NaN compares false with any bound, so a range check of the form value > limit lets it through.
// That is why it has cases of its own beside the infinities.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// One column of each kind. The table is declared with its quotes while Check is later asked for
// plain Booking, so both spellings have to find the same columns. Booking No is left undeclared,
// and the statement cases rely on that.
TColumnFit sampleColumns()
{
    TColumnFit fit;
    fit.Declare(QStringLiteral("\"Booking\""), QStringLiteral("Required Group"), QStringLiteral("VARCHAR(20)"));
    fit.Declare(QStringLiteral("\"Booking\""), QStringLiteral("Gross Total"), QStringLiteral("CURRENCY"));
    fit.Declare(QStringLiteral("\"Booking\""), QStringLiteral("Required CO Date"), QStringLiteral("DATETIME"));
    fit.Declare(QStringLiteral("\"Booking\""), QStringLiteral("Required CO Time"), QStringLiteral("TIME"));
    fit.Declare(QStringLiteral("\"Booking\""), QStringLiteral("Miles"), QStringLiteral("INTEGER"));
    fit.Declare(QStringLiteral("\"Booking\""), QStringLiteral("Comments"), QStringLiteral("TEXT"));
    return fit;
}

// The reason a value is refused, empty when it is stored.
QString refusal(const TColumnFit& AFit, const char* AColumn, const QVariant& AValue)
{
    // Check refuses by throwing and accepts by returning. An exception that is not derived from
    // Exception is not taken for a refusal and fails the test.
    try {
        AFit.Check(QStringLiteral("Booking"), QString::fromLatin1(AColumn), AValue);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

TEST(ColumnFit, EachKindOfColumnTakesOnlyWhatFitsIt)
{
    // Dates are day numbers: 2 is 1 January 1900 and 109940 is 1 January 2201, so 109939.99 is
    // still inside and 109940 is not. Values from 0 up to 1 are times without a day, while 1.5 is
    // a real day before 1900 and is refused. Day 2958465, 31 December 9999, is accepted with its
    // times although it lies beyond 2200. A time column takes a day part as well, but nothing
    // negative.
    const TColumnFit fit = sampleColumns();
    // Text is counted in characters: twenty cars are 40 UTF-16 units and 80 bytes in UTF-8, and
    // still fit VARCHAR(20). A raw Currency counts ten-thousandths, so 5000000000000000 is
    // 500000000000.0000, the bound itself, and one more is the smallest excess. The bound is the
    // same whether the amount comes as double, text or Currency, and a null or an empty text is
    // accepted.
    const struct
    {
        const char* Column;
        QVariant Value;
        bool Fits;
    } cases[] = {
        {"Required Group", QStringLiteral("ABCDEFGHIJKLMNOPQRST"), true},
        {"Required Group", QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"), false},
        // Characters, not bytes or UTF-16 units.
        {"Required Group", QString(20, QChar(0xE9)), true},
        {"Required Group", QString::fromUcs4(std::u32string(20, U'\U0001F697').c_str(), 20), true},
        {"Required Group", QVariant(), true},
        {"Comments", QString(5000, u'x'), true},
        {"Gross Total", QVariant::fromValue(Currency(125)), true},
        {"Gross Total", 5e11, true},
        {"Gross Total", -5e11, true},
        // Beyond it SQLite's double would not give every four-place amount back.
        {"Gross Total", 6e11, false},
        {"Gross Total", 1e12, false},
        // At the bound to the last of four places, as text and as Currency.
        {"Gross Total", QStringLiteral("500000000000.0000"), true},
        {"Gross Total", QStringLiteral("500000000000.0001"), false},
        {"Gross Total", QStringLiteral("-500000000000.0001"), false},
        {"Gross Total", QVariant::fromValue(Currency::FromRaw(5000000000000000)), true},
        {"Gross Total", QVariant::fromValue(Currency::FromRaw(-5000000000000000)), true},
        {"Gross Total", QVariant::fromValue(Currency::FromRaw(5000000000000001)), false},
        {"Gross Total", QVariant::fromValue(Currency::FromRaw(-5000000000000001)), false},
        {"Gross Total", 9e14, false},
        {"Gross Total", -9e14, false},
        {"Gross Total", Inf, false},
        {"Gross Total", -Inf, false},
        {"Gross Total", NaN, false},
        {"Gross Total", QStringLiteral("12.50"), true},
        {"Gross Total", QStringLiteral("twelve"), false},
        {"Gross Total", QString(), true},
        {"Required CO Date", QVariant::fromValue(TDateTime(45000.5)), true},
        {"Required CO Date", 2.0, true},
        {"Required CO Date", 0.0, true},
        // A time of day alone: the program keeps times in date columns (day 0 and its fraction).
        {"Required CO Date", 0.5, true},
        {"Required CO Date", 0.99, true},
        {"Required CO Date", -0.5, false},
        {"Required CO Date", 1.5, false},
        {"Required CO Date", 109939.99, true},
        {"Required CO Date", 109940.0, false},
        {"Required CO Date", 1e15, false},
        {"Required CO Date", 2958465.0, true},
        {"Required CO Date", 2958465.5, true},
        {"Required CO Date", 2958466.0, false},
        {"Required CO Date", NaN, false},
        {"Required CO Date", QStringLiteral("next Tuesday"), false},
        {"Required CO Time", 0.375, true},
        {"Required CO Time", 45000.375, true},
        {"Required CO Time", -0.5, false},
        {"Required CO Time", Inf, false},
        {"Miles", 120, true},
        {"Miles", QStringLiteral("lots"), false},
        {"Miles", NaN, false},
        // A column the schema does not declare is the database's business.
        {"Not A Column", Inf, true},
    };
    // The value is cut to 30 characters for the output, as one case holds a text of 5000.
    for (const auto& c : cases) {
        const QString error = refusal(fit, c.Column, c.Value);
        EXPECT_EQ(error.isEmpty(), c.Fits)
            << c.Column << " " << c.Value.toString().left(30).toStdString() << ": " << error.toStdString();
    }
}

TEST(ColumnFit, TheRefusalNamesTableColumnAndValue)
{
    // The whole sentence is compared here, once for each of four reasons: not finite, out of the
    // date range, too long, and text in a number column. Text values stand in quotes in the
    // message, numbers do not.
    const TColumnFit fit = sampleColumns();
    EXPECT_EQ(
        refusal(fit, "Gross Total", Inf),
        QStringLiteral(
            "The value inf of the field \"Gross Total\" of \"Booking\" cannot be stored: it is not a finite number."));
    // The number is written out in full; the short form 1e+15 would not match.
    EXPECT_EQ(
        refusal(fit, "Required CO Date", 1e15),
        QStringLiteral("The value 1000000000000000 of the field \"Required CO Date\" of \"Booking\" cannot be stored: "
                       "a date lies within the years 1900 to 2200."));
    // The letters A to U are 21, one more than VARCHAR(20) holds, and the message gives both
    // numbers.
    EXPECT_EQ(
        refusal(fit, "Required Group", QStringLiteral("ABCDEFGHIJKLMNOPQRSTU")),
        QStringLiteral(
            "The value \"ABCDEFGHIJKLMNOPQRSTU\" of the field \"Required Group\" of \"Booking\" cannot be stored: "
            "it holds 21 characters; at most 20 fit."));
    EXPECT_EQ(refusal(fit, "Gross Total", QStringLiteral("twelve")),
              QStringLiteral("The value \"twelve\" of the field \"Gross Total\" of \"Booking\" cannot be stored: "
                             "the column holds numbers, not text."));
}

// The values a statement writes straight into columns are found by position; values it only
// compares or computes with are not the column's.
TEST(ColumnFit, AStatementsPlaceholdersAreMatchedToTheirColumns)
{
    // CheckStatement gets the SQL and its values and has to work out which placeholder feeds which
    // column. Booking No is not declared, so an infinity bound to it passes; this shows that the
    // value was matched to the right column.
    const TColumnFit fit = sampleColumns();
    const QString tooLong = QStringLiteral("ABCDEFGHIJKLMNOPQRSTU");
    // The question mark inside quotes is text and takes no value, so the single Inf belongs to
    // Gross Total. In the insert of two rows the three values are B1, B2 and NaN: the 1 written in
    // the first row uses none, and NaN lands in Gross Total of the second. A value that is
    // multiplied, added, selected or compared is not checked.
    const struct
    {
        const char* Sql;
        QVariantList Values;
        bool Refused;
    } cases[] = {
        {"insert into \"Booking\" (\"Booking No\", \"Gross Total\") values (?, ?)", {QStringLiteral("B1"), Inf}, true},
        {"INSERT INTO \"Booking\" (\"Gross Total\", \"Booking No\") VALUES (?, ?)", {5.0, Inf}, false},
        {"insert into \"Booking\" (\"Booking No\", \"Gross Total\") values ('?', ?)", {Inf}, true},
        {"insert into \"Booking\" (\"Booking No\", \"Gross Total\") values (?, ? * 2)",
         {QStringLiteral("B1"), Inf},
         false},
        {"insert into \"Booking\" (\"Booking No\", \"Gross Total\") values (?, 1), (?, ?)",
         {QStringLiteral("B1"), QStringLiteral("B2"), NaN},
         true},
        {"insert or replace into \"Booking\" (\"Required Group\") values (?)", {tooLong}, true},
        {"insert into \"Booking\" (\"Booking No\") select ? from \"Booking\"", {Inf}, false},
        {"update \"Booking\" set \"Gross Total\" = ? where \"Booking No\" = ?", {Inf, QStringLiteral("B1")}, true},
        {"update \"Booking\" set \"Gross Total\" = coalesce(?, 0), \"Required Group\" = ? where 1 = 1",
         {Inf, tooLong},
         true},
        {"update \"Booking\" b set b.\"Required CO Date\" = ?", {1e15}, true},
        {"update \"Booking\" set \"Booking No\" = ? where \"Gross Total\" = ?", {QStringLiteral("B1"), Inf}, false},
        {"update \"Booking\" set \"Gross Total\" = \"Gross Total\" + ?", {Inf}, false},
        {"select * from \"Booking\" where \"Gross Total\" = ?", {Inf}, false},
        {"delete from \"Booking\" where \"Gross Total\" = ?", {Inf}, false},
    };
    // Only whether the statement is refused counts here; the wording has its own test above.
    for (const auto& c : cases) {
        bool refused = false;
        try {
            fit.CheckStatement(QString::fromLatin1(c.Sql), c.Values);
        } catch (const Exception&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.Refused) << c.Sql;
    }
}

// Adds a way to insert through the resolver, the second road by which a client can write besides a
// statement of its own.
class StoredValuesTest : public ServerTest
{
protected:
    // One new row of the table through the resolver, in the array form a client may send: the
    // values keep exactly the types given.
    void ResolveInsert(TTestClient& AClient, const QString& ATable, const QString& AKey, const QStringList& AFields,
                       const QVariantList& AValues)
    {
        QVariantList names;
        for (const QString& f : AFields)
            names.append(f);
        // A change is its kind, the new values and the old values. An inserted row has no old
        // values, so that list is empty. The new values have to stand in the order of the field
        // names.
        const QVariantList change{int(usInserted), QVariant(AValues), QVariant(QVariantList())};
        // The request has one argument, a list that holds the table, the key field, the names and
        // the list of changes. The inner lists are wrapped in QVariant so that each stays a single
        // element; a bare list in braces could be taken as a copy of itself and lose a level.
        AClient.Client.Request(
            QStringLiteral("KBMMW_QUERY"), QStringLiteral("kbmMW_1.0"), QStringLiteral("RESOLVE"),
            {QVariant(QVariantList{0, ATable, AKey, QVariant(names), QVariant(QVariantList{QVariant(change)})})});
    }
};

// Each value that does not fit its column is refused by the resolver and by a client
// statement, naming the table, the field and the value; nothing of it is stored and the
// table reads as before.
TEST_P(StoredValuesTest, AValueThatDoesNotFitItsColumnIsRefusedAndTheTableStillReads)
{
    auto c = NewClient();
    // GOOD here and R0 below are valid rows. The update in the loop aims at them, and the end of
    // the test reads them to see that nothing changed.
    ExecOnServer(c->Client, QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Gross Total\", \"Required CO "
                                           "Date\") values ('GOOD', 10, 45000)"));
    ExecOnServer(c->Client,
                 QStringLiteral("insert into \"DeferredPayment\" (\"Receipt No\", \"Payment\") values ('R0', 25)"));
    // Shown is the value as the message prints it, with text in quotes. The amounts, dates and
    // texts repeat the kinds tried on TColumnFit alone, now against the real tables.
    const struct
    {
        const char* Table;
        const char* Key;
        const char* Field;
        QVariant Value;
        const char* Shown;
    } cases[] = {
        {"Booking", "Booking No", "Gross Total", Inf, "inf"},
        {"Booking", "Booking No", "Gross Total", -Inf, "-inf"},
        {"Booking", "Booking No", "Gross Total", NaN, "nan"},
        {"Booking", "Booking No", "Gross Total", QStringLiteral("lots"), "\"lots\""},
        {"Booking", "Booking No", "Required CO Date", NaN, "nan"},
        {"Booking", "Booking No", "Required CO Date", 1e15, "1000000000000000"},
        {"Booking", "Booking No", "Required CO Date", -700000.0, "-700000"},
        {"Booking", "Booking No", "Required CO Date", QStringLiteral("soon"), "\"soon\""},
        {"Booking", "Booking No", "Required Group", QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"),
         "\"ABCDEFGHIJKLMNOPQRSTU\""},
        {"DeferredPayment", "Receipt No", "Payment", 9e14, "900000000000000"},
        {"DeferredPayment", "Receipt No", "Payment", -9e14, "-900000000000000"},
        {"DeferredPayment", "Receipt No", "Date", 1e15, "1000000000000000"},
    };
    auto rows = [&](const QString& ATable) {
        return RowsOnServer(c->Client, QStringLiteral("select count(*) from \"%1\"").arg(ATable));
    };
    // Counted after the two valid rows went in, so any row more in the loop is one that should
    // have been refused.
    const QString bookings = rows(QStringLiteral("Booking"));
    const QString payments = rows(QStringLiteral("DeferredPayment"));
    int n = 0;
    for (const auto& c2 : cases) {
        const QString table = QString::fromLatin1(c2.Table);
        const QString field = QString::fromLatin1(c2.Field);
        // Only the start of the message is fixed here; the reason after it differs from case to
        // case and is left open.
        const QString expected = QStringLiteral("The value %1 of the field \"%2\" of \"%3\" cannot be stored")
                                     .arg(QString::fromUtf8(c2.Shown), field, table);
        SCOPED_TRACE(QStringLiteral("%1.%2 = %3").arg(table, field, QString::fromUtf8(c2.Shown)).toStdString());
        // A new key for each case, K1, K2 and so on, so that no refusal can stem from a key used
        // by an earlier case.
        const QString key = QStringLiteral("K%1").arg(++n);
        // The line after the call is reached only if nothing was thrown. ADD_FAILURE notes that
        // and goes on, so the insert and the update of the same case are still tried.
        try {
            ResolveInsert(*c, table, QString::fromLatin1(c2.Key), {QString::fromLatin1(c2.Key), field},
                          {key, c2.Value});
            ADD_FAILURE() << "the resolver stored it";
        } catch (const EMWServerError& e) {
            EXPECT_TRUE(e.Message().startsWith(expected)) << e.Message().toStdString();
        }
        try {
            ExecOnServer(c->Client,
                         QStringLiteral("insert into \"%1\" (\"%2\", \"%3\") values (:k, :v)")
                             .arg(table, QString::fromLatin1(c2.Key), field),
                         {key, c2.Value});
            ADD_FAILURE() << "the statement stored it";
        } catch (const EMWServerError& e) {
            EXPECT_TRUE(e.Message().startsWith(expected)) << e.Message().toStdString();
        }
        // The update meets a row that exists, which an insert never does. The list of two keys
        // serves both tables: GOOD is found in Booking and R0 in DeferredPayment.
        try {
            ExecOnServer(c->Client,
                         QStringLiteral("update \"%1\" set \"%2\" = :v where \"%3\" in ('GOOD', 'R0')")
                             .arg(table, field, QString::fromLatin1(c2.Key)),
                         {c2.Value});
            ADD_FAILURE() << "the update stored it";
        } catch (const EMWServerError& e) {
            EXPECT_TRUE(e.Message().startsWith(expected)) << e.Message().toStdString();
        }
        // Catches a row that was stored although the client got an error.
        EXPECT_EQ(rows(table), table == QLatin1String("Booking") ? bookings : payments);
    }
    // All columns the cases tried to change are in the condition, so the count is 1 only if no
    // update got through. Required Group was never set and has to be null still.
    EXPECT_EQ(
        RowsOnServer(
            c->Client,
            QStringLiteral("select count(*) from \"Booking\" where \"Booking No\" = 'GOOD' and \"Gross Total\" = 10 "
                           "and \"Required CO Date\" = 45000 and \"Required Group\" is null")),
        QStringLiteral("1"));
    EXPECT_EQ(RowsOnServer(c->Client, QStringLiteral("select count(*) from \"DeferredPayment\" where \"Receipt No\" = "
                                                     "'R0' and \"Payment\" = 25 and \"Date\" is null")),
              QStringLiteral("1"));
}

// A group of the full 20 characters goes onto a booking and its vehicle and reads back whole.
TEST_P(StoredValuesTest, AGroupOfTwentyCharactersIsStoredWherePlacesAGroup)
{
    auto c = NewClient();
    // The texts fill their columns to the last character, spaces included. The size checks guard
    // the literals: a shorter text put in later would pass without testing the limit.
    const QString group = QStringLiteral("EXECUTIVE ESTATE 4X4");
    ASSERT_EQ(group.size(), 20);
    const QString make = QStringLiteral("Commercial Vehicle Manufacturing Company Of Europe");
    ASSERT_EQ(make.size(), 50);
    // Booking and vehicle are written through the resolver and the tariff through a statement, so
    // the full length is tried on both roads.
    ResolveInsert(*c, QStringLiteral("Booking"), QStringLiteral("Booking No"),
                  {QStringLiteral("Booking No"), QStringLiteral("Required Group")}, {QStringLiteral("G20"), group});
    ResolveInsert(*c, QStringLiteral("Vehicle"), QStringLiteral("Vehicle Stock Code"),
                  {QStringLiteral("Vehicle Stock Code"), QStringLiteral("Registration No"), QStringLiteral("Group"),
                   QStringLiteral("Make")},
                  {QStringLiteral("VG20"), QStringLiteral("G20 REG"), group, make});
    ExecOnServer(c->Client,
                 QStringLiteral("insert into TARIFF (Tariff_No, \"Group\", \"Rate\") values ('T-G20', :g, 'STD')"),
                 {group});
    EXPECT_EQ(RowsOnServer(c->Client,
                           QStringLiteral("select \"Required Group\" from \"Booking\" where \"Booking No\" = 'G20'")),
              group);
    // Both fields come back in one text joined by |, so a group or a make cut short by even one
    // character shows.
    EXPECT_EQ(RowsOnServer(
                  c->Client,
                  QStringLiteral("select \"Group\", \"Make\" from \"Vehicle\" where \"Vehicle Stock Code\" = 'VG20'")),
              group + u'|' + make);
    EXPECT_EQ(RowsOnServer(c->Client, QStringLiteral("select \"Group\" from TARIFF where Tariff_No = 'T-G20'")), group);
}

// Covers StoredValuesTest alone; the ColumnFit tests have no backend and run once.
INSTANTIATE_TEST_SUITE_P(Backends, StoredValuesTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
