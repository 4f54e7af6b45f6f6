/*
 * Checks that a save based on an outdated copy of a record is refused. The fixture inserts one
 * vehicle, two clients load it as separate queries, and each query's posted change is sent by a
 * transaction resolver. The stored row is then read back on the server itself, so the result
 * doesn't depend on what either client believes.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"

namespace {

class RecordRevisionTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be tested
        // here before the server is used.
        if (IsSkipped())
            return;
        RunOnServer(*m_server, QStringLiteral("insert into \"Vehicle\" (\"Vehicle Stock Code\", \"Registration No\", "
                                              "\"Colour\", \"Model\", REVISION) "
                                              "values ('RV1', 'RV01 REG', 'Red', 'Estate', 'rev-0')"));
    }

    std::unique_ptr<TMWClientQuery> Load(TTestClient& AClient)
    {
        auto q = std::make_unique<TMWClientQuery>();
        q->SetClient(&AClient.Client);
        q->SetSQL(
            QStringLiteral("select \"Vehicle Stock Code\", \"Colour\", \"Model\", REVISION from \"Vehicle\" where "
                           "\"Vehicle Stock Code\" = 'RV1'"));
        q->SetTableName(QStringLiteral("Vehicle"));
        q->SetKeyFields(QStringLiteral("Vehicle Stock Code"));
        q->Open();
        return q;
    }

    // A save as the vehicle data module makes it: the change and a new revision stamp.
    void Change(TMWClientQuery& AQuery, const char* AField, const char* AValue, const char* ARevision)
    {
        // Post leaves the edit in the query; the test sends it to the server later with Resolve.
        AQuery.Edit();
        AQuery.FieldByName(QString::fromLatin1(AField))->SetAsString(QString::fromLatin1(AValue));
        AQuery.FieldByName(QStringLiteral("REVISION"))->SetAsString(QString::fromLatin1(ARevision));
        AQuery.Post();
    }

    QString Stored()
    {
        // Gives one string to compare, such as "Red|Estate|rev-0". A null in one of the columns
        // would make the whole SQL concatenation null.
        return RunOnServer(*m_server, QStringLiteral("select \"Colour\" || '|' || \"Model\" || '|' || REVISION from "
                                                     "\"Vehicle\" where \"Vehicle Stock Code\" = 'RV1'"))
            .Rows.value(0)
            .value(0)
            .toString();
    }
};

// Two users load one vehicle and save it in turn: the second save is refused, even when that
// client compares only the key and so would not see the other change, and nothing of it is
// written; loaded again, it saves.
TEST_P(RecordRevisionTest, TheSecondSaveOverOneRevisionIsRefused)
{
    for (const bool keyOnly : {false, true}) {
        SCOPED_TRACE(keyOnly ? "key-only comparison" : "whole-row comparison");
        // The first pass leaves Blue, Saloon and rev-c behind, so the second needs the starting
        // values put back.
        RunOnServer(
            *m_server,
            QStringLiteral("update \"Vehicle\" set \"Colour\" = 'Red', \"Model\" = 'Estate', REVISION = 'rev-0'"));
        auto first = NewClient();
        auto second = NewClient();
        // Both loads come before either save, so both queries hold rev-0.
        auto a = Load(*first);
        auto b = Load(*second);
        // With pfInUpdate alone these columns can still be written but no longer take part in
        // finding the row.
        if (keyOnly)
            for (const char* field : {"Colour", "Model", "REVISION"})
                b->FieldByName(QString::fromLatin1(field))->SetProviderFlags(pfInUpdate);
        Change(*a, "Colour", "Blue", "rev-a");
        ASSERT_TRUE(TMWClientTransactionResolver(&first->Client).Resolve({a.get()}));
        // This changes a column the first save left alone, so the refusal can't come from two
        // edits of one field.
        Change(*b, "Model", "Saloon", "rev-b");
        try {
            TMWClientTransactionResolver(&second->Client).Resolve({b.get()});
            ADD_FAILURE() << "the second save was stored over the first";
        } catch (const EMWServerError& e) {
            EXPECT_EQ(e.Message(),
                      QStringLiteral("The record of Vehicle with key RV1 was changed or deleted by another user"));
        }
        EXPECT_EQ(Stored(), QStringLiteral("Blue|Estate|rev-a"));

        // The fresh load picks up rev-a, which matches the stored row again.
        auto again = Load(*second);
        Change(*again, "Model", "Saloon", "rev-c");
        ASSERT_TRUE(TMWClientTransactionResolver(&second->Client).Resolve({again.get()}));
        EXPECT_EQ(Stored(), QStringLiteral("Blue|Saloon|rev-c"));
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordRevisionTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
