#include "ServerFixture.h"

#include "contracts/PostingServiceContract.h"
#include "middleware/mwExceptions.h"

#include <QMutex>
#include <QSet>

namespace {

namespace Posting = PostingServiceContract;

int DrawLogNo(TTestClient& AClient)
{
    const TServiceFunction& f = Posting::NextPostingLogNo::Call;
    return AClient.Client.Request(f.Service(), f.Version(), f.Function(), {}).toInt();
}

int DrawReference(TTestClient& AClient, const QString& AContext)
{
    const TServiceFunction& f = Posting::NextOutputReferenceNo::Call;
    return AClient.Client
        .Request(f.Service(), f.Version(), f.Function(), Posting::NextOutputReferenceNo::Args(AContext))
        .toInt();
}

void StoreLog(TAppServer& AServer, const QString& AKey, int ALogNo, const QString& AContext, int AReference)
{
    RunOnServer(AServer,
                QStringLiteral("INSERT INTO POSTING_LOG (POSTING_LOG_ID, POSTING_LOG_NO, POSTING_LOG_CONTEXT, "
                               "POSTING_LOG_TEXT, OUTPUT_REFERENCE_NO) VALUES (?, ?, ?, '', ?)"),
                {AKey, ALogNo, AContext, AReference});
}

QSet<int> Range(int AFirst, int ALast)
{
    QSet<int> all;
    for (int i = AFirst; i <= ALast; ++i)
        all.insert(i);
    return all;
}

} // namespace

TEST_P(ServerTest, PostingNumbersStartAfterTheHighestStoredRowOfTheirContext)
{
    auto c = NewClient();
    // Nothing stored: the first run of any context gets 1 and 1.
    EXPECT_EQ(DrawLogNo(*c), 1);
    EXPECT_EQ(DrawReference(*c, QStringLiteral("SageAccounts")), 1);
    // Rows written by an earlier version, past the counters: the draws go on after them, and a
    // context's reference after its own rows only.
    StoreLog(*m_server, QStringLiteral("a"), 40, QStringLiteral("TemplateInvoiceExport"), 7);
    StoreLog(*m_server, QStringLiteral("b"), 41, QStringLiteral("SQLExport"), 30);
    EXPECT_EQ(DrawLogNo(*c), 42);
    EXPECT_EQ(DrawReference(*c, QStringLiteral("TemplateInvoiceExport")), 8);
    EXPECT_EQ(DrawReference(*c, QStringLiteral("TemplateInvoiceExport")), 9);
    EXPECT_EQ(DrawReference(*c, QStringLiteral("SageAccounts")), 2);
    EXPECT_EQ(DrawReference(*c, QStringLiteral("SageInvoiceExport")), 1);
    // Contexts are told apart exactly.
    EXPECT_EQ(DrawReference(*c, QStringLiteral("sqlexport")), 1);
    EXPECT_EQ(DrawReference(*c, QStringLiteral("SQLExport")), 31);
}

TEST_P(ServerTest, TheStoredNumbersOfAPostingRunAreHeldOnce)
{
    StoreLog(*m_server, QStringLiteral("a"), 1, QStringLiteral("SQLExport"), 1);
    EXPECT_ANY_THROW(StoreLog(*m_server, QStringLiteral("b"), 1, QStringLiteral("SageAccounts"), 1));
    EXPECT_ANY_THROW(StoreLog(*m_server, QStringLiteral("c"), 2, QStringLiteral("SQLExport"), 1));
    StoreLog(*m_server, QStringLiteral("d"), 2, QStringLiteral("SageAccounts"), 1);
}

TEST_P(ServerTest, ConcurrentPostingRunsOnTwoServersDrawDistinctNumbers)
{
    auto second = NewServer();
    second->Start();
    QMutex mutex;
    QList<int> logNos;
    QList<int> references;
    constexpr int Draws = 10;
    RunAtOnce(m_key, {m_server.get(), second.get(), m_server.get(), second.get()}, [&](TTestClient& c, int) {
        for (int i = 0; i < Draws; ++i) {
            const int logNo = DrawLogNo(c);
            const int reference = DrawReference(c, QStringLiteral("TemplateInvoiceExport"));
            const QMutexLocker lock(&mutex);
            logNos.append(logNo);
            references.append(reference);
        }
    });
    // Forty draws, forty numbers, none twice and none skipped.
    EXPECT_EQ(QSet<int>(logNos.begin(), logNos.end()), Range(1, 4 * Draws));
    EXPECT_EQ(QSet<int>(references.begin(), references.end()), Range(1, 4 * Draws));
}

TEST_P(ServerTest, PostingNumbersNeedAContextAndThePostingRight)
{
    auto c = NewClient();
    EXPECT_THROW(DrawReference(*c, QString()), EMWServerError);
    EXPECT_THROW(DrawReference(*c, QStringLiteral("   ")), EMWServerError);
    EXPECT_THROW(DrawReference(*c, QString(51, u'x')), EMWServerError);
    auto anonymous = NewClient(true, false);
    EXPECT_THROW(DrawLogNo(*anonymous), EMWServerError);
    EXPECT_THROW(DrawReference(*anonymous, QStringLiteral("SQLExport")), EMWServerError);
}
