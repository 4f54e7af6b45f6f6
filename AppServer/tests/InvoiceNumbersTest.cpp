#include "ServerFixture.h"
#include "ServerStatements.h"

#include "middleware/mwExceptions.h"
#include "vcl/Exceptions.h"

#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QStringList g_warnings;
QMutex g_warningsMutex;

void keepWarning(QtMsgType AType, const QMessageLogContext&, const QString& AText)
{
    if (AType != QtWarningMsg)
        return;
    QMutexLocker lock(&g_warningsMutex);
    g_warnings << AText;
}

class InvoiceNumbersTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped()) return;
        m_client = NewClient();
        if (Value(QStringLiteral("select count(*) from Setup")) == QLatin1String("0"))
            Exec(QStringLiteral("insert into Setup (PKey) values (1)"));
        Exec(QStringLiteral("update Setup set SALES_INV_INV_TYPE = 'S'"));
    }

    void Exec(const QString& sql) { ExecOnServer(m_client->Client, sql); }
    QString Value(const QString& sql) { return ValueOnServer(m_client->Client, sql, QStringLiteral("<null>")); }
    QString Next(const QString& site)
    {
        return m_client->Client.Request(QStringLiteral("BOOKINGSERVICE"), QString(), QStringLiteral("GET_NEXT_INVOICE_NUMBER"), {site}).toString();
    }
    void AddInvoice(const QString& id, const QString& number, int type, const QString& site)
    {
        RunOnServer(*m_server, QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"Site_ID\") values (?, ?, ?, ?)"),
                    {id, number, type, site});
    }
    // A statement that cannot be prepared (PostgreSQL prepares no DDL), run as it stands.
    void Ddl(const QString& sql)
    {
        const QString name = NewConnectionName();
        const auto close = qScopeGuard([&name] { TServerDatabase::Close(name); });
        QSqlDatabase db = m_server->Database().Open(name);
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql)) << qPrintable(q.lastError().text());
    }
    bool Refused(const QString& sql, const QVariantList& values)
    {
        try {
            RunOnServer(*m_server, sql, values);
        } catch (const std::exception&) {
            return true;
        }
        return false;
    }

    std::unique_ptr<TTestClient> m_client;
};

// The demonstration invoices of HQ carry 1001, 1002 and 2001 (and 2001/1, 2001/2).
TEST_P(InvoiceNumbersTest, ASeriesStartsAboveTheSitesHighestNumberAndPassesOverNumbersItHas)
{
    EXPECT_EQ(Next(QStringLiteral("HQ")), QStringLiteral("2002"));
    // Stored meanwhile, by hand or by an older server: passed over.
    AddInvoice(QStringLiteral("#M1"), QStringLiteral("2003"), 10, QStringLiteral("HQ"));
    AddInvoice(QStringLiteral("#M2"), QStringLiteral("2004"), 11, QStringLiteral("HQ"));
    EXPECT_EQ(Next(QStringLiteral("HQ")), QStringLiteral("2005"));

    struct TCase
    {
        const char* Site;
        QStringList Stored;   // numbers stored before the site's first draw
        const char* First;
    };
    const TCase cases[] = {
        {"NTH", {}, "1"},                                        // HQ's numbers are HQ's
        {"STH", {QStringLiteral("17"), QStringLiteral("9")}, "18"},
        {"WEB", {QStringLiteral("40/2"), QStringLiteral("X99"), QStringLiteral("-5"), QStringLiteral("3")}, "4"},   // numbers alone count
    };
    int n = 0;
    for (const TCase& c : cases) {
        for (const QString& number : c.Stored)
            AddInvoice(QStringLiteral("#S%1").arg(++n), number, 3, QString::fromLatin1(c.Site));
        EXPECT_EQ(Next(QString::fromLatin1(c.Site)), QString::fromLatin1(c.First)) << c.Site;
    }
}

// A final invoice whose save fails gives its number back: the next one takes it, no gap.
TEST_P(InvoiceNumbersTest, ARefusedSaveGivesItsNumberBack)
{
    Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Status\", \"Client No\", \"InvoiceSite\", FINAL_INVOICE_NO) "
                        "values ('B1', 'FINALISED', 'C1', 'HQ', '')"));
    Exec(QStringLiteral("insert into CHRGLINE (Charge_Line_Rec_ID, Booking_No, Line_No, Item_Ref, Net, VAT) values ('L1', 'B1', 1, 'RENT', 100, 20)"));
    const auto finalise = [&] {
        return m_client->Client.Request(QStringLiteral("SVC_BKINVMAN"), QString(), QStringLiteral("CreateFinalBookingInvoice"),
                                        {QStringLiteral("B1"), QString()})
            .toList();
    };
    // The invoice's lines cannot be written: the save is refused after the number was drawn.
    Ddl(QStringLiteral("ALTER TABLE \"Invoice Item\" RENAME TO invoice_item_away"));
    EXPECT_THROW(finalise(), EMWServerError);
    Ddl(QStringLiteral("ALTER TABLE invoice_item_away RENAME TO \"Invoice Item\""));
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Header\" where \"BookingNo\" = 'B1'")), QStringLiteral("0"));

    const QVariantList reply = finalise();
    EXPECT_TRUE(reply.value(0).toBool());
    EXPECT_EQ(reply.value(2).toString(), QStringLiteral("2002"));
    EXPECT_EQ(Next(QStringLiteral("HQ")), QStringLiteral("2003"));
}

TEST_P(InvoiceNumbersTest, AnInvoiceNumberIsStoredOncePerSiteAndType)
{
    const QString insert = QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"Site_ID\") values (?, ?, ?, ?)");
    AddInvoice(QStringLiteral("#A"), QStringLiteral("777"), 3, QStringLiteral("HQ"));
    struct TCase
    {
        const char* Number;
        int Type;
        const char* Site;
        bool Refused;
    };
    const TCase cases[] = {
        {"777", 3, "HQ", true}, {"777", 11, "HQ", false}, {"777", 3, "NTH", false}, {"", 3, "HQ", false}, {"", 3, "HQ", false},
    };
    int n = 0;
    for (const TCase& c : cases)
        EXPECT_EQ(Refused(insert, {QStringLiteral("#B%1").arg(++n), QString::fromLatin1(c.Number), c.Type, QString::fromLatin1(c.Site)}), c.Refused)
            << c.Number << " " << c.Type << " " << c.Site;
}

// An older database that holds a number twice upgrades: the rows are named and kept, and
// the index is made once they are settled.
TEST_P(InvoiceNumbersTest, AnUpgradeNamesStoredDuplicatesAndKeepsThem)
{
    Ddl(QStringLiteral("DROP INDEX invoice_header_number"));
    AddInvoice(QStringLiteral("#D1"), QStringLiteral("777"), 3, QStringLiteral("HQ"));
    AddInvoice(QStringLiteral("#D2"), QStringLiteral("777"), 3, QStringLiteral("HQ"));
    const QString insert = QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"Site_ID\") values (?, ?, ?, ?)");
    const QVariantList third{QStringLiteral("#D3"), QStringLiteral("777"), 3, QStringLiteral("HQ")};

    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    std::unique_ptr<TAppServer> upgraded = NewServer();
    EXPECT_NO_THROW(upgraded->Init());
    qInstallMessageHandler(previous);
    const QStringList named = g_warnings.filter(QStringLiteral("invoice_header_number"));
    ASSERT_EQ(named.size(), 1) << qPrintable(g_warnings.join(u'\n'));
    EXPECT_TRUE(named[0].contains(QStringLiteral("HQ, 3, 777 (2 rows)"))) << qPrintable(named[0]);
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Invoice Header\" where \"InvoiceNo\" = '777'")), QStringLiteral("2"));

    RunOnServer(*m_server, QStringLiteral("delete from \"Invoice Header\" where INVOICE_ID = '#D2'"));
    upgraded = NewServer();
    upgraded->Init();
    EXPECT_TRUE(Refused(insert, third)) << "settled, the index holds";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Backends, InvoiceNumbersTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);
