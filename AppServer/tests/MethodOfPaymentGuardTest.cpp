/*
 * Runs a fixed list of SQL statements against the server's MethodOfPayment table and checks which
 * of them the database refuses. SetUp stores one payment and one deferred payment that name a
 * method, and the steps then try to rename, delete and add methods. All steps share one database
 * and run in order, so later ones rest on what earlier ones changed. Two counts at the end confirm
 * which rows are left.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

namespace {

class MethodOfPaymentGuardTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip raised in the base SetUp ends that function alone, so without this check the
        // inserts would still run for a skipped backend.
        if (IsSkipped())
            return;
        m_client = NewClient();
        // The name is stored in lower case while the steps spell it in upper case, so a guard that
        // compared case would miss this payment.
        Exec(
            QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Method of Payment\", \"Payment\") "
                           "values ('G1', 'Payment', 'amex', 5)"));
        Exec(QStringLiteral(
            "insert into \"DeferredPayment\" (\"Receipt No\", \"Method of Payment\") values ('GD1', 'Voucher')"));
    }

    void Exec(const QString& ASql) { ExecOnServer(m_client->Client, ASql); }

    QString Refusal(const QString& ASql) { return RefusalOnServer(m_client->Client, ASql); }

    std::unique_ptr<TTestClient> m_client;
};

// A used method (in any case, on a payment or a deferred payment) keeps its name and its row;
// an unused one changes; a name differing from another only in case is refused.
TEST_P(MethodOfPaymentGuardTest, UsedMethodsStayAndNamesAreOneInAnyCase)
{
    // Order matters: the second refused insert clashes with the name that the rename step has just
    // given, and the last delete removes the row inserted right before it.
    const struct
    {
        const char* Sql;
        const char* Refusal; // part of the message, empty when it runs
    } steps[] = {
        {"update MethodOfPayment set \"Method of Payment\" = 'AMEX CARD' where \"Method of Payment\" = 'AMEX'",
         "previously used"},
        {"delete from MethodOfPayment where \"Method of Payment\" = 'AMEX'", "previously used"},
        {"delete from MethodOfPayment where \"Method of Payment\" = 'VOUCHER'", "previously used"},
        {"update MethodOfPayment set MOD_IP = MOD_IP where \"Method of Payment\" = 'AMEX'", ""},
        {"update MethodOfPayment set \"Method of Payment\" = 'MAESTRO 2' where \"Method of Payment\" = 'MAESTRO'", ""},
        {"insert into MethodOfPayment (MOD_IP, \"Method of Payment\") values ('{g-1}', 'visa')", "unique"},
        {"insert into MethodOfPayment (MOD_IP, \"Method of Payment\") values ('{g-2}', 'Maestro 2')", "unique"},
        {"insert into MethodOfPayment (MOD_IP, \"Method of Payment\") values ('{g-3}', 'DINERS')", ""},
        {"delete from MethodOfPayment where \"Method of Payment\" = 'DINERS'", ""},
    };
    for (const auto& step : steps) {
        const QString refusal = Refusal(QString::fromLatin1(step.Sql));
        // An empty text starts with its terminating zero, which selects the branch for a step that
        // must run without a message.
        if (*step.Refusal)
            EXPECT_TRUE(refusal.contains(QString::fromLatin1(step.Refusal), Qt::CaseInsensitive))
                << step.Sql << ": " << refusal.toStdString();
        else
            EXPECT_EQ(refusal, QString()) << step.Sql;
    }
    EXPECT_EQ(ValueOnServer(m_client->Client, QStringLiteral("select count(*) from MethodOfPayment where \"Method of "
                                                             "Payment\" in ('AMEX', 'VOUCHER', 'MAESTRO 2')")),
              QStringLiteral("3"));
    // upper() folds the names, so a lower-case twin let in by mistake would raise this count to 2.
    EXPECT_EQ(ValueOnServer(
                  m_client->Client,
                  QStringLiteral(
                      "select count(*) from MethodOfPayment where upper(\"Method of Payment\") in ('VISA', 'DINERS')")),
              QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(Backends, MethodOfPaymentGuardTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
