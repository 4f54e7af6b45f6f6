/*
 * Checks, on each database backend, the service that runs users' own SQL queries for reading only
 * and stores those queries and their pivot configurations. The fixture opens a client in SetUp;
 * Call sends a contract's service function through a client, Execute does so for a query text, and
 * StatusOf, RowsOf and NamesOf take the reply apart. Most starting rows and final checks go to the
 * server's database directly, so that a test compares the stored state with what the client was
 * told. The rights test logs on two users of its own through LogOnAs.
 */
#include "ServerFixture.h"

#include "contracts/UserDefinedQueryContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"
#include "report/ReportDialog.h"
#include "vcl/Exceptions.h"

#include <QSqlQuery>

namespace {

namespace U = UserDefinedQueryContract;

class UserDefinedQueryServicesTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this one has to stop
        // by itself before it asks for a client.
        if (IsSkipped())
            return;
        m_client = NewClient();
    }

    QVariantList Call(TTestClient& AClient, const TServiceFunction& AFunction, const QVariantList& AArgs)
    {
        return AClient.Client.Request(AFunction.Service(), AFunction.Version(), AFunction.Function(), AArgs).toList();
    }
    QVariantList Execute(const QString& AText, const QString& AAnswers = QString())
    {
        return Call(*m_client, U::ExecuteQuery::Call, U::ExecuteQuery::Args(AText, AAnswers));
    }
    static int StatusOf(const QVariantList& AReply) { return At(AReply, U::ExecuteQuery::Reply::Status).toInt(); }
    // The rows of a Rows reply as "a|b;c|d".
    static QString RowsOf(const QVariantList& AReply)
    {
        // The stream holds a whole memory table, which is walked from its first row, with each
        // field taken as text: two rows of a name and a quantity give "Bolt|3;Nut's|5". A result
        // without rows gives an empty string.
        TkbmMemTable t;
        t.LoadFromVariant(At(AReply, U::ExecuteQuery::Reply::ResponseStream));
        QStringList rows;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList cells;
            for (TField* f : t.Fields())
                cells << f->AsString();
            rows << cells.join(u'|');
        }
        return rows.join(u';');
    }
    // For replies whose stream is a list of names, in UTF-8 with one name to a line.
    // LoadPivotConfiguration puts the raw bytes of a configuration in the same place, so its reply
    // must not be read with this.
    static QString NamesOf(const QVariantList& AReply)
    {
        return QString::fromUtf8(At(AReply, U::GetPivotConfigurations::Reply::ResponseStream).toByteArray());
    }
    // The users are seeded before the password is set, so that the account is there to take it,
    // and the password is set before the logon that needs it. The rights test calls this twice on
    // one server, so the seeding has to bear being repeated.
    std::unique_ptr<TTestClient> LogOnAs(const QString& AUser)
    {
        m_server->SeedDemoUsers();
        const QString password = QStringLiteral("known password of ") + AUser;
        SetTestPassword(*m_server, AUser, password);
        auto c = NewClient(true, false);
        c->Pool.Call(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"), {AUser, password});
        return c;
    }

    // Held by pointer because it can be made only after the base SetUp has run; it stays null in a
    // skipped test.
    std::unique_ptr<TTestClient> m_client;
};

TEST_P(UserDefinedQueryServicesTest, TheStoredQueriesOpenOnTheServiceAndSaveThroughTheResolver)
{
    TMWClientQuery q;
    q.SetClient(&m_client->Client);
    q.SetQueryService(U::Open::Call.Service());
    q.SetQueryServiceVersion(QString());
    q.SetSQL(QLatin1String(U::Open::QueriesQuery));
    q.SetTableName(QLatin1String(U::QueriesTable));
    q.SetKeyFields(QLatin1String(U::QueriesKey));
    q.Open();
    // The demonstration company's pivot query is there from the start.
    ASSERT_EQ(q.RecordCount(), 1);
    // The fields are read from the current record, the first one after Open, which is why the
    // count above is asserted and not just expected.
    EXPECT_TRUE(q.FieldByName(QStringLiteral("QUERY_TEXT"))->AsString().contains(QLatin1String("@VIEWER=PIVOT")));
    EXPECT_NE(q.FindField(QStringLiteral("Category")), nullptr);
    // The stored text is sent with its viewer marker still in it and must run as it stands.
    const QVariantList demo = Execute(q.FieldByName(QStringLiteral("QUERY_TEXT"))->AsString());
    EXPECT_EQ(StatusOf(demo), U::ExecuteQuery::Rows);

    // Append to Post changes the client's copy; the row is sent to the server by Resolve. The
    // client chooses the key itself, which lets the check below find the row.
    q.Append();
    q.FieldByName(QStringLiteral("USER_DEFINED_QUERY_ID"))->SetAsString(QStringLiteral("{A-NEW-KEY}"));
    q.FieldByName(QStringLiteral("QUERY_NAME"))->SetAsString(QStringLiteral("Sites"));
    q.FieldByName(QStringLiteral("QUERY_TEXT"))->SetAsString(QStringLiteral("SELECT 1"));
    q.Post();
    TMWClientTransactionResolver resolver(&m_client->Client);
    ASSERT_TRUE(resolver.Resolve({&q}));
    // Read from the server's table, not from the client's copy. With value(0) on both the rows and
    // the cells, a row that was not stored gives an empty text and a failed comparison instead of
    // an index out of range.
    EXPECT_EQ(RunOnServer(*m_server, QStringLiteral("SELECT QUERY_NAME FROM user_defined_queries WHERE "
                                                    "USER_DEFINED_QUERY_ID = '{A-NEW-KEY}'"))
                  .Rows.value(0)
                  .value(0)
                  .toString(),
              QStringLiteral("Sites"));

    // The service opens its list and nothing else.
    TMWClientQuery other;
    other.SetClient(&m_client->Client);
    other.SetQueryService(U::Open::Call.Service());
    other.SetQueryServiceVersion(QString());
    other.SetSQL(QStringLiteral("select * from SECUSERDEFS"));
    EXPECT_THROW(other.Open(), Exception);
}

TEST_P(UserDefinedQueryServicesTest, AQueryRunsWithItsStatusForEachKindOfText)
{
    // The quantities add up to 8, which the last line of the test relies on. The doubled quote is
    // SQL's escape, so the stored name is Nut's.
    RunOnServer(*m_server, QStringLiteral("INSERT INTO demo_items (item_pkey, \"Item Name\", quantity) VALUES "
                                          "('i1', 'Bolt', 3), ('i2', 'Nut''s', 5)"));
    // Restricted is expected where a writing keyword stands as a word of its own, in upper, lower
    // or mixed case, be it first, after a semicolon or after a WITH clause. Invalid is for texts
    // without such a word that still cannot be run, such as an unknown table, two statements or
    // blanks. The text with DELETE is also two statements, yet it must give Restricted, so the
    // keyword check has to come first.
    struct TCase
    {
        const char* Text;
        int Status;
        // Compared only when Status is Rows; the other cases leave it empty.
        const char* Rows;
    } cases[] = {
        {"select \"Item Name\", quantity from demo_items order by item_pkey", U::ExecuteQuery::Rows, "Bolt|3;Nut's|5"},
        // The markers are the client's: the statement runs without them.
        {"select \"Item Name\" from demo_items where item_pkey = 'i1' -- @ viewer = pivot", U::ExecuteQuery::Rows,
         "Bolt"},
        {"select \"Item Name\" from demo_items where item_pkey = 'i1'\n@VIEWER=PIVOT", U::ExecuteQuery::Rows, "Bolt"},
        // A word that only starts like a keyword, and one inside a literal, are no keywords.
        {"select quantity as updated_count from demo_items where \"Item Name\" = 'delete me' or item_pkey = 'i2'",
         U::ExecuteQuery::Rows, "5"},
        {"update demo_items set quantity = 0", U::ExecuteQuery::Restricted, ""},
        {"select * from demo_items; DELETE from demo_items", U::ExecuteQuery::Restricted, ""},
        {"with x as (select 1) Insert into demo_items (item_pkey) select 'i9'", U::ExecuteQuery::Restricted, ""},
        {"select * from no_such_table", U::ExecuteQuery::Invalid, ""},
        {"select * from portal_users", U::ExecuteQuery::Invalid, ""}, // outside the fence
        {"select 1; select 2", U::ExecuteQuery::Invalid, ""},
        {"   ", U::ExecuteQuery::Invalid, ""},
    };
    for (const TCase& c : cases) {
        const QVariantList reply = Execute(QLatin1String(c.Text));
        EXPECT_EQ(StatusOf(reply), c.Status) << c.Text;
        if (c.Status == U::ExecuteQuery::Rows)
            EXPECT_EQ(RowsOf(reply), QLatin1String(c.Rows)) << c.Text;
    }
    // 3 + 5 = 8. Had the update run, the sum would be 0, and had the delete run, there would be
    // nothing left to add.
    EXPECT_EQ(RunOnServer(*m_server, QStringLiteral("SELECT SUM(quantity) FROM demo_items")).Rows[0][0].toInt(), 8);
}

TEST_P(UserDefinedQueryServicesTest, AStatementThatWouldWriteIsRefusedByTheReadOnlyFence)
{
    RunOnServer(*m_server, QStringLiteral("INSERT INTO demo_items (item_pkey, quantity) VALUES ('i1', 3)"));
    TServerDatabase& database = m_server->Database();
    // One connection serves the three refused writes, then a read, then an ordinary write. A
    // read-only setting left on, or on PostgreSQL a failed transaction left open, would therefore
    // make one of the later statements fail.
    WithServerDatabase(*m_server, [&](QSqlDatabase& db) {
        // Past the keyword check, the fence itself refuses every write.
        for (const char* sql : {"insert into demo_items (item_pkey) values ('i2')", "update demo_items set quantity = 9",
                                "delete from demo_items"})
            EXPECT_THROW(database.RunReadOnly(db, QLatin1String(sql), {}), EDatabaseError) << sql;
        EXPECT_EQ(database.RunReadOnly(db, QStringLiteral("select quantity from demo_items"), {}).Rows.size(), 1);
        // The connection is left as it was: an ordinary client write still goes through.
        EXPECT_EQ(database.Run(db, QStringLiteral("update demo_items set quantity = 4"), {}).RowsAffected, 1);
    });
    // SQLite has no functions defined in SQL, so this way of hiding a write exists on PostgreSQL
    // only.
    if (GetParam() == TSqlBackend::PostgreSQL) {
        // A SELECT whose function writes, with no keyword in the query's own text.
        WithServerDatabase(*m_server, [](QSqlDatabase& db) {
            // The function has to be created outside the fence, as creating it is itself a write.
            // Its body stands between $$ marks, so the quotes around 'sneaked' need no doubling. A
            // failed ASSERT_TRUE would leave only this lambda, not the test.
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("CREATE FUNCTION stock_up() RETURNS integer AS $$ INSERT INTO demo_items "
                                              "(item_pkey) VALUES ('sneaked') RETURNING 1 $$ LANGUAGE sql")));
        });
        // The keyword check finds nothing in this text; the INSERT fails when the function runs in
        // the read-only transaction. That is why the status is Invalid and not Restricted.
        EXPECT_EQ(StatusOf(Execute(QStringLiteral("select stock_up()"))), U::ExecuteQuery::Invalid);
        // The query reports on its own transaction, which shows that the service's path is fenced
        // too and not just the direct calls to RunReadOnly above.
        EXPECT_EQ(RowsOf(Execute(QStringLiteral("select current_setting('transaction_read_only')"))),
                  QStringLiteral("on"));
    }
    // One row with quantity 4: the inserts of 'i2' and 'sneaked' left nothing, the delete and the
    // quantity of 9 were refused, and the one change is the ordinary client write.
    EXPECT_EQ(RunOnServer(*m_server, QStringLiteral("SELECT COUNT(*) FROM demo_items")).Rows[0][0].toInt(), 1);
    EXPECT_EQ(RunOnServer(*m_server, QStringLiteral("SELECT quantity FROM demo_items")).Rows[0][0].toInt(), 4);
}

TEST_P(UserDefinedQueryServicesTest, AQueryLeavesNoSessionLockOnTheServersConnection)
{
    // The name the accounts import claims: a lock kept on the pooled connection would hold every import.
    const QVariantList reply = Execute(QStringLiteral(
        "select pg_advisory_lock(hashtextextended('SVC_POSTINGSERVICE.ACCOUNTS', 0)), pg_advisory_lock(7)"));
    if (GetParam() != TSqlBackend::PostgreSQL) {
        EXPECT_EQ(StatusOf(reply), U::ExecuteQuery::Invalid) << "SQLite knows no such lock";
        return;
    }
    // pg_advisory_lock locks for the session, not for the transaction, so a rollback does not
    // release it. The Rows status shows that both locks were really taken, which gives the count
    // of 0 below its meaning.
    EXPECT_EQ(StatusOf(reply), U::ExecuteQuery::Rows);
    // pg_locks lists the locks of the whole PostgreSQL server, so the join narrows them to the
    // current database; locks held in another one must not count here.
    EXPECT_EQ(RunOnServer(*m_server, QStringLiteral("SELECT COUNT(*) FROM pg_locks l JOIN pg_database d ON d.oid = "
                                                    "l.database WHERE l.locktype = 'advisory' AND d.datname = "
                                                    "current_database()"))
                  .Rows[0][0]
                  .toInt(),
              0);
}

TEST_P(UserDefinedQueryServicesTest, ParametersAreAskedOnADialogPageAndBoundFromTheAnswers)
{
    RunOnServer(*m_server, QStringLiteral("INSERT INTO demo_items (item_pkey, \"Item Name\") VALUES ('i1', 'O''Brien')"));
    const QString text = QStringLiteral("select item_pkey from demo_items where \"Item Name\" = :who or item_pkey = :who");
    // Without answers the text is not run: the reply carries a dialog page as JSON in the stream
    // that would otherwise hold the rows.
    const QVariantList first = Execute(text);
    ASSERT_EQ(StatusOf(first), U::ExecuteQuery::NeedsParameters);
    TReportDialog page = TReportDialog::FromJson(At(first, U::ExecuteQuery::Reply::ResponseStream).toByteArray());
    ASSERT_EQ(page.Controls.size(), 1); // one edit per distinct name
    EXPECT_EQ(page.Controls[0].Name, QStringLiteral("who"));
    page.Controls[0].Value = QStringLiteral("O'Brien"); // bound, never spliced
    // The second call sends the full text again together with the filled-in page. Both uses of
    // :who take the one answer; the row matches by its name, not by its key.
    const QVariantList second = Execute(text, QString::fromUtf8(page.ToJson()));
    ASSERT_EQ(StatusOf(second), U::ExecuteQuery::Rows);
    EXPECT_EQ(RowsOf(second), QStringLiteral("i1"));
    // An answer that names another parameter asks again.
    page.Controls[0].Name = QStringLiteral("other");
    // The page still holds a value, but under "other", so :who has no answer.
    EXPECT_EQ(StatusOf(Execute(text, QString::fromUtf8(page.ToJson()))), U::ExecuteQuery::NeedsParameters);
    // Answers that cannot be read as a page count as no answers, not as an error.
    EXPECT_EQ(StatusOf(Execute(text, QStringLiteral("not a page"))), U::ExecuteQuery::NeedsParameters);
}

TEST_P(UserDefinedQueryServicesTest, PivotConfigurationsAreKeptPerQueryAndName)
{
    using Reply = U::GetPivotConfigurations::Reply;
    // The length is given because the data holds zero bytes, where a plain C string would end:
    // '#', two ones, three zeros and '$' make 7. The second value below is counted the same way, 6
    // + 1 + 5 = 12.
    const QByteArray first("#\x01\x01\x00\x00\x00$", 7);
    // Saving answers with the names now stored for that query, in the same reply layout as asking
    // for the list, so a client needs no second call to refresh it.
    QVariantList r = Call(*m_client, U::SavePivotConfiguration::Call,
                          U::SavePivotConfiguration::Args(QStringLiteral("Q1"), QStringLiteral("By site"), first));
    EXPECT_TRUE(At(r, Reply::Ok).toBool());
    EXPECT_EQ(NamesOf(r), QStringLiteral("By site"));
    Call(*m_client, U::SavePivotConfiguration::Call,
         U::SavePivotConfiguration::Args(QStringLiteral("Q1"), QStringLiteral("A group"), QByteArray("x")));
    Call(*m_client, U::SavePivotConfiguration::Call,
         U::SavePivotConfiguration::Args(QStringLiteral("Q2"), QStringLiteral("Other"), QByteArray("y")));
    // Saving a name again replaces its configuration.
    const QByteArray second("second\0bytes", 12);
    r = Call(*m_client, U::SavePivotConfiguration::Call,
             U::SavePivotConfiguration::Args(QStringLiteral("Q1"), QStringLiteral("By site"), second));
    // Still two names, as the second save of "By site" added none. "A group" comes first though it
    // was saved later, so the list is sorted, and "Other" is absent because it belongs to Q2.
    EXPECT_EQ(NamesOf(r), QStringLiteral("A group\nBy site"));
    r = Call(*m_client, U::GetPivotConfigurations::Call, U::GetPivotConfigurations::Args(QStringLiteral("Q1")));
    EXPECT_EQ(NamesOf(r), QStringLiteral("A group\nBy site"));

    r = Call(*m_client, U::LoadPivotConfiguration::Call,
             U::LoadPivotConfiguration::Args(QStringLiteral("Q1"), QStringLiteral("By site")));
    EXPECT_TRUE(At(r, Reply::Ok).toBool());
    // These are the bytes of the second save, whole to the end and not cut at the zero in the
    // middle.
    EXPECT_EQ(At(r, Reply::ResponseStream).toByteArray(), second);
    // "By site" exists under Q1 only, so the name alone does not find it. A configuration that is
    // not there is answered with a false Ok, not with an exception.
    r = Call(*m_client, U::LoadPivotConfiguration::Call,
             U::LoadPivotConfiguration::Args(QStringLiteral("Q2"), QStringLiteral("By site")));
    EXPECT_FALSE(At(r, Reply::Ok).toBool());

    // Deleting answers with the names that are left, as saving does.
    r = Call(*m_client, U::DeletePivotConfiguration::Call,
             U::DeletePivotConfiguration::Args(QStringLiteral("Q1"), QStringLiteral("By site")));
    EXPECT_TRUE(At(r, Reply::Ok).toBool());
    EXPECT_EQ(NamesOf(r), QStringLiteral("A group"));

    // A name of blanks only, and below it one of 101 characters, are refused with an exception and
    // not with a false Ok.
    EXPECT_THROW(Call(*m_client, U::SavePivotConfiguration::Call,
                      U::SavePivotConfiguration::Args(QStringLiteral("Q1"), QStringLiteral(" "), QByteArray("z"))),
                 EMWServerError);
    EXPECT_THROW(Call(*m_client, U::SavePivotConfiguration::Call,
                      U::SavePivotConfiguration::Args(QStringLiteral("Q1"), QString(101, u'n'), QByteArray("z"))),
                 EMWServerError);
}

TEST_P(UserDefinedQueryServicesTest, AUserWithoutTheCustomDataExportRightIsRefusedEveryFunction)
{
    auto branch = LogOnAs(QStringLiteral("branch"));
    auto admin = LogOnAs(QStringLiteral("admin"));
    const QString refused = QStringLiteral("You do not have permission!");
    // The entries are called in this order, and Load comes before Save, so it asks for a
    // configuration that has not been stored yet.
    const QList<QPair<TServiceFunction, QVariantList>> calls = {
        {U::ExecuteQuery::Call, U::ExecuteQuery::Args(QStringLiteral("select 1"), QString())},
        {U::GetPivotConfigurations::Call, U::GetPivotConfigurations::Args(QStringLiteral("Q"))},
        {U::LoadPivotConfiguration::Call, U::LoadPivotConfiguration::Args(QStringLiteral("Q"), QStringLiteral("C"))},
        {U::SavePivotConfiguration::Call,
         U::SavePivotConfiguration::Args(QStringLiteral("Q"), QStringLiteral("C"), QByteArray("x"))},
        {U::DeletePivotConfiguration::Call, U::DeletePivotConfiguration::Args(QStringLiteral("Q"), QStringLiteral("C"))},
        {U::Open::Call, {QLatin1String(U::Open::QueriesQuery)}},
    };
    for (const auto& [function, args] : calls) {
        try {
            Call(*branch, function, args);
            // Reached only if the call returned. ADD_FAILURE does not end the test, so the loop
            // goes on to the other functions.
            ADD_FAILURE() << function.FunctionName << " was not refused";
        } catch (const EMWServerError& e) {
            EXPECT_EQ(e.Message(), refused) << function.FunctionName;
        }
        // The same call with the same arguments must pass for admin, so the refusal above comes
        // from the user's rights and not from the arguments. Load must pass as well: a
        // configuration it does not find is no exception.
        EXPECT_NO_THROW(Call(*admin, function, args)) << function.FunctionName;
    }
    // Nor may the user change the stored queries through the resolver.
    TMWClientQuery q;
    // No query service is set here, unlike in the first test. The query service's own call is
    // refused to this user above, and the rows have to be opened before a change to them can be
    // tried.
    q.SetClient(&branch->Client);
    q.SetSQL(QStringLiteral("select * from user_defined_queries"));
    q.SetTableName(QLatin1String(U::QueriesTable));
    q.SetKeyFields(QLatin1String(U::QueriesKey));
    q.Open();
    // Edit works on the record Open stopped at, the stored demonstration query. Post keeps the
    // change on the client, so it is Resolve that has to be refused.
    q.Edit();
    q.FieldByName(QStringLiteral("QUERY_TEXT"))->SetAsString(QStringLiteral("select 2"));
    q.Post();
    TMWClientTransactionResolver resolver(&branch->Client);
    EXPECT_THROW(resolver.Resolve({&q}), Exception);
}

// Runs each test of the suite once per backend; GetParam tells a test which one it is on.
INSTANTIATE_TEST_SUITE_P(Backends, UserDefinedQueryServicesTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL), BackendName);

} // namespace
