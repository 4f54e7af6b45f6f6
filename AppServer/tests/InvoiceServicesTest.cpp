/*
 * Calls the server's invoice services as a client would and reads the tables afterwards to see
 * what they changed. AddInvoice stores a header with one line, a service is then called by name,
 * and Count and Value look at the rows left behind. The recurring rule is that a list of ids is
 * handled completely or not at all, so a refused call is followed by a check that nothing changed.
 * Services report a refusal as false; consolidating an invoice again raises an error instead.
 */
#include "InvoiceServerFixture.h"
#include "ServerStatements.h"

#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "memtable/kbmStreamFormat.h"
#include "middleware/mwClientQuery.h"
#include "middleware/mwExceptions.h"

#include <QMutex>

#include <algorithm>
#include <functional>

namespace {

class InvoiceServicesTest : public InvoiceServerTest
{
protected:
    // An invoice with one line; type 1 with interim_billed for an interim bill.
    void AddInvoice(const QString& id, int type, const QString& number = QString(),
                    const QString& client = QStringLiteral("C1"), int consolidate = 0, const QString& event = QString(),
                    int posted = 0)
    {
        // All ten values go into one arg call, which replaces the placeholders in a single pass,
        // so a percent sign in a value is not taken for another placeholder. Only the id has its
        // quotes doubled; number, client and event must hold none.
        Exec(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\", "
                            "\"Site_ID\", \"InvoiceDate\", "
                            "\"FromDate\", \"ToDate\", \"NetTotal\", \"VATAmount\", \"GrossTotal\", \"Invs Posted\", "
                            "interim_billed, "
                            "consolidate_invoice, SCHEDULED_EVENT_ID) values ('%1', '%2', %3, '%4', 'HQ', 45000, %5, "
                            "%6, 10, 2, 12, %7, %8, %9, '%10')")
                 .arg(QString(id).replace(u'\'', QStringLiteral("''")), number, QString::number(type), client,
                      QString::number(45000 + m_dates), QString::number(45010 + m_dates), QString::number(posted),
                      type == 1 ? QStringLiteral("-1") : QStringLiteral("0"), QString::number(consolidate), event));
        // In this table "InvoiceNo" holds the header's INVOICE_ID, not its printed number, which
        // is why the checks on lines below compare it with ids.
        Exec(QStringLiteral("insert into \"Invoice Item\" (\"InvoiceItem\", \"InvoiceNo\", \"Item_Ref\", \"NetTotal\") "
                            "values ('L%1', '%2', 'RENT', 10)")
                 .arg(++m_lines)
                 .arg(QString(id).replace(u'\'', QStringLiteral("''"))));
        // Each invoice starts five days after the one before: the first runs from 45000 to 45010,
        // the second from 45005 to 45015. The earliest start and the latest end thus belong to
        // different invoices.
        m_dates += 5;
    }

    // Both arguments are spliced in as SQL, so quoted table names and literals have to arrive
    // ready made.
    QString Count(const QString& table, const QString& where)
    {
        return Value(QStringLiteral("select count(*) from %1 where %2").arg(table, where));
    }

    // Numbers the lines L1, L2 and so on across all invoices of a test.
    int m_lines = 0;
    int m_dates = 0;
};

TEST_P(InvoiceServicesTest, CancelDeletesOnlyAnUnnumberedUnpostedInvoiceNamedByOneLiteral)
{
    // #1 and O'Neil have neither number nor posting and can be cancelled; #2 is numbered and #4 is
    // posted.
    AddInvoice(QStringLiteral("#1"), 3);
    AddInvoice(QStringLiteral("#2"), 3, QStringLiteral("INV7"));
    AddInvoice(QStringLiteral("O'Neil"), 10);
    AddInvoice(QStringLiteral("#4"), 10, QString(), QStringLiteral("C1"), 0, QString(), -1);
    // The argument is an SQL literal with its quotes, so a quote inside the id is doubled. The
    // order matters: the refused forms that mention #1 run while it still exists, so their false
    // cannot come from a missing invoice. The valid '#1' is last.
    const struct
    {
        const char* Case;
        const char* Arg;
        bool Result;
    } cases[] = {
        {"numbered", "'#2'", false},
        {"posted", "'#4'", false},
        {"unknown", "'#99'", false},
        {"not a literal", "#1", false},
        {"a literal followed by SQL", "'#1' OR 1=1", false},
        {"two ids", "'#1','#2'", false},
        {"a quote inside the id", "'O''Neil'", true},
        {"unnumbered", "'#1'", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call(QStringLiteral("CancelInvoice"), {QString::fromLatin1(c.Arg)}).toBool(), c.Result) << c.Case;
    // The refused calls left both headers in place, and the checks on the lines further down show
    // that lines stay or go with their header.
    EXPECT_EQ(Count(QStringLiteral("\"Invoice Header\""), QStringLiteral("INVOICE_ID in ('#2', '#4')")),
              QStringLiteral("2"));
    EXPECT_EQ(Count(QStringLiteral("\"Invoice Header\""), QStringLiteral("INVOICE_ID in ('#1', 'O''Neil')")),
              QStringLiteral("0"));
    EXPECT_EQ(Count(QStringLiteral("\"Invoice Item\""), QStringLiteral("\"InvoiceNo\" in ('#1', 'O''Neil')")),
              QStringLiteral("0"));
    EXPECT_EQ(Count(QStringLiteral("\"Invoice Item\""), QStringLiteral("\"InvoiceNo\" in ('#2', '#4')")),
              QStringLiteral("2"));
}

TEST_P(InvoiceServicesTest, ConfirmNumbersEveryListedInterimBillOrNone)
{
    // #1 and #2 are interim bills, while #3 has type 3 and makes any list that names it fail.
    AddInvoice(QStringLiteral("#1"), 1);
    AddInvoice(QStringLiteral("#2"), 1);
    AddInvoice(QStringLiteral("#3"), 3);
    EXPECT_FALSE(Call(QStringLiteral("CONFIRM_PART_BILLS_SERVICE"), {QStringLiteral("'#1','#3'")}).toBool());
    // #1 comes first in the refused list and could have been numbered before #3 was met; its
    // number is still empty.
    EXPECT_EQ(Value(QStringLiteral("select \"InvoiceNo\" from \"Invoice Header\" where INVOICE_ID = '#1'")), QString());
    EXPECT_TRUE(Call(QStringLiteral("CONFIRM_PART_BILLS_SERVICE"), {QStringLiteral("'#1', '#2'")}).toBool());
    // Above the demonstration invoices' 2001 of site HQ, and the refused call above gave its number back.
    EXPECT_EQ(Value(QStringLiteral("select \"InvoiceNo\" from \"Invoice Header\" where INVOICE_ID = '#1'")),
              QStringLiteral("2002"));
    EXPECT_EQ(Value(QStringLiteral("select \"InvoiceNo\" from \"Invoice Header\" where INVOICE_ID = '#2'")),
              QStringLiteral("2003"));
    // Confirming also marks the bill as finalised, with -1 for true.
    EXPECT_EQ(Value(QStringLiteral("select FINALISED from \"Invoice Header\" where INVOICE_ID = '#2'")),
              QStringLiteral("-1"));
    // Both bills have a number by now, and a repeated confirmation must not draw another.
    EXPECT_FALSE(Call(QStringLiteral("CONFIRM_PART_BILLS_SERVICE"), {QStringLiteral("'#1'")}).toBool())
        << "already numbered";
    // Takes away the series that SetUp chose for interim bills. #5 would qualify otherwise, so its
    // refusal is due to this setting.
    Exec(QStringLiteral("update Setup set \"PBInvType\" = ''"));
    AddInvoice(QStringLiteral("#5"), 1);
    EXPECT_FALSE(Call(QStringLiteral("CONFIRM_PART_BILLS_SERVICE"), {QStringLiteral("'#5'")}).toBool())
        << "no number source";
}

TEST_P(InvoiceServicesTest, RejectDeletesTheBillsWithTheirLinesAndFreesTheirEvents)
{
    // The event that #1 refers to through its SCHEDULED_EVENT_ID.
    Exec(QStringLiteral("insert into scheduled_event (SCHEDULED_EVENT_ID, SCHEDULE_ID) values ('E1', 'S1')"));
    AddInvoice(QStringLiteral("#1"), 1, QString(), QStringLiteral("C1"), 0, QStringLiteral("E1"));
    // The number PB9 makes this bill one that can no longer be rejected, so the first call fails
    // for the whole list and #1 stays.
    AddInvoice(QStringLiteral("#2"), 1, QStringLiteral("PB9"));
    EXPECT_FALSE(Call(QStringLiteral("REJECT_PART_BILLS_SERVICE"), {QStringLiteral("'#1','#2'")}).toBool());
    EXPECT_EQ(Count(QStringLiteral("\"Invoice Header\""), QStringLiteral("INVOICE_ID = '#1'")), QStringLiteral("1"));
    EXPECT_TRUE(Call(QStringLiteral("REJECT_PART_BILLS_SERVICE"), {QStringLiteral("'#1'")}).toBool());
    EXPECT_EQ(Count(QStringLiteral("\"Invoice Header\""), QStringLiteral("INVOICE_ID = '#1'")), QStringLiteral("0"));
    EXPECT_EQ(Count(QStringLiteral("\"Invoice Item\""), QStringLiteral("\"InvoiceNo\" = '#1'")), QStringLiteral("0"));
    // Freeing the event means that its row is deleted, not merely that the link to the bill is
    // cleared.
    EXPECT_EQ(Count(QStringLiteral("scheduled_event"), QStringLiteral("SCHEDULED_EVENT_ID = 'E1'")),
              QStringLiteral("0"));
    EXPECT_EQ(Count(QStringLiteral("\"Invoice Header\""), QStringLiteral("INVOICE_ID = '#2'")), QStringLiteral("1"));
}

TEST_P(InvoiceServicesTest, ResetPutsTheSchedulesBackToResumed)
{
    // The two schedules start in different states, 5 and 7, and the second has a quote in its id
    // to test how the list is read.
    Exec(
        QStringLiteral("insert into schedule (SCHEDULE_ID, SCHEDULE_STATE, ADDITIONAL_INFORMATION) values ('S1', 5, "
                       "'Booking is VOR')"));
    Exec(QStringLiteral(
        "insert into schedule (SCHEDULE_ID, SCHEDULE_STATE, ADDITIONAL_INFORMATION) values ('S''2', 7, '')"));
    // S9 does not exist, so the list is refused and S1 keeps its state 5.
    EXPECT_FALSE(Call(QStringLiteral("RESET_SCHEDULE"), {QStringLiteral("'S1','S9'")}).toBool());
    EXPECT_EQ(Value(QStringLiteral("select SCHEDULE_STATE from schedule where SCHEDULE_ID = 'S1'")),
              QStringLiteral("5"));
    // Both end in state 2, whichever state they came from.
    EXPECT_TRUE(Call(QStringLiteral("RESET_SCHEDULE"), {QStringLiteral("'S1','S''2'")}).toBool());
    EXPECT_EQ(Value(QStringLiteral("select SCHEDULE_STATE from schedule where SCHEDULE_ID = 'S1'")),
              QStringLiteral("2"));
    // The old remark is emptied, not set to null, for which Value would give "<null>".
    EXPECT_EQ(Value(QStringLiteral("select ADDITIONAL_INFORMATION from schedule where SCHEDULE_ID = 'S1'")), QString());
    EXPECT_EQ(Value(QStringLiteral("select SCHEDULE_STATE from schedule where SCHEDULE_ID = 'S''2'")),
              QStringLiteral("2"));
}

TEST_P(InvoiceServicesTest, ConsolidateMakesOneInvoiceOfTheClientsMarkedInvoicesOrNothing)
{
    // The -1 marks an invoice for consolidation. #3 is marked as well but belongs to another
    // client, so it cannot be joined with #1.
    AddInvoice(QStringLiteral("#1"), 13, QString(), QStringLiteral("C1"), -1);
    AddInvoice(QStringLiteral("#2"), 13, QString(), QStringLiteral("C1"), -1);
    AddInvoice(QStringLiteral("#3"), 13, QString(), QStringLiteral("C2"), -1);
    // The ids are given without quotes here and with quotes further down; the service reads both
    // forms.
    const QVariantList refused = {QStringLiteral("C1"), 0.0, 0.0, 0.0, QStringLiteral("#1,#3"), QStringLiteral("HQ")};
    EXPECT_FALSE(Call(QStringLiteral("ConsolidateInvoices"), refused).toBool());
    // An empty list makes no invoice and is answered with false.
    EXPECT_FALSE(Call(QStringLiteral("ConsolidateInvoices"),
                      {QStringLiteral("C1"), 0.0, 0.0, 0.0, QString(), QStringLiteral("HQ")})
                     .toBool());
    // Neither refusal may leave a consolidated invoice, which has type 14, nor a link to one. The
    // checks name both clients, so a link on #3 would show as well.
    EXPECT_EQ(
        Count(QStringLiteral("\"Invoice Header\""), QStringLiteral("\"Type\" = 14 and \"ClientNo\" in ('C1', 'C2')")),
        QStringLiteral("0"));
    EXPECT_EQ(Count(QStringLiteral("\"Invoice Header\""),
                    QStringLiteral("RELATED_ITEM_ID is not null and \"ClientNo\" in ('C1', 'C2')")),
              QStringLiteral("0"));

    // The list is refused as a whole; the readable #1 at its start is not consolidated alone.
    const QVariantList notAList = {QStringLiteral("C1"), 46000.0, 0.0, 0.0, QStringLiteral("'#1','#2"),
                                   QStringLiteral("HQ")};
    EXPECT_FALSE(Call(QStringLiteral("ConsolidateInvoices"), notAList).toBool()) << "an unclosed quote";
    EXPECT_TRUE(Call(QStringLiteral("ConsolidateInvoices"),
                     {QStringLiteral("C1"), 46000.0, 0.0, 0.0, QStringLiteral("'#1','#2'"), QStringLiteral("HQ")})
                    .toBool());
    // Each component has a gross total of 12, so two of them make 24.
    EXPECT_EQ(Count(QStringLiteral("\"Invoice Header\""),
                    QStringLiteral("\"Type\" = 14 and \"ClientNo\" = 'C1' and \"GrossTotal\" = 24")),
              QStringLiteral("1"));
    // The new invoice spans its components: it starts with #1 at 45000 and ends with #2 at 45015.
    EXPECT_EQ(Value(QStringLiteral(
                  "select \"FromDate\" from \"Invoice Header\" where \"Type\" = 14 and \"ClientNo\" = 'C1'")),
              Value(QStringLiteral("select \"FromDate\" from \"Invoice Header\" where INVOICE_ID = '#1'")));
    EXPECT_EQ(
        Value(QStringLiteral("select \"ToDate\" from \"Invoice Header\" where \"Type\" = 14 and \"ClientNo\" = 'C1'")),
        Value(QStringLiteral("select \"ToDate\" from \"Invoice Header\" where INVOICE_ID = '#2'")));
    // The consolidated invoice's id is made by the server, so it has to be looked up; the
    // components point to it through RELATED_ITEM_ID.
    const QString key =
        Value(QStringLiteral("select INVOICE_ID from \"Invoice Header\" where \"Type\" = 14 and \"ClientNo\" = 'C1'"));
    EXPECT_EQ(Count(QStringLiteral("\"Invoice Header\""), QStringLiteral("RELATED_ITEM_ID = '%1'").arg(key)),
              QStringLiteral("2"));
    // Unlike the refusals above this one arrives as an exception whose text names the invoice that
    // already holds #1. The count that follows shows that no second one was made.
    EXPECT_EQ(Refusal([&] {
                  Call(QStringLiteral("ConsolidateInvoices"),
                       {QStringLiteral("C1"), 0.0, 0.0, 0.0, QStringLiteral("#1"), QStringLiteral("HQ")});
              }),
              QStringLiteral("Invoice #1 is already consolidated in %1").arg(key))
        << "a component belongs to one consolidated invoice";
    EXPECT_EQ(Count(QStringLiteral("\"Invoice Header\""), QStringLiteral("\"Type\" = 14 and \"ClientNo\" = 'C1'")),
              QStringLiteral("1"));
}

// Two servers consolidate the same invoices at the same moment: one consolidated invoice, and
// the second caller is told which one holds them.
TEST_P(InvoiceServicesTest, TwoConsolidationsOfTheSameInvoicesAtOnceMakeOne)
{
    QStringList ids;
    for (int i = 1; i <= 8; ++i) {
        AddInvoice(QStringLiteral("#%1").arg(i), 13, QString(), QStringLiteral("C1"), -1);
        ids << QStringLiteral("#%1").arg(i);
    }
    // A second server on the same data, started so that it can take calls of its own; a lock
    // inside one server's process would not be enough here.
    auto second = NewServer();
    second->Start();
    QStringList outcomes;
    // The callers run at the same time and share outcomes. The lock is taken for the append alone,
    // since holding it during the request would make the calls take turns.
    QMutex mutex;
    RunAtOnce(m_key, {m_server.get(), second.get()}, [&](TTestClient& c, int AIndex) {
        // The second caller lists the invoices the other way round.
        QStringList mine = ids;
        // If rows were locked in the order listed, each call could hold an invoice that the other
        // waits for. Opposite orders bring that situation about.
        if (AIndex == 1)
            std::reverse(mine.begin(), mine.end());
        QString outcome;
        // The refusal is turned into an outcome here, on the thread that made the call, because it
        // could not reach the test's own checks as an exception.
        try {
            outcome = c.Client.Request(QStringLiteral("ConsolidateInvoices"), QString(), QString(),
                                       {QStringLiteral("C1"), 46000.0, 0.0, 0.0, mine.join(u','), QStringLiteral("HQ")})
                              .toBool()
                          ? QStringLiteral("made")
                          : QStringLiteral("false");
        } catch (const EMWServerError& e) {
            outcome = e.Message();
        }
        QMutexLocker lock(&mutex);
        outcomes << outcome;
    });
    // Stopped before the checks, since a failing ASSERT leaves the test at once.
    second->Stop();
    ASSERT_EQ(Count(QStringLiteral("\"Invoice Header\""), QStringLiteral("\"Type\" = 14 and \"ClientNo\" = 'C1'")),
              QStringLiteral("1"));
    const QString key =
        Value(QStringLiteral("select INVOICE_ID from \"Invoice Header\" where \"Type\" = 14 and \"ClientNo\" = 'C1'"));
    // All eight components point to the one invoice, so neither caller got away with a part of
    // them.
    EXPECT_EQ(Count(QStringLiteral("\"Invoice Header\""), QStringLiteral("RELATED_ITEM_ID = '%1'").arg(key)),
              QStringLiteral("8"));
    outcomes.sort();
    ASSERT_EQ(outcomes.size(), 2);
    // Which of the eight ids the message names depends on the order in which the losing call meets
    // them, so only its beginning and end are compared.
    EXPECT_TRUE(outcomes[0].startsWith(QStringLiteral("Invoice #"))
                && outcomes[0].endsWith(QStringLiteral(" is already consolidated in ") + key))
        << qPrintable(outcomes[0]);
    EXPECT_EQ(outcomes[1], QStringLiteral("made"));
}

TEST_P(InvoiceServicesTest, MarkPrintedSetsTheFlagOfEachBatchRow)
{
    AddInvoice(QStringLiteral("#1"), 3);
    AddInvoice(QStringLiteral("#2"), 3);
    // Declared before the batch, which is given its address, so that it is destroyed after it.
    TkbmBinaryStreamFormat format;
    TkbmMemTable batch;
    batch.SetAllDataFormat(&format);
    batch.FieldDefs().Add(QStringLiteral("ITEM_ID"), ftString, 38, false);
    batch.FieldDefs().Add(QStringLiteral("ITEM_TYPE"), ftString, 20, false);
    batch.FieldDefs().Add(QStringLiteral("STORE_IN_REPOSITORY"), ftBoolean, 0, false);
    batch.Open();
    batch.Append();
    batch.FieldByName(QStringLiteral("ITEM_ID"))->SetAsString(QStringLiteral("#2"));
    batch.FieldByName(QStringLiteral("ITEM_TYPE"))->SetAsString(QStringLiteral("INVOICE"));
    // Completes the appended row, so that the table saved in the next step contains it.
    // STORE_IN_REPOSITORY is left unset.
    batch.Post();
    // The whole table travels as one argument, in the binary format chosen above.
    Call(QStringLiteral("MarkInvoicesPrinted"), {batch.SaveToVariant()});
    // The batch names #2 alone, which gets the P; #1 is there to show that an invoice not listed
    // keeps its null.
    EXPECT_EQ(Value(QStringLiteral("select \"Printed\" from \"Invoice Header\" where INVOICE_ID = '#2'")),
              QStringLiteral("P"));
    EXPECT_EQ(Value(QStringLiteral("select \"Printed\" from \"Invoice Header\" where INVOICE_ID = '#1'")),
              QStringLiteral("<null>"));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, InvoiceServicesTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);
