// The data layer's calls packed at the positions their contract names, answered by the server's
// own registrations and read back at the contract's reply positions.
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "contracts/QueryServiceContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"

namespace {

namespace Q = QueryServiceContract;

// Works on two clients, #QC1 named ONE and #QC2 named TWO, whose names tell which row a call read
// or changed.
class QueryServiceContractTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip inside the base SetUp returns from that function alone, so this one has to stop
        // by itself before it asks for a client.
        if (IsSkipped())
            return;
        m_client = NewClient();
        ExecOnServer(m_client->Client, QStringLiteral("INSERT INTO \"Client\" (\"Client No\", \"Name\") VALUES "
                                                      "('#QC1', 'ONE'), ('#QC2', 'TWO')"));
    }
    // Service, version and function name all come from the contract's constant, so a test states
    // nothing but the constant and its arguments.
    QVariant Call(const TServiceFunction& AFunction, const QVariantList& AArgs)
    {
        return m_client->Client.Request(AFunction.Service(), AFunction.Version(), AFunction.Function(), AArgs);
    }
    // Loads the reply stream into a memory table and collects its Name column in row order. The
    // query behind the stream must select a column of that name.
    QStringList Names(const QVariant& AStream)
    {
        TkbmMemTable t;
        t.LoadFromVariant(AStream);
        QStringList names;
        for (t.First(); !t.Eof(); t.Next())
            names << t.FieldByName(QStringLiteral("Name"))->AsString();
        return names;
    }
    std::unique_ptr<TTestClient> m_client;
};

TEST_P(QueryServiceContractTest, OpenExecuteAndResolveTakeTheirArgumentsAtTheirPositions)
{
    const QString select = QStringLiteral("SELECT \"Name\" FROM \"Client\" WHERE \"Client No\" = :pNo");
    using Open = Q::Open::Arg;
    // ParamNames and ParamValues are parallel lists: pNo takes #QC2, so the one row that comes
    // back is TWO.
    EXPECT_EQ(Names(Call(Q::Open::Call, Packed<Open>({{Open::Sql, select},
                                                      {Open::ParamNames, QVariantList{QStringLiteral("pNo")}},
                                                      {Open::ParamValues, QVariantList{QStringLiteral("#QC2")}},
                                                      {Open::WithFieldDefs, true}}))),
              QStringList{QStringLiteral("TWO")});

    using Execute = Q::Execute::Arg;
    // The reply is the number of rows changed, 1 here because a single client has the number #QC1.
    // ONE becomes UNO.
    EXPECT_EQ(Call(Q::Execute::Call,
                   Packed<Execute>({{Execute::Sql, QStringLiteral("UPDATE \"Client\" SET \"Name\" = 'UNO' WHERE "
                                                                  "\"Client No\" = :pNo")},
                                    {Execute::ParamNames, QVariantList{QStringLiteral("pNo")}},
                                    {Execute::ParamValues, QVariantList{QStringLiteral("#QC1")}}}))
                  .toInt(),
              1);

    using Item = Q::Resolve::StatementItem;
    // The call's argument list is the list of items, and each item is a packed list of its own.
    // The QVariant around it keeps the item a single element; a list braced around a bare list can
    // be taken as a copy of the inner one.
    const QVariantList items{QVariant(Packed<Item>(
        {{Item::Kind, int(Q::Resolve::ItemKind::Statement)},
         {Item::Sql, QStringLiteral("UPDATE \"Client\" SET \"Name\" = 'DOS' WHERE \"Client No\" = :pNo")},
         {Item::ParamNames, QVariantList{QStringLiteral("pNo")}},
         {Item::ParamValues, QVariantList{QStringLiteral("#QC2")}}}))};
    EXPECT_TRUE(Call(Q::Resolve::Call, items).toBool());
    // Two rows match, ordered by client number, and the value compared is that of #QC1. It still
    // holds UNO from Execute, so Resolve changed no more than its own row.
    EXPECT_EQ(ValueOnServer(m_client->Client,
                            QStringLiteral("SELECT \"Name\" FROM \"Client\" WHERE \"Client No\" IN ('#QC1', '#QC2') "
                                           "ORDER BY \"Client No\"")),
              QStringLiteral("UNO"));
    EXPECT_EQ(ValueOnServer(m_client->Client,
                            QStringLiteral("SELECT \"Name\" FROM \"Client\" WHERE \"Client No\" = '#QC2'")),
              QStringLiteral("DOS"));
}

TEST_P(QueryServiceContractTest, OpenQueriesAnswersOneStreamPerTextAtItsReplyPosition)
{
    using Arg = Q::OpenQueries::Arg;
    using Reply = Q::OpenQueries::Reply;
    // Params runs parallel to Sqls: the first text gets a list with #QC1 for :p1, the second has
    // no parameters and gets a null value in its place. Leaving that place out would make the two
    // lists differ in length.
    const QVariantList reply =
        Call(Q::OpenQueries::Call,
             Packed<Arg>({{Arg::Sqls, QVariantList{QStringLiteral("SELECT \"Name\" FROM \"Client\" WHERE \"Client No\" "
                                                                  "= :p1"),
                                                   QStringLiteral("SELECT \"Name\" FROM \"Client\" WHERE \"Client No\" "
                                                                  "LIKE '#QC%' ORDER BY \"Client No\"")}},
                          {Arg::Params, QVariantList{QVariantList{QStringLiteral("#QC1")}, QVariant()}},
                          {Arg::AutoPopulate, true},
                          {Arg::RowLimitKind, 1}}))
            .toList();
    // Checked with ASSERT before anything is read by position, so a short reply ends the test
    // here.
    ASSERT_TRUE(Complete<Reply>(reply));
    EXPECT_TRUE(At(reply, Reply::Ok).toBool());
    const QVariantList datasets = At(reply, Reply::Datasets).toList();
    // Both datasets are indexed below, so a wrong count has to stop the test.
    ASSERT_EQ(datasets.size(), 2);
    EXPECT_EQ(Names(datasets[0]), QStringList{QStringLiteral("ONE")});
    // The pattern '#QC%' matches both clients, and the ORDER BY makes the order of the names
    // certain.
    EXPECT_EQ(Names(datasets[1]), (QStringList{QStringLiteral("ONE"), QStringLiteral("TWO")}));
}

INSTANTIATE_TEST_SUITE_P(Backends, QueryServiceContractTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
