/*
 * Checks that services which write for a site refuse one that does not exist and leave nothing
 * behind. Each call names an unknown site and must come back with the same message. The tables
 * those services write to are then searched for traces, and calls for real sites show that the
 * refusal is not general.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "middleware/mwExceptions.h"

namespace {

class ExistingSiteTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped())
            return;
        m_client = NewClient();
    }
    QString Value(const QString& sql) { return ValueOnServer(m_client->Client, sql, QStringLiteral("<null>")); }
    QString Refusal(const QString& AService, const QString& AFunction, const QVariantList& AArgs)
    {
        // Returns the server's message, or an empty string when the call is accepted. Exceptions
        // of other types are not caught and fail the test.
        try {
            m_client->Client.Request(AService, QString(), AFunction, AArgs);
        } catch (const EMWServerError& e) {
            return e.Message();
        }
        return QString();
    }

    std::unique_ptr<TTestClient> m_client;
};

// A site is any text a caller sends: one that "Site Details" does not hold makes nothing.
TEST_P(ExistingSiteTest, ServicesThatWriteForASiteRefuseOneThatDoesNotExist)
{
    // Gives the consolidation case a real invoice to work on, so the site is what that call is
    // refused for.
    ExecOnServer(m_client->Client,
                 QStringLiteral(
                     "insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", \"Site_ID\", "
                     "consolidate_invoice, \"NetTotal\", \"VATAmount\", \"GrossTotal\") "
                     "values ('#X1', '', 13, 'C1', 'HQ', -1, 10, 2, 12)"));
    struct TCase
    {
        const char* Service;
        const char* Function;
        QVariantList Args;
    };
    const TCase cases[] = {
        {"SVC_BKINVMAN", "BUILDDAYSHEET", {QStringLiteral("ZZ")}},
        {"SVC_BKINVMAN", "BUILDDAYSHEET", {QStringLiteral("hq")}}, // a site's id is matched exactly
        {"BOOKINGSERVICE", "GET_NEXT_INVOICE_NUMBER", {QStringLiteral("ZZ")}},
        {"BOOKINGSERVICE", "GET_NEXT_RA_NUMBER", {QStringLiteral("ZZ")}},
        {"ConsolidateInvoices",
         "",
         {QStringLiteral("C1"), 46000.0, 0.0, 0.0, QStringLiteral("#X1"), QStringLiteral("ZZ")}},
    };
    for (const TCase& c : cases) {
        // The site is the last argument when there are several and the sole one otherwise. A new
        // case has to keep to that order.
        const QString site = c.Args.size() > 1 ? c.Args.last().toString() : c.Args.first().toString();
        EXPECT_EQ(Refusal(QString::fromLatin1(c.Service), QString::fromLatin1(c.Function), c.Args),
                  QStringLiteral("Site %1 does not exist").arg(site))
            << c.Service << " " << c.Function;
    }
    // The message alone is not enough: a service could write first and refuse afterwards.
    EXPECT_EQ(Value(QStringLiteral("select count(*) from \"Banking Header\" where \"Site ID\" in ('ZZ', 'hq')")),
              QStringLiteral("0"));
    EXPECT_EQ(
        Value(QStringLiteral("select count(*) from \"Invoice Header\" where \"Type\" = 14 and \"ClientNo\" = 'C1'")),
        QStringLiteral("0"));
    // A number sequence made for the unknown site would have a name ending in its id, so asking
    // for a number must not have created one.
    EXPECT_EQ(
        RunOnServer(*m_server, QStringLiteral("select count(*) from unique_sequence where sequence_name like '%ZZ'"))
            .Rows.value(0)
            .value(0)
            .toInt(),
        0);

    // A site that exists is served.
    EXPECT_EQ(Refusal(QStringLiteral("SVC_BKINVMAN"), QStringLiteral("BUILDDAYSHEET"), {QStringLiteral("HQ")}),
              QString());
    // NTH, like HQ, is not inserted by this test and must come with the fixture's data.
    EXPECT_EQ(Refusal(QStringLiteral("BOOKINGSERVICE"), QStringLiteral("GET_NEXT_RA_NUMBER"), {QStringLiteral("NTH")}),
              QString());
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, ExistingSiteTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);
