/*
 * Drives the client, driver and account services of the server through a test client and checks
 * their replies together with the rows they leave behind. A test puts its data in place with Exec,
 * calls a service by name, and reads the tables back as one text in which | parts the fields and ;
 * the rows. The rows #C1001 to #C1004 are used but not inserted here, so the expectations rest on
 * the data the fixture starts with. The suite runs on SQLite and on PostgreSQL with the same
 * expected texts, so a service has to answer alike on both.
 */
#include "ServerFixture.h"
#include "ServerStatements.h"

#include "contracts/ClientServiceContract.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"

#include <QDate>

namespace {

// Turns a date into the day number the date columns hold, counted from 30 December 1899 as day 0.
// 1 January 1900 gives 2. The result has no fraction, so it stands for midnight.
double Serial(const QDate& ADate)
{
    return double(QDate(1899, 12, 30).daysTo(ADate));
}

// Gives a test its own connected client and short forms for the three things it does: change data,
// read data, call a service.
class ClientServicesTest : public ServerTest
{
protected:
    // A skip in the base SetUp only returns from that function, so it has to be asked for here.
    // Without the check NewClient would run although the fixture had stopped early.
    void SetUp() override
    {
        ServerTest::SetUp();
        if (!IsSkipped())
            m_client = NewClient();
    }

    // Values go to the named placeholders in the order in which the names first appear. A name
    // used twice takes one value, as :c does in the test of amounts beyond a money column.
    void Exec(const QString& sql, const QVariantList& values = {}) { ExecOnServer(m_client->Client, sql, values); }

    QString Rows(const QString& sql) { return RowsOnServer(m_client->Client, sql); }

    // Sends the request with an empty version. The service defaults to srvClient; the account
    // totals belong to SVC_BKINVMAN and have to name it.
    QVariant Call(const QString& function, const QVariantList& args,
                  const QString& service = QStringLiteral("srvClient"))
    {
        return m_client->Client.Request(service, QString(), function, args);
    }

    // Stays null when SetUp was skipped; the test body does not run then.
    std::unique_ptr<TTestClient> m_client;
};

TEST_P(ClientServicesTest, LoadPersonalClientGivesTheRowItsConvictionsAndTheBadRiskOfItsLicence)
{
    QV_REQUIRE_DATABASE(*m_db);
    Exec(
        QStringLiteral("insert into \"Bad Risk\" (\"Licence No\", \"Surname\", \"Reason\") values ('PARKE853145A99XY', "
                       "'PARKER', 'Unpaid damage')"));
    // The reply has four parts in a fixed order: a status, then the client, the convictions and
    // the bad risks, the last three as tables packed in a variant. ASSERT stops the test on
    // another size, since the lines below index into the list.
    const QVariantList reply = Call(QStringLiteral("LOADPERSONALCLIENT"), {QStringLiteral("#C1001")}).toList();
    ASSERT_EQ(reply.size(), 4);
    EXPECT_EQ(reply[0].toString(), QStringLiteral("OK"));
    TkbmMemTable client, convictions, badRisk;
    client.LoadFromVariant(reply[1]);
    convictions.LoadFromVariant(reply[2]);
    badRisk.LoadFromVariant(reply[3]);
    ASSERT_EQ(client.RecordCount(), 1);
    EXPECT_EQ(client.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("PARKER"));
    EXPECT_EQ(convictions.RecordCount(), 1);
    ASSERT_EQ(badRisk.RecordCount(), 1);
    EXPECT_EQ(badRisk.FieldByName(QStringLiteral("Reason"))->AsString(), QStringLiteral("Unpaid damage"));

    // A client without a licence number does not pick up a bad-risk row kept under an empty one.
    Exec(QStringLiteral("insert into \"Bad Risk\" (\"Licence No\", \"Surname\") values ('', 'NOBODY')"));
    // badRisk still holds the PARKER row from above, so the zero count also needs LoadFromVariant
    // to replace the old content and not add to it.
    const QVariantList company = Call(QStringLiteral("LOADPERSONALCLIENT"), {QStringLiteral("#C1002")}).toList();
    ASSERT_EQ(company.size(), 4);
    badRisk.LoadFromVariant(company[3]);
    EXPECT_EQ(badRisk.RecordCount(), 0);
    // An unknown number is no error here: the reply keeps its four parts and the client table is
    // empty. Callers have to look at the record count.
    const QVariantList unknown = Call(QStringLiteral("LOADPERSONALCLIENT"), {QStringLiteral("#NOSUCH")}).toList();
    ASSERT_EQ(unknown.size(), 4);
    client.LoadFromVariant(unknown[1]);
    EXPECT_EQ(client.RecordCount(), 0);
}

TEST_P(ClientServicesTest, ValidationFollowsTheModeTheMinimumAgeAndTheLicenceExpiry)
{
    // VALIDATECLIENT takes the client, the mode, the minimum age and the second insurer flag in
    // that order, and answers a pair: whether the client is valid, and a warning text.
    QV_REQUIRE_DATABASE(*m_db);
    const QDate today = QDate::currentDate();
    // #C1001 is complete up to mode 2; without an employment status mode 3 fails.
    Exec(QStringLiteral("update \"Client\" set EMPLOYMENT_STATUS = null where \"Client No\" = '#C1001'"));
    // WarningPart is a piece the warning has to contain. An empty one is contained in any text, so
    // the valid cases test the flag alone.
    struct Case
    {
        const char* Client;
        int Mode;
        int MinimumAge;
        bool SecondInsurer;
        bool Valid;
        const char* WarningPart;
    };
    // Neighbouring cases differ in one thing where possible. #C1001 passes mode 2 at a minimum age
    // of 21 and fails at 99. Mode 2 with the second insurer flag asks for EMPLOYMENT_STATUS just
    // as mode 3 does, though mode 2 without the flag does not.
    const Case cases[] = {
        {"#C1001", 1, 0, false, true, ""},
        {"#C1001", 2, 21, false, true, ""},
        {"#C1001", 2, 99, false, false, "minimum age of 99"},
        {"#C1001", 3, 0, false, false, "EMPLOYMENT_STATUS"},
        {"#C1001", 2, 0, true, false, "EMPLOYMENT_STATUS"},
        {"#C1002", 2, 0, false, true, ""},
        {"#NOSUCH", 1, 0, false, false, "not found"},
        {"#C1003", 0, 0, false, true, ""},
    };
    // A wrong reply size ends the whole test, as reply[0] and reply[1] would be out of range; a
    // wrong answer is noted and the next case still runs.
    for (const Case& c : cases) {
        const QVariantList reply = Call(QStringLiteral("VALIDATECLIENT"),
                                        {QString::fromLatin1(c.Client), c.Mode, c.MinimumAge, c.SecondInsurer})
                                       .toList();
        ASSERT_EQ(reply.size(), 2) << c.Client << c.Mode;
        EXPECT_EQ(reply[0].toBool(), c.Valid)
            << c.Client << " mode " << c.Mode << " " << reply[1].toString().toStdString();
        EXPECT_TRUE(reply[1].toString().contains(QString::fromLatin1(c.WarningPart)))
            << reply[1].toString().toStdString();
    }

    // An expired licence fails a check-out, except where the company runs a courtesy system
    // (which does not ask for licences at all); a missing contact address fails both.
    Exec(QStringLiteral("update \"Client\" set \"Expiry Date\" = :d where \"Client No\" = '#C1003'"),
         {Serial(today.addDays(-1))});
    // The licence ran out yesterday, the nearest date that counts as expired whatever day the test
    // runs.
    EXPECT_FALSE(
        Call(QStringLiteral("VALIDATECLIENT"), {QStringLiteral("#C1003"), 2, 0, false}).toList().value(0).toBool());
    // The same expired licence passes in mode 1, so the failure above comes from the mode 2 check
    // and not from the client as a whole.
    EXPECT_TRUE(
        Call(QStringLiteral("VALIDATECLIENT"), {QStringLiteral("#C1003"), 1, 0, false}).toList().value(0).toBool());
    // The setting is written while the client stays connected, and the next call has to see it. A
    // server that kept the configuration from an earlier call would fail the next expectation.
    Exec(
        QStringLiteral("insert into configuration (configuration_name, configuration_value) values "
                       "('GENERAL_COURTESY_SYSTEM', 'True')"));
    EXPECT_TRUE(
        Call(QStringLiteral("VALIDATECLIENT"), {QStringLiteral("#C1003"), 2, 0, false}).toList().value(0).toBool());
    // The address goes last, with the courtesy setting still on. That shows the setting lifts the
    // licence check alone and leaves the other checks of mode 2 in force.
    Exec(QStringLiteral("update \"Client\" set \"Contact Address1\" = null where \"Client No\" = '#C1003'"));
    EXPECT_FALSE(
        Call(QStringLiteral("VALIDATECLIENT"), {QStringLiteral("#C1003"), 2, 0, false}).toList().value(0).toBool());
}

TEST_P(ClientServicesTest, DriverValidationTakesTheMinimumAgeBeforeTheMode)
{
    // VALIDATEADDDRIVER answers a bare boolean, not a pair, and its second and third arguments
    // stand the other way round from VALIDATECLIENT.
    QV_REQUIRE_DATABASE(*m_db);
    // #C1004 was born in 1978: old enough for 25, not for 60. Mode and age swapped would
    // read mode 25 and age 2.
    EXPECT_TRUE(Call(QStringLiteral("VALIDATEADDDRIVER"), {QStringLiteral("#C1004"), 25, 2, false}).toBool());
    EXPECT_FALSE(Call(QStringLiteral("VALIDATEADDDRIVER"), {QStringLiteral("#C1004"), 60, 2, false}).toBool());
    // A minimum age of 0 takes age out of the question, so the two calls below differ in the mode
    // alone: mode 2 asks for the occupation, mode 1 does not.
    Exec(QStringLiteral("update \"Client\" set \"Occupation\" = null where \"Client No\" = '#C1004'"));
    EXPECT_FALSE(Call(QStringLiteral("VALIDATEADDDRIVER"), {QStringLiteral("#C1004"), 0, 2, false}).toBool());
    EXPECT_TRUE(Call(QStringLiteral("VALIDATEADDDRIVER"), {QStringLiteral("#C1004"), 0, 1, false}).toBool());
}

TEST_P(ClientServicesTest, PhotoAndDuplicateDriverQuestions)
{
    QV_REQUIRE_DATABASE(*m_db);
    EXPECT_EQ(Call(QStringLiteral("PHOTOPRESENT"), {QStringLiteral("#C1001")}).toList(),
              (QVariantList{QStringLiteral("OK"), false}));
    // Six bytes that merely start like a JPEG are enough, since the service is asked for presence
    // and not for a readable picture. The letter j ends the escape \xd8; a letter from a to f
    // there would be read as part of it.
    Exec(QStringLiteral("update \"Client\" set \"Mug Shot\" = :p where \"Client No\" = '#C1001'"),
         {QByteArray("\xff\xd8jpeg")});
    EXPECT_EQ(Call(QStringLiteral("PHOTOPRESENT"), {QStringLiteral("#C1001")}).toList(),
              (QVariantList{QStringLiteral("OK"), true}));

    Exec(QStringLiteral(
        "insert into \"Additional Driver\" (\"AddDrv No\", \"Booking No\", \"Client No\", \"FullDetsRequired\") "
        "values ('#AD1', 'B100', '#C1003', -1)"));
    // One driver row and three questions: the pair that exists, then the same booking with another
    // client, then another booking with the same client. Both parts therefore have to match.
    EXPECT_TRUE(
        Call(QStringLiteral("CHECKDUPLICATEADDDRIVER"), {QStringLiteral("B100"), QStringLiteral("#C1003")}).toBool());
    EXPECT_FALSE(
        Call(QStringLiteral("CHECKDUPLICATEADDDRIVER"), {QStringLiteral("B100"), QStringLiteral("#C1004")}).toBool());
    EXPECT_FALSE(
        Call(QStringLiteral("CHECKDUPLICATEADDDRIVER"), {QStringLiteral("B101"), QStringLiteral("#C1003")}).toBool());
}

TEST_P(ClientServicesTest, AccountTotalsTakeTheAccountAsAParsedLiteral)
{
    QV_REQUIRE_DATABASE(*m_db);
    // The account starts with totals of 7 so that the result shows whether they are replaced or
    // added to: 100 is right, 107 would mean the old value was kept.
    Exec(
        QStringLiteral("insert into \"Account\" (\"Client No\", \"Account No\", BOOKED_TOTAL, ON_HIRE_TOTAL) values "
                       "('#C1001', 'O''NEIL', 7, 7)"));
    Exec(QStringLiteral("update \"Client\" set \"Account No\" = 'O''NEIL' where \"Client No\" = '#C1001'"));
    // The status decides which total an amount joins. B3 is the one booking not marked as an
    // account booking, so its 9 stays out and #C1001 has 100 booked, not 109.
    const char* bookings[][4] = {{"B1", "#C1001", "BOOKING", "100"},
                                 {"B2", "#C1001", "ON HIRE", "40.5"},
                                 {"B3", "#C1001", "BOOKING", "9"},
                                 {"B4", "#C1002", "BOOKING", "250"},
                                 {"B5", "#C1002", "ON HIRE", "30"}};
    // The flag column holds -1 for true and 0 for false; B3 gets the 0.
    for (const auto& b : bookings)
        Exec(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Client No\", \"Status\", \"Net Total\", \"Cust "
                            "is an Account\") "
                            "values (:b, :c, :s, :n, :a)"),
             {QString::fromLatin1(b[0]), QString::fromLatin1(b[1]), QString::fromLatin1(b[2]),
              QString::fromLatin1(b[3]).toDouble(), QString::fromLatin1(b[0]) == QLatin1String("B3") ? 0 : -1});
    const QString totals =
        QStringLiteral("select \"Account No\", BOOKED_TOTAL, ON_HIRE_TOTAL from \"Account\" order by \"Client No\"");

    // Unposted invoices count, posted ones do not.
    const char* invoices[][3] = {{"inv-1", "60", "0"}, {"inv-2", "-15.5", "0"}, {"inv-3", "99", "-1"}};
    // The two unposted invoices give 60 - 15.5 = 44.5, so a negative invoice lowers the sum. The
    // posted 99 would make it 143.5.
    for (const auto& i : invoices)
        Exec(
            QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"ClientNo\", \"GrossTotal\", \"Invs Posted\") "
                           "values (:i, '#C1001', :g, :p)"),
            {QString::fromLatin1(i[0]), QString::fromLatin1(i[1]).toDouble(), QString::fromLatin1(i[2]).toInt()});

    // The argument is a quoted SQL literal, quotes included: 'O''NEIL' names the account O'NEIL.
    // #C1002 keeps 0 and 0 although it has bookings of 250 and 30, which shows that the named
    // account alone was recalculated.
    Call(QStringLiteral("UPDATE_ACCOUNTS_TOTALS"), {QStringLiteral("'O''NEIL'")}, QStringLiteral("SVC_BKINVMAN"));
    EXPECT_EQ(Rows(totals), QStringLiteral("O'NEIL|100|40.5;#C1002|0|0"));
    EXPECT_EQ(Rows(QStringLiteral("select INVOICED_NOT_POSTED from \"Account\" where \"Account No\" = 'O''NEIL'")),
              QStringLiteral("44.5"));
    // Without an account name the call also brings #C1002 up to date.
    Call(QStringLiteral("UPDATE_ACCOUNTS_TOTALS"), {QString()}, QStringLiteral("SVC_BKINVMAN"));
    EXPECT_EQ(Rows(totals), QStringLiteral("O'NEIL|100|40.5;#C1002|250|30"));

    // Text that is not one literal changes nothing.
    for (const char* bad : {"'O'NEIL'", "O'NEIL", "'x' or '1'='1'", "'unterminated"})
        EXPECT_THROW(
            Call(QStringLiteral("UPDATE_ACCOUNTS_TOTALS"), {QString::fromLatin1(bad)}, QStringLiteral("SVC_BKINVMAN")),
            EMWServerError)
            << bad;
    EXPECT_EQ(Rows(totals), QStringLiteral("O'NEIL|100|40.5;#C1002|250|30"));
}

// The accounting package's table: "Name", "Limit", "Balance"; a null amount stays null.
QByteArray AccountLimits(const QList<QVariantList>& ARows)
{
    TkbmMemTable table;
    // AppendRecord fills the fields by position, so the rows below give the limit before the
    // balance. The tests read the stored columns the other way round, balance first.
    table.FieldDefs().Add(QStringLiteral("Name"), ftString, 50);
    table.FieldDefs().Add(QStringLiteral("Limit"), ftCurrency);
    table.FieldDefs().Add(QStringLiteral("Balance"), ftCurrency);
    table.Open();
    for (const QVariantList& row : ARows)
        table.AppendRecord(row);
    return table.SaveToByteArray();
}

QVariant Money(const char* AText)
{
    Currency value;
    EXPECT_TRUE(Currency::TryParse(QString::fromLatin1(AText), value)) << AText;
    return QVariant::fromValue(value);
}

TEST_P(ClientServicesTest, AccountLimitsSetTheBalanceAndLimitOfEachMatchedAccountAndCountTheRowsThatMatched)
{
    QV_REQUIRE_DATABASE(*m_db);
    // Each account starts with a balance of 1 and a limit of 2, values that make an untouched
    // column easy to tell. acc2 is kept in lower case and SHARED stands twice, for the matching
    // rules tried below.
    const char* accounts[][2] = {{"#CA1", "ACC1"}, {"#CA2", "acc2"}, {"#CA3", "SHARED"}, {"#CA4", "SHARED"},
                                 {"#CA5", "KEEP"}};
    for (const auto& a : accounts)
        Exec(QStringLiteral("insert into \"Account\" (\"Client No\", \"Account No\", \"Balance\", \"Credit Limit\") "
                            "values (:c, :a, 1, 2)"),
             {QString::fromLatin1(a[0]), QString::fromLatin1(a[1])});
    const QString stored = QStringLiteral(
        "select \"Client No\", \"Balance\", \"Credit Limit\" from \"Account\" where \"Client No\" like '#CA%' "
        "order by \"Client No\"");
    namespace L = ClientServiceContract::UpdateAccountLimits;
    // Service, version, function and argument layout come from the contract, so the test calls
    // exactly what a client built on the contract would call.
    auto send = [this](const QByteArray& ATable) {
        return m_client->Client.Request(L::Call.Service(), L::Call.Version(), L::Call.Function(), L::Args(ATable));
    };

    // Blanks and letter case aside; a shared number updates both accounts and counts once; an
    // unknown or empty reference and text that reads like SQL change nothing; a null keeps.
    const QVariant reply =
        send(AccountLimits({{QStringLiteral("ACC1"), Money("120.5"), Money("120.5")},
                            {QStringLiteral(" Acc2 "), Money("5000"), Money("-12.3456")},
                            {QStringLiteral("SHARED"), Money("10"), Money("20")},
                            {QStringLiteral("NOPE"), Money("1"), Money("1")},
                            {QString(), Money("1"), Money("1")},
                            {QStringLiteral("x' or '1'='1"), Money("1"), Money("1")},
                            {QStringLiteral("KEEP"), QVariant(), Money("7.25")}}));
    // Counts the sent rows that found an account, not the accounts changed: ACC1, Acc2, SHARED and
    // KEEP make 4 of the seven rows, while five accounts were updated.
    EXPECT_EQ(reply.toInt(), 4);
    // For #CA2 the row gave a limit of 5000 and a balance of -12.3456, read here as -12.3456|5000.
    // #CA5 was sent no limit, so it keeps 2 and takes the balance 7.25.
    EXPECT_EQ(Rows(stored),
              QStringLiteral("#CA1|120.5|120.5;#CA2|-12.3456|5000;#CA3|20|10;#CA4|20|10;#CA5|7.25|2"));
    // An account that no row names. Had the reference with quotes been read as a condition, this
    // one would now hold 1 and 1.
    EXPECT_EQ(Rows(QStringLiteral("select \"Balance\", \"Credit Limit\" from \"Account\" where \"Client No\" = "
                                  "'#C1002'")),
              QStringLiteral("0|5000"));

    // An empty table updates nothing and answers zero.
    EXPECT_EQ(send(AccountLimits({})).toInt(), 0);

    // The branch role holds no import of account data: refused, nothing changed.
    m_server->SeedDemoUsers();
    // The order matters: the users have to be seeded before the password of branch can be set, and
    // the password has to be set before the logon that uses it.
    auto branch = NewClient(true, false);
    SetTestPassword(*m_server, QStringLiteral("branch"), QStringLiteral("known password of branch"));
    branch->Pool.Call(QStringLiteral("PortalUserService"), QString(), QStringLiteral("LOGON"),
                      {QStringLiteral("branch"), QStringLiteral("known password of branch")});
    EXPECT_THROW(branch->Client.Request(L::Call.Service(), L::Call.Version(), L::Call.Function(),
                                        L::Args(AccountLimits({{QStringLiteral("ACC1"), Money("1"), Money("1")}}))),
                 EMWServerError);
    // Read through the first client, whose rights the logon of branch does not touch. The refused
    // row would have set the balance to 1.
    EXPECT_EQ(Rows(QStringLiteral("select \"Balance\" from \"Account\" where \"Client No\" = '#CA1'")),
              QStringLiteral("120.5"));
}

// An amount beyond what a money column keeps refuses the whole table by the field's name.
TEST_P(ClientServicesTest, AccountLimitsBeyondAMoneyColumnAreRefusedByNameAndChangeNothing)
{
    QV_REQUIRE_DATABASE(*m_db);
    for (const char* a : {"#CB1", "#CB2"})
        Exec(QStringLiteral("insert into \"Account\" (\"Client No\", \"Account No\", \"Balance\", \"Credit Limit\") "
                            "values (:c, :c, 1, 2)"),
             {QString::fromLatin1(a)});
    namespace L = ClientServiceContract::UpdateAccountLimits;
    // Amounts are kept as text for Money; Field is the column name the refusal has to mention.
    struct Case
    {
        const char* Limit;
        const char* Balance;
        const char* Field;
    };
    // Each case has one amount too large, once positive in the balance and once negative in the
    // limit. The message has to name the database column Credit Limit, although the sent table
    // calls that field Limit.
    for (const Case& c : {Case{"10", "600000000000", "Balance"}, Case{"-600000000000", "10", "Credit Limit"}}) {
        QString error;
        // If nothing is thrown, error stays empty and the check for the field name fails, so a
        // table accepted by mistake does not pass unnoticed.
        try {
            m_client->Client.Request(L::Call.Service(), L::Call.Version(), L::Call.Function(),
                                     L::Args(AccountLimits({{QStringLiteral("#CB1"), Money("5"), Money("6")},
                                                            {QStringLiteral("#CB2"), Money(c.Limit), Money(c.Balance)}})));
        } catch (const EMWServerError& e) {
            error = e.Message();
        }
        EXPECT_TRUE(error.contains(QLatin1String(c.Field))) << c.Field << ": " << qPrintable(error);
        // The row for #CB1 fits and comes first, yet it has to stay at 1 and 2 as well: the table
        // is taken as a whole or not at all.
        EXPECT_EQ(Rows(QStringLiteral("select \"Client No\", \"Balance\", \"Credit Limit\" from \"Account\" where "
                                      "\"Client No\" like '#CB%' order by \"Client No\"")),
                  QStringLiteral("#CB1|1|2;#CB2|1|2"))
            << c.Field;
    }
}

} // namespace

// BackendName supplies the name under which each backend's run is listed.
INSTANTIATE_TEST_SUITE_P(Backends, ClientServicesTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);
