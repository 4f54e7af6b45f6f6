#include "ServerFixture.h"
#include "ServerStatements.h"

#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

class SchemaUpgradeTest : public ServerTest
{
protected:
    // A statement the drivers cannot prepare (DDL), on a connection of its own.
    void Native(const QString& ASql)
    {
        {
            QSqlDatabase db = m_server->Database().Open(QStringLiteral("schema-upgrade-test"));
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(ASql)) << ASql.toStdString() << ": " << q.lastError().text().toStdString();
        }
        TServerDatabase::Close(QStringLiteral("schema-upgrade-test"));
    }

    // The database as an earlier version left it is upgraded: every schema file runs again.
    void Upgrade()
    {
        ForgetSchemaFingerprint(*m_server);
        m_server->Init();
    }

    bool Refused(const QString& ASql)
    {
        try {
            RunOnServer(*m_server, ASql);
        } catch (const std::exception&) {
            return true;
        }
        return false;
    }
};

struct TUniqueCase
{
    const char* Index;
    const char* Table;
    const char* Insert; // %1: the row's key, %2: the other values
    const char* Rows;   // the condition that selects the case's rows
    const char* Clash;  // as reported
};

// Each key's two clashing rows are "<prefix>1" and "<prefix>2" of the first values.
const TUniqueCase UniqueCases[] = {
    {"tag_once", "TAG", "insert into TAG (ID, ENTITY_ID, TAG_SETUP_ID) values ('%1', %2)", "ENTITY_ID = 'E1'",
     "E1, TS1 (2 rows)"},
    {"web_user_name", "WEB_USER", "insert into WEB_USER (WEB_USER_ID, USERNAME) values ('%1', %2)", "USERNAME = 'ann'",
     "ann (2 rows)"},
    {"additional_driver_once", "\"Additional Driver\"",
     "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values ('%1', %2)",
     "\"Booking No\" = 'B1' and \"Client No\" = 'C7'", "B1, C7 (2 rows)"},
    {"client_attachment_type_once", "CLIENT_ATTACHMENT",
     "insert into CLIENT_ATTACHMENT (CLIENT_ATTACHMENT_ID, CLIENT_NO, ATTACHMENT_TYPE_ID) values ('%1', %2)",
     "CLIENT_NO = 'C7'", "C7, LIC (2 rows)"},
    {"site_manage_pair", "SITE_MANAGE",
     "insert into SITE_MANAGE (SITE_MANAGE_ID, SITE_ID, MANAGED_SITE_ID) values ('%1', %2)",
     "SITE_ID = 'NTH' and MANAGED_SITE_ID = 'STH'", "NTH, STH (2 rows)"},
    {"vehicle_current_reg_no", "\"Vehicle\"",
     "insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO) values ('%1', %2)",
     "CURRENT_REG_NO = 'PL8 ONE'", "PL8 ONE (2 rows)"},
    {"booking_rental_no_once", "\"Booking\"",
     "insert into \"Booking\" (\"Booking No\", \"InvoiceSite\", \"Rental No\") values ('%1', %2)",
     "\"Rental No\" = 'RA77'", "HQ, RA77 (2 rows)"},
    {"vat_period_start", "VAT_PERIOD",
     "insert into VAT_PERIOD (VAT_PERIOD_ID, vat_period_start_date) values ('%1', %2)", "vat_period_start_date = 46000",
     "46000 (2 rows)"},
};
const char* const ClashingValues[] = {"'E1', 'TS1'",  "'ann'",        "'B1', 'C7'",
                                      "'C7', 'LIC'",  "'NTH', 'STH'", "'PL8 ONE REG', 'PL8 ONE'",
                                      "'HQ', 'RA77'", "46000"};

QString keyOf(int ACase, int ARow)
{
    return QStringLiteral("u%1r%2").arg(ACase).arg(ARow);
}

// A database whose rows already break one of the unique keys is upgraded all the same: the
// duplicates are reported and kept, the key is left out until they are resolved, and the
// server starts; once they are resolved the next upgrade adds the key.
TEST_P(SchemaUpgradeTest, DuplicatesAlreadyStoredAreReportedKeptAndHoldBackOnlyTheirKey)
{
    const int cases = int(std::size(UniqueCases));
    auto insert = [&](int ACase, int ARow) {
        return QString::fromLatin1(UniqueCases[ACase].Insert)
            .arg(keyOf(ACase, ARow), QString::fromLatin1(ClashingValues[ACase]));
    };
    auto count = [&](int ACase) {
        return RunOnServer(*m_server, QStringLiteral("select count(*) from %1 where %2")
                                          .arg(QString::fromLatin1(UniqueCases[ACase].Table),
                                               QString::fromLatin1(UniqueCases[ACase].Rows)))
            .Rows[0][0]
            .toInt();
    };
    for (int i = 0; i < cases; ++i) {
        Native(QStringLiteral("drop index %1").arg(QString::fromLatin1(UniqueCases[i].Index)));
        RunOnServer(*m_server, insert(i, 1));
        RunOnServer(*m_server, insert(i, 2));
    }
    // Rows not yet given a driver or a plate never clash.
    RunOnServer(*m_server, QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client "
                                          "No\") values ('e1', 'B1', '')"));
    RunOnServer(*m_server, QStringLiteral("insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client "
                                          "No\") values ('e2', 'B1', '')"));
    RunOnServer(*m_server, QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", "
                                          "CURRENT_REG_NO) values ('n1', 'N1', '')"));
    RunOnServer(*m_server, QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", "
                                          "CURRENT_REG_NO) values ('n2', 'N2', '')"));

    Upgrade();
    const QStringList reports = m_server->Database().SchemaReports();
    EXPECT_EQ(reports.size(), cases) << reports.join(u'\n').toStdString();
    for (int i = 0; i < cases; ++i) {
        SCOPED_TRACE(UniqueCases[i].Index);
        QString report;
        for (const QString& r : reports)
            if (r.contains(QStringLiteral(" %1 on ").arg(QString::fromLatin1(UniqueCases[i].Index))))
                report = r;
        EXPECT_TRUE(report.endsWith(QString::fromLatin1(UniqueCases[i].Clash))) << report.toStdString();
        EXPECT_EQ(count(i), 2) << "the duplicates are kept";
    }

    // The server starts on the database as it is.
    m_server->Stop();
    m_server = NewServer();
    m_server->Start();
    auto client = NewClient();
    EXPECT_EQ(ValueOnServer(client->Client, QStringLiteral("select count(*) from WEB_USER where USERNAME = 'ann'")),
              QStringLiteral("2"));

    // Resolved: each key is made and holds.
    for (int i = 0; i < cases; ++i) {
        const QString table = QString::fromLatin1(UniqueCases[i].Table);
        const QString key = QString::fromLatin1(UniqueCases[i].Insert).section(u'(', 1, 1).section(u',', 0, 0);
        RunOnServer(*m_server, QStringLiteral("delete from %1 where %2 = '%3'").arg(table, key, keyOf(i, 2)));
    }
    Upgrade();
    EXPECT_TRUE(m_server->Database().SchemaReports().isEmpty())
        << m_server->Database().SchemaReports().join(u'\n').toStdString();
    for (int i = 0; i < cases; ++i) {
        EXPECT_TRUE(Refused(insert(i, 3))) << UniqueCases[i].Index;
        EXPECT_EQ(count(i), 1) << UniqueCases[i].Index;
    }
    EXPECT_FALSE(Refused(QStringLiteral(
        "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\") values ('e3', 'B1', '')")));
    EXPECT_FALSE(
        Refused(QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", CURRENT_REG_NO) "
                               "values ('n3', 'N3', '')")));
}

// Security codes stored by an earlier version are cleared by the upgrade; the card stays.
TEST_P(SchemaUpgradeTest, StoredCardSecurityCodesAreCleared)
{
    RunOnServer(*m_server,
                QStringLiteral("insert into CREDIT_CARD (CREDIT_CARD_ID, BOOKING_NO, CARD_TYPE, CARD_NUMBER, "
                               "security_code) values ('SC1', 'B1', 'VISA', 'enc', 'c2VjcmV0')"));
    Upgrade();
    EXPECT_EQ(RunOnServer(*m_server, QStringLiteral("select coalesce(security_code, '') || '|' || CARD_NUMBER from "
                                                    "CREDIT_CARD where CREDIT_CARD_ID = 'SC1'"))
                  .Rows.value(0)
                  .value(0)
                  .toString(),
              QStringLiteral("|enc"));
}

// A rental agreement number belongs to one booking of its invoice site, typed or drawn; a VAT
// period starts on a date no other period starts on.
TEST_P(SchemaUpgradeTest, RentalNumbersPerInvoiceSiteAndVatPeriodStartsAreHeldOnce)
{
    const struct
    {
        const char* Sql;
        bool Refused;
    } steps[] = {
        {"insert into \"Booking\" (\"Booking No\", \"InvoiceSite\", \"Rental No\") values ('RB1', 'HQ', 'RA500')",
         false},
        {"insert into \"Booking\" (\"Booking No\", \"InvoiceSite\", \"Rental No\") values ('RB2', 'HQ', 'RA500')",
         true},
        {"insert into \"Booking\" (\"Booking No\", \"InvoiceSite\", \"Rental No\") values ('RB3', 'NTH', 'RA500')",
         false},
        {"insert into \"Booking\" (\"Booking No\", \"InvoiceSite\", \"Rental No\") values ('RB4', 'HQ', '')", false},
        {"insert into \"Booking\" (\"Booking No\", \"InvoiceSite\", \"Rental No\") values ('RB5', 'HQ', '')", false},
        {"insert into \"Booking\" (\"Booking No\", \"InvoiceSite\") values ('RB6', 'HQ')", false},
        {"update \"Booking\" set \"Rental No\" = 'RA500' where \"Booking No\" = 'RB4'", true},
        {"update \"Booking\" set \"Rental No\" = 'RA501' where \"Booking No\" = 'RB4'", false},
        {"insert into VAT_PERIOD (VAT_PERIOD_ID, vat_period_start_date) values ('VP1', 46100)", false},
        {"insert into VAT_PERIOD (VAT_PERIOD_ID, vat_period_start_date) values ('VP2', 46100)", true},
        {"insert into VAT_PERIOD (VAT_PERIOD_ID, vat_period_start_date) values ('VP3', 46101)", false},
        {"update VAT_PERIOD set vat_period_start_date = 46100 where VAT_PERIOD_ID = 'VP3'", true},
    };
    for (const auto& step : steps)
        EXPECT_EQ(Refused(QString::fromLatin1(step.Sql)), step.Refused) << step.Sql;
    EXPECT_EQ(RunOnServer(*m_server, QStringLiteral("select count(*) from \"Booking\" where \"Rental No\" = 'RA500'"))
                  .Rows[0][0]
                  .toInt(),
              2);
    EXPECT_EQ(RunOnServer(
                  *m_server,
                  QStringLiteral(
                      "select count(*) from VAT_PERIOD where VAT_PERIOD_ID = 'VP3' and vat_period_start_date = 46101"))
                  .Rows[0][0]
                  .toInt(),
              1);
}

// A database made when a group held 5 characters and a make 15 is widened by the upgrade and
// keeps its rows.
TEST_P(SchemaUpgradeTest, NarrowerTextColumnsOfAnEarlierDatabaseAreWidened)
{
    if (GetParam() != TSqlBackend::PostgreSQL)
        GTEST_SKIP() << "SQLite keeps no widths";
    Native(QStringLiteral("alter table \"Booking\" alter column \"Required Group\" type varchar(5)"));
    Native(QStringLiteral("alter table \"Vehicle\" alter column \"Make\" type varchar(15)"));
    RunOnServer(*m_server,
                QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Required Group\") values ('OLD', 'A')"));
    const QString twenty = QStringLiteral("EXECUTIVE ESTATE 4X4");
    EXPECT_TRUE(
        Refused(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Required Group\") values ('NEW', '%1')")
                    .arg(twenty)));

    Upgrade();
    auto width = [&](const char* ATable, const char* AColumn) {
        return RunOnServer(
                   *m_server,
                   QStringLiteral("select character_maximum_length from information_schema.columns "
                                  "where table_schema = current_schema() and table_name = ? and column_name = ?"),
                   {QString::fromLatin1(ATable), QString::fromLatin1(AColumn)})
            .Rows.value(0)
            .value(0)
            .toInt();
    };
    EXPECT_EQ(width("Booking", "Required Group"), 20);
    EXPECT_EQ(width("Vehicle", "Make"), 50);
    auto client = NewClient();
    ExecOnServer(client->Client,
                 QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Required Group\") values ('NEW', :g)"),
                 {twenty});
    EXPECT_EQ(RowsOnServer(client->Client,
                           QStringLiteral("select \"Booking No\", \"Required Group\" from \"Booking\" order by 1")),
              QStringLiteral("NEW|%1;OLD|A").arg(twenty));
}

// Money columns made as binary floats by an earlier version become the declared NUMERIC at the
// next upgrade, each stored value kept to its four places; other float columns stay.
TEST_P(SchemaUpgradeTest, MoneyColumnsStillFloatBecomeExactWithTheirValues)
{
    if (GetParam() != TSqlBackend::PostgreSQL)
        GTEST_SKIP() << "SQLite stores numbers by value, not by column type";
    Native(QStringLiteral("alter table TARIFF_ITEM_PRICE alter column AMOUNT_PER_UNIT type double precision"));
    Native(QStringLiteral("alter table \"Booking\" alter column \"Fuel_VATRATE\" type real"));
    const struct
    {
        const char* Key;
        const char* Stored;
        qint64 Raw; // in 1/10000
        bool Null = false;
    } prices[] = {{"p1", "45.99", 459900},  {"p2", "0.155", 1550},     {"p3", "12.3456", 123456},
                  {"p4", "-2.675", -26750}, {"p5", "0.1 + 0.2", 3000}, {"p6", "9999999999.9999", 99999999999999},
                  {"p7", "NULL", 0, true}};
    for (const auto& p : prices)
        RunOnServer(*m_server, QStringLiteral("insert into TARIFF_ITEM_PRICE (TARIFF_ITEM_PRICE_PKEY, "
                                              "TARIFF_ITEM_PKEY, START_PERIOD, AMOUNT_PER_UNIT) "
                                              "values ('%1', 'item', 1, %2)")
                                   .arg(QString::fromLatin1(p.Key), QString::fromLatin1(p.Stored)));
    RunOnServer(*m_server,
                QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Fuel_VATRATE\") values ('OLDVAT', 17.5)"));

    Upgrade();
    auto type = [&](const char* ATable, const char* AColumn) {
        const auto r =
            RunOnServer(*m_server,
                        QStringLiteral("select data_type, numeric_scale from information_schema.columns "
                                       "where table_schema = current_schema() and lower(table_name) = lower(?) "
                                       "and lower(column_name) = lower(?)"),
                        {QString::fromLatin1(ATable), QString::fromLatin1(AColumn)});
        return r.Rows.value(0).value(0).toString() + u'/' + r.Rows.value(0).value(1).toString();
    };
    EXPECT_EQ(type("TARIFF_ITEM_PRICE", "AMOUNT_PER_UNIT"), QStringLiteral("numeric/4"));
    EXPECT_EQ(type("Booking", "Fuel_VATRATE"), QStringLiteral("numeric/4"));
    // A date column is a float by design and is left so.
    EXPECT_EQ(type("Booking", "Required CO Date").section(u'/', 0, 0), QStringLiteral("double precision"));
    EXPECT_EQ(
        RunOnServer(*m_server, QStringLiteral("select count(*) from TARIFF_ITEM_PRICE where AMOUNT_PER_UNIT is null"))
            .Rows.value(0)
            .value(0)
            .toInt(),
        1);
    // Read as the client reads them: every row kept, each value exact to four places.
    auto client = NewClient();
    TMWClientQuery q;
    q.SetClient(&client->Client);
    q.SetSQL(
        QStringLiteral("select TARIFF_ITEM_PRICE_PKEY, AMOUNT_PER_UNIT from TARIFF_ITEM_PRICE where TARIFF_ITEM_PKEY = "
                       "'item' order by 1"));
    q.Open();
    ASSERT_EQ(q.RecordCount(), int(std::size(prices)));
    for (const auto& p : prices) {
        ASSERT_TRUE(q.Locate(QStringLiteral("TARIFF_ITEM_PRICE_PKEY"), QString::fromLatin1(p.Key))) << p.Key;
        TField* amount = q.FieldByName(QStringLiteral("AMOUNT_PER_UNIT"));
        if (p.Null)
            EXPECT_TRUE(amount->IsNull()) << p.Stored;
        else
            EXPECT_EQ(amount->AsCurrency().Raw(), p.Raw) << p.Stored;
    }
    EXPECT_EQ(RowsOnServer(client->Client,
                           QStringLiteral("select \"Fuel_VATRATE\" from \"Booking\" where \"Booking No\" = 'OLDVAT'")),
              QStringLiteral("17.5"));
    // A second upgrade finds nothing to change.
    Upgrade();
    EXPECT_EQ(type("TARIFF_ITEM_PRICE", "AMOUNT_PER_UNIT"), QStringLiteral("numeric/4"));
}

// A database the same schema files made completely is not walked again at the next start: a
// column dropped by hand stays dropped. Once the database counts as an earlier one (its
// fingerprint forgotten, as a database from before the fingerprint has none) the files run and
// the column comes back; so does a key a first run could not add, at the run after it.
TEST_P(SchemaUpgradeTest, AnUnchangedSchemaIsWalkedOnlyOnceEachTimeItChanges)
{
    const auto hasColumn = [&] {
        const QList<TResultColumn> columns =
            RunOnServer(*m_server, QStringLiteral("select * from \"Booking\" where 1 = 0")).Columns;
        return std::any_of(columns.begin(), columns.end(),
                           [](const TResultColumn& AColumn) { return AColumn.Name == QLatin1String("Order Ref"); });
    };
    ASSERT_TRUE(hasColumn());
    Native(QStringLiteral("alter table \"Booking\" drop column \"Order Ref\""));
    m_server->Init();
    EXPECT_FALSE(hasColumn()) << "an unchanged schema is not run again";

    Upgrade();
    EXPECT_TRUE(hasColumn()) << "an earlier database is upgraded";

    // A run that could not add a key keeps no fingerprint: the next one tries again.
    Native(QStringLiteral("drop index web_user_name"));
    RunOnServer(*m_server, QStringLiteral("insert into WEB_USER (WEB_USER_ID, USERNAME) values ('w1', 'ann')"));
    RunOnServer(*m_server, QStringLiteral("insert into WEB_USER (WEB_USER_ID, USERNAME) values ('w2', 'ann')"));
    Upgrade();
    EXPECT_EQ(m_server->Database().SchemaReports().size(), 1);
    RunOnServer(*m_server, QStringLiteral("delete from WEB_USER where WEB_USER_ID = 'w2'"));
    m_server->Init();
    EXPECT_TRUE(m_server->Database().SchemaReports().isEmpty());
    EXPECT_TRUE(Refused(QStringLiteral("insert into WEB_USER (WEB_USER_ID, USERNAME) values ('w3', 'ann')")));
}

INSTANTIATE_TEST_SUITE_P(Backends, SchemaUpgradeTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
