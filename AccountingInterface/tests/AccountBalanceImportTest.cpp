/*
 * Tests the import of account balances from a chosen text file, from splitting a line to the
 * stored amounts. Choose() writes the file and scripts the file dialog to return it; the module
 * then reads the rows into a memory table, sends them to the server and marks the file as
 * processed. The tests check these stages through the table, the recorded messages, the Account
 * rows and the bytes of the file. The database tests run once for each backend; the line test
 * needs none.
 */
#include "PostingFixture.h"

#include "AccountingInterface/UdmAccountBalanceSageLine100.h"
#include "AppServer/ServerValues.h"
#include "Common/uQVExceptions.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/Dialogs.h"
#include "vcl/Currency.h"

#include <QFile>

namespace {

Currency Money(const char* AText)
{
    Currency value;
    EXPECT_TRUE(Currency::TryParse(QString::fromLatin1(AText), value)) << AText;
    return value;
}

// The rows of mtAccData as "Name|Limit|Balance;...".
QString Rows(TkbmMemTable* ATable)
{
    // Limit comes before balance here, the reverse of the file and of Stored(): the line
    // "ACC1,150.00,2000" reads back as "ACC1|2000|150".
    QStringList rows;
    for (ATable->First(); !ATable->Eof(); ATable->Next())
        rows << ATable->FieldByName(QStringLiteral("Name"))->AsString() + QLatin1Char('|')
                    + ATable->FieldByName(QStringLiteral("Limit"))->AsCurrency().ToString() + QLatin1Char('|')
                    + ATable->FieldByName(QStringLiteral("Balance"))->AsCurrency().ToString();
    return rows.join(QLatin1Char(';'));
}

class AccountBalanceImportTest : public PostingBackendTest
{
protected:
    // A balance file in the test's folder, chosen in the file dialog.
    QString Choose(const QByteArray& AContent)
    {
        m_file = Folder(QStringLiteral("balances.csv"));
        EXPECT_TRUE(WriteTestFile(m_file, AContent));
        // Replaces whatever dialog script was there, such as the one for a missing file in an
        // earlier step.
        m_presenter.OnFile = [this](const TFileDialogRequest&) { return m_file; };
        return m_file;
    }

    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const TMessageRequest& m : m_presenter.Messages)
            texts << m.Text;
        return texts;
    }

    void AddAccounts(std::initializer_list<const char*> ANumbers)
    {
        // Client numbers restart at #CB1 with each call, so a test adds all its accounts in one
        // call to keep them distinct.
        int n = 0;
        for (const char* number : ANumbers)
            Sql(QStringLiteral("insert into \"Account\" (\"Client No\", \"Account No\", \"Balance\", \"Credit Limit\") "
                               "values (:c, :a, 0, 0)"),
                {QStringLiteral("#CB%1").arg(++n), QString::fromLatin1(number)});
    }

    QString Stored(const char* ANumber)
    {
        const QList<QVariantList> rows =
            SelectRows(QStringLiteral("select \"Balance\", \"Credit Limit\" from \"Account\" where \"Account No\" = :a"),
                       {QString::fromLatin1(ANumber)});
        // A marker instead of an empty text, so a missing account cannot pass for one with blank
        // amounts.
        if (rows.isEmpty())
            return QStringLiteral("<none>");
        return MoneyOf(rows[0][0]).ToString() + QLatin1Char('|') + MoneyOf(rows[0][1]).ToString();
    }

    // Declared before m_scope, which refers to it: members are destroyed in reverse, so the scope
    // ends while the presenter still exists.
    TScriptedDialogPresenter m_presenter;
    TDialogPresenterScope m_scope{m_presenter};
    QString m_file;
};

TEST(AccountBalanceLineTest, EachValueIsTheTextUpToTheNextCommaOrAllThatRemains)
{
    struct Case
    {
        const char* Line;
        QStringList Values;
    };
    // The last piece is reused when no comma is left: "ACC1,120.50" yields 120.50 as second and
    // third value. A trailing comma uses up the rest, so "ACC1,," gives empty values, and text
    // after a third comma is dropped.
    const Case cases[] = {
        {"ACC1,150.00,2000", {"ACC1", "150.00", "2000"}},
        {"ACC1,120.50", {"ACC1", "120.50", "120.50"}},
        {"ACC1", {"ACC1", "ACC1", "ACC1"}},
        {",10,20", {"", "10", "20"}},
        {"A,B,C,D", {"A", "B", "C"}},
        {"ACC1,,", {"ACC1", "", ""}},
        {"", {"", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TdmAccountBalanceSageLine100::LineValues(QString::fromLatin1(c.Line)), c.Values) << c.Line;
}

TEST_P(AccountBalanceImportTest, LinesAreReadUpToTheFirstEmptyReferenceAndAWrongAmountIsAnErrorOfItsLine)
{
    struct Case
    {
        const char* What;
        QByteArray File;
        const char* Rows;
        int Errors;
    };
    // The expected rows are in the order of Rows(), limit then balance. An empty reference, a
    // blank line or the end-of-file character ends the reading, so ACC2 after it is missing, while
    // a wrong amount costs just its own line and ACC2 is still read.
    const Case cases[] = {
        {"one amount is both", "ACC1,120.50\r\n", "ACC1|120.5|120.5", 0},
        {"balance then limit, blanks trimmed", " ACC1 ,150.00,2000\r\nACC2,-5,0\r\n", "ACC1|2000|150;ACC2|0|-5", 0},
        {"a blank line ends", "ACC1,1,2\r\n\r\nACC2,3,4\r\n", "ACC1|2|1", 0},
        {"an empty reference ends", "ACC1,1,2\n,10,20\nACC2,3,4\n", "ACC1|2|1", 0},
        {"the end-of-file character ends", "ACC1,1,2\r\n\x1a\r\nACC2,3,4\r\n", "ACC1|2|1", 0},
        {"no lines", "", "", 0},
        {"a balance that is no number", "ACC1,abc,10\r\nACC2,3,4\r\n", "ACC2|4|3", 1},
        {"an empty limit", "ACC1,12,\r\nACC2,3,4\r\n", "ACC2|4|3", 1},
    };
    for (const Case& c : cases) {
        // The presenter outlives the loop, so messages of the case before would spoil the count.
        m_presenter.Messages.clear();
        const QString file = Choose(c.File);
        TdmAccountBalanceSageLine100 module(nullptr, &m_app->Client());
        module.ReadBalanceFile();
        EXPECT_EQ(Rows(module.mtAccData()), QString::fromLatin1(c.Rows)) << c.What;
        // Fatal, because the check below indexes the first message.
        ASSERT_EQ(m_presenter.Messages.size(), c.Errors) << c.What;
        if (c.Errors)
            EXPECT_TRUE(m_presenter.Messages[0].Text.contains(QLatin1String("is not a number")))
                << m_presenter.Messages[0].Text.toStdString();
        // Reading alone marks nothing.
        EXPECT_EQ(ReadTestFile(file), c.File) << c.What;
    }
}

TEST_P(AccountBalanceImportTest, TheChooserCancelledAMissingFileAndAProcessedFileAreRefusedBeforeAnythingIsSent)
{
    {
        TdmAccountBalanceSageLine100 module(nullptr, &m_app->Client());
        m_presenter.OnFile = [](const TFileDialogRequest&) { return QString(); };
        // The inner try checks the text and rethrows, so the macro can still see the type; without
        // the rethrow it would report that nothing was thrown.
        EXPECT_THROW(
            {
                try {
                    module.ReadBalanceFile();
                } catch (const EQVException& e) {
                    EXPECT_EQ(e.Message(), QStringLiteral("No File Selected"));
                    throw;
                }
            },
            EQVException);
        ASSERT_EQ(m_presenter.FileRequests.size(), 1);
        EXPECT_EQ(m_presenter.FileRequests[0].Filter, QStringLiteral("Text files|*.CSV;*.TXT;"));
        EXPECT_FALSE(m_presenter.FileRequests[0].Save);
    }
    {
        TdmAccountBalanceSageLine100 module(nullptr, &m_app->Client());
        m_presenter.OnFile = [this](const TFileDialogRequest&) { return Folder(QStringLiteral("none.csv")); };
        try {
            module.ReadBalanceFile();
            ADD_FAILURE() << "a missing file was read";
        } catch (const EQVException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("File does not exist"));
        }
    }
    // The account exists with zero amounts, so a row sent by mistake would show as 5 and 6 instead
    // of 0|0.
    AddAccounts({"ACC1"});
    const QByteArray processed = "Processed at 19/12/2026 10:00:00\r\nACC1,5,6\r\n";
    Choose(processed);
    TdmAccountBalanceSageLine100 module(nullptr, &m_app->Client());
    try {
        module.ImportAccountBalances();
        ADD_FAILURE() << "a processed file was imported";
    } catch (const EQVException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("File has already been processed. Processed at 19/12/2026 10:00:00"));
    }
    EXPECT_EQ(module.mtAccData()->RecordCount(), 0);
    EXPECT_EQ(Stored("ACC1"), QStringLiteral("0|0"));
    EXPECT_EQ(ReadTestFile(m_file), processed);
}

TEST_P(AccountBalanceImportTest, AnImportUpdatesTheMatchedAccountsReportsTheCountsAndMarksTheFileProcessed)
{
    AddAccounts({"ACC1", "ACC2", "ACC3"});
    // Three references match and two do not; ACC1 has one amount, which becomes balance and limit
    // alike.
    const QByteArray content = "ACC1,120.50\r\nACC2,150.00,2000\r\nNOPE1,1,1\r\nACC3,-7.25,0\r\nNOPE2,1,1\r\n";
    Choose(content);
    TdmAccountBalanceSageLine100 module(nullptr, &m_app->Client());
    module.ImportAccountBalances();
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Updated 3 account(s). 2 not found in QuorVel.")});
    EXPECT_EQ(Stored("ACC1"), QStringLiteral("120.5|120.5"));
    EXPECT_EQ(Stored("ACC2"), QStringLiteral("150|2000"));
    EXPECT_EQ(Stored("ACC3"), QStringLiteral("-7.25|0"));
    const QByteArray marked = ReadTestFile(m_file);
    EXPECT_TRUE(marked.startsWith("Processed at ")) << marked.toStdString();
    // The mark is a line put before the content, which itself stays byte for byte.
    EXPECT_TRUE(marked.endsWith("\r\n" + content)) << marked.toStdString();

    // The marked file is refused the next time, and nothing is sent again.
    Sql(QStringLiteral("update \"Account\" set \"Balance\" = 0"));
    TdmAccountBalanceSageLine100 again(nullptr, &m_app->Client());
    EXPECT_THROW(again.ImportAccountBalances(), EQVException);
    // The 0 comes from the update above and the limit from the first import; a second send would
    // have restored 120.5 as the balance.
    EXPECT_EQ(Stored("ACC1"), QStringLiteral("0|120.5"));
}

TEST_P(AccountBalanceImportTest, AnEmptyFileReportsNoneUpdated)
{
    Choose(QByteArray());
    TdmAccountBalanceSageLine100 module(nullptr, &m_app->Client());
    module.ImportAccountBalances();
    // With no unmatched reference the sentence about accounts not found is left out. The file is
    // marked even though it held no rows.
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Updated 0 account(s).")});
    EXPECT_TRUE(ReadTestFile(m_file).startsWith("Processed at "));
}

TEST_P(AccountBalanceImportTest, AServerErrorLeavesTheFileUnmarkedSoItCanBeImportedAgain)
{
    const QByteArray content = "ACC1,5,6\r\n";
    Choose(content);
    // The user now has the branch role, which holds no import: the server refuses the call.
    Sql(QStringLiteral("update portal_user_profiles set role_id = 'ROLE-BRANCH' where user_id = 'USR-TEST'"));
    TdmAccountBalanceSageLine100 module(nullptr, &m_app->Client());
    // The mark must follow the server's answer: were it written first, this file would be refused
    // at the next try although nothing was stored.
    EXPECT_THROW(module.ImportAccountBalances(), Exception);
    EXPECT_TRUE(MessageTexts().isEmpty());
    EXPECT_EQ(ReadTestFile(m_file), content);
}

} // namespace

// The parameter picks the database; the name function gives readable test names in place of
// indexes.
INSTANTIATE_TEST_SUITE_P(Backends, AccountBalanceImportTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });
