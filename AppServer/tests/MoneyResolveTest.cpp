/*
 * Checks that money amounts survive the round trip from the database through a client query and
 * back without losing a digit. For each amount a row is inserted directly on the server, loaded by
 * a client query, edited and saved through the transaction resolver, then read from the server
 * again. The first save changes another column and the second changes the amount itself by its
 * smallest step. Both depend on the resolver finding the stored row equal to the one it loaded.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "AppServer/ServerValues.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"

namespace {

// Parses the amount from its decimal text, so the expected value never passes through a double. A
// text that does not parse is recorded as a failure, but the caller carries on.
Currency Money(const char* AText)
{
    Currency value;
    EXPECT_TRUE(Currency::TryParse(QString::fromLatin1(AText), value)) << AText;
    return value;
}

class MoneyResolveTest : public ServerTest
{
protected:
    std::unique_ptr<TMWClientQuery> Load(TTestClient& AClient, const QString& AKey)
    {
        auto q = std::make_unique<TMWClientQuery>();
        q->SetClient(&AClient.Client);
        q->SetSQL(QStringLiteral("select FUEL_PRICE_ID, SITE_ID, PRICE from FUEL_PRICE where FUEL_PRICE_ID = '%1'")
                      .arg(AKey));
        // The resolver is later handed nothing but the query, so the table and its key have to be
        // named here for it to address the row.
        q->SetTableName(QStringLiteral("FUEL_PRICE"));
        q->SetKeyFields(QStringLiteral("FUEL_PRICE_ID"));
        q->Open();
        return q;
    }

    // Reads on the server and not through the client query, so it shows what was really stored and
    // not what the client still holds in memory.
    Currency Stored(const QString& AKey, QString* ASite = nullptr)
    {
        const TResultSet rs = RunOnServer(
            *m_server, QStringLiteral("select PRICE, SITE_ID from FUEL_PRICE where FUEL_PRICE_ID = '%1'").arg(AKey));
        if (ASite)
            *ASite = rs.Rows.value(0).value(1).toString();
        return MoneyOf(rs.Rows.value(0).value(0));
    }
};

// A row holding an amount of many digits is saved again after it was read: the save's check
// that nobody changed the row meets the stored amount exactly, and an amount changed by one
// ten-thousandth is written, not taken for the same.
TEST_P(MoneyResolveTest, ARowWithALongAmountSavesAgainAndItsAmountChangesExactly)
{
    const bool postgres = GetParam() == TSqlBackend::PostgreSQL;
    struct TCase
    {
        const char* Amount;
        bool PostgresOnly; // every amount within the money bound is exact on both backends
    } cases[] = {
        {"0.155", false},
        {"2.675", false},
        {"19.99", false},
        {"-0.0001", false},
        {"123456789012.3456", false},
        {"-98765432109.8765", false},
        {"499999999999.9999", false},
        {"-499999999999.9997", false},
        {"487654321098.7651", false},
    };
    auto client = NewClient();
    int row = 0;
    for (const TCase& c : cases) {
        if (c.PostgresOnly && !postgres)
            continue;
        SCOPED_TRACE(c.Amount);
        const QString key = QStringLiteral("MR%1").arg(++row);
        // The amount goes into the SQL as its own digits, so no bound value can round it on the
        // way in.
        RunOnServer(
            *m_server,
            QStringLiteral(
                "insert into FUEL_PRICE (FUEL_PRICE_ID, FUEL_ID, SITE_ID, PRICE) values ('%1', 'PETROL', 'HQ', %2)")
                .arg(key, QLatin1String(c.Amount)));
        ASSERT_EQ(Stored(key), Money(c.Amount));

        auto q = Load(*client, key);
        EXPECT_EQ(q->FieldByName(QStringLiteral("PRICE"))->AsCurrency(), Money(c.Amount));
        q->Edit();
        // PRICE stays untouched in this save and matters only as part of the row that is compared.
        q->FieldByName(QStringLiteral("SITE_ID"))->SetAsString(QStringLiteral("NTH"));
        q->Post();
        EXPECT_TRUE(TMWClientTransactionResolver(&client->Client).Resolve({q.get()}));
        QString site;
        EXPECT_EQ(Stored(key, &site), Money(c.Amount));
        EXPECT_EQ(site, QStringLiteral("NTH"));

        // Moves one ten-thousandth towards zero, which keeps the largest amounts within their
        // bound: 499999999999.9999 becomes 499999999999.9998, and -0.0001 becomes 0.
        const Currency changed =
            Money(c.Amount) + (Money(c.Amount) < Currency(0) ? Currency::FromRaw(1) : Currency::FromRaw(-1));
        // A fresh load is needed because the first save changed SITE_ID in the stored row.
        auto again = Load(*client, key);
        again->Edit();
        again->FieldByName(QStringLiteral("PRICE"))->SetAsCurrency(changed);
        again->Post();
        EXPECT_TRUE(TMWClientTransactionResolver(&client->Client).Resolve({again.get()}));
        EXPECT_EQ(Stored(key), changed);
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, MoneyResolveTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
