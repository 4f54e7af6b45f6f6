/*
 * Gives invoice tests a logged-on client and helpers that work through it, so they need a SetUp
 * that was not skipped.
 */
#include "InvoiceServerFixture.h"
#include "ServerStatements.h"

#include "middleware/mwExceptions.h"

void InvoiceServerTest::SetUp()
{
    ServerTest::SetUp();
    if (IsSkipped())
        return;
    m_client = NewClient();
    // The update below needs a row to act on.
    if (Value(QStringLiteral("select count(*) from Setup")) == QLatin1String("0"))
        Exec(QStringLiteral("insert into Setup (PKey) values (1)"));
    Exec(QStringLiteral("update Setup set \"PBInvType\" = 'S', SALES_INV_INV_TYPE = 'S'"));
}

void InvoiceServerTest::Exec(const QString& sql)
{
    ExecOnServer(m_client->Client, sql);
}

QString InvoiceServerTest::Value(const QString& sql)
{
    return ValueOnServer(m_client->Client, sql, QStringLiteral("<null>"));
}

QVariant InvoiceServerTest::Call(const QString& service, const QVariantList& args)
{
    return m_client->Client.Request(service, QString(), QString(), args);
}

QString InvoiceServerTest::Refusal(const std::function<void()>& ACall)
{
    try {
        // Exceptions other than EMWServerError pass through and fail the test.
        ACall();
    } catch (const EMWServerError& e) {
        return e.Message();
    }
    return QString();
}
