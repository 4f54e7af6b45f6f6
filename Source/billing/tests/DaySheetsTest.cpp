/*
 * Runs the day sheet screens, the flag repair, the reports and the posting form against the
 * demonstration rows, with direct SQL to prepare data and to read back what was stored. Dialogs,
 * report output, the report printer and the posting service are replaced by recorders, so a test
 * compares messages and requests instead of showing or printing them. Several tests build on their
 * own earlier steps, so the order of calls inside a test matters.
 */
#include "InvoiceRecordsFixture.h"
#include "RecordedDialogs.h"

#include "Source/billing/IDaySheetPosting.h"
#include "Source/billing/UDMDaySheetFix.h"
#include "Source/billing/UdmDaySheets.h"
#include "Source/billing/UdmReportDaySheets.h"
#include "Source/billing/UfrmDaySheets.h"
#include "Source/billing/fDaySheetsPost.h"
#include "Source/billing/uDaySheet.h"
#include "Source/uimanagers/uQuorvelUIManager.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "vcl/Exceptions.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>

namespace {

// The demonstration sheets of HQ: 1012 holds one payment, 1120 two invoices (the cash
// customer's posted, the account customer's not).
class DaySheetsTest : public InvoiceRecordsTest
{
protected:
    // Walks the rows in the order the query returned them, so a comparison also checks the
    // sorting.
    QStringList Refs(TdmDaySheets& ADaySheets)
    {
        QStringList refs;
        TDataSet* ds = ADaySheets.qryDaySheets;
        for (ds->First(); !ds->Eof(); ds->Next())
            refs << ds->FieldByName(QStringLiteral("Banking Sheet Ref"))->AsString();
        return refs;
    }
    // ARef is placed between quotes as it stands. Some calls below use this to add a condition:
    // their text closes the quote after 1120, and the template's last quote then ends the added
    // date value.
    QString Header(const QString& AColumn, const QString& ARef)
    {
        return Sql(
            QStringLiteral("select %1 from \"Banking Header\" where \"Banking Sheet Ref\" = '%2'").arg(AColumn, ARef));
    }
};

TEST_F(DaySheetsTest, TheListNarrowsBySitesAndTheTypedPartOfTheReference)
{
    // This reference holds both wildcards as plain characters. If %_ worked as wildcards, the
    // search would list the other sheets as well.
    Sql(
        QStringLiteral("insert into \"Banking Header\" (\"Banking Sheet Ref\", \"Date\", \"Time\", \"Site ID\") values "
                       "('A%_1', 46000, '09:00', 'NTH')"));
    TdmDaySheets sheets;
    const struct
    {
        const char* Case;
        const char* Sites;
        const char* Part;
        double CutOff;
        QStringList Expected;
    } cases[] = {
        {"a part such as 12, every site, all dates, newest first",
         "All",
         "12",
         0,
         {QStringLiteral("1120"), QStringLiteral("1012")}},
        {"a part no reference holds", "All", "999", 0, {}},
        {"wildcards typed stand for themselves", "All", "%_", 0, {QStringLiteral("A%_1")}},
        {"a quote typed is only text", "All", "1' or '1'='1", 0, {}},
        {"one site", "'NTH'", "", 0, {QStringLiteral("A%_1")}},
        {"the cut-off date leaves older sheets out", "'HQ'", "", 46366, {QStringLiteral("1130"), QStringLiteral("1120")}},
    };
    for (const auto& c : cases) {
        sheets.LoadDaySheets(QString::fromLatin1(c.Sites), QString::fromLatin1(c.Part), TDateTime(c.CutOff));
        EXPECT_EQ(Refs(sheets), c.Expected) << c.Case;
    }
    EXPECT_THROW(sheets.LoadDaySheets(QStringLiteral("HQ') or (1=1"), QString(), TDateTime(0)), EDaySheet)
        << "a site list that is not quoted sites is refused";
}

TEST_F(DaySheetsTest, PrintButtonsFollowTheCurrentSheetAndGenerateReportsTheServersAnswer)
{
    TRecordedDialogs dialogs;
    dialogs.Install();
    TdmDaySheets sheets;
    TfrmDaySheets form(&sheets);
    form.chkSearchFromDate->setChecked(false);
    form.edtDaySheetNo->setText(QStringLiteral("1012"));
    form.btnRefreshClick();
    ASSERT_EQ(sheets.GetCurrentDaySheetRef(), QStringLiteral("1012"));
    EXPECT_TRUE(form.btnPrintPaymentReport->isEnabled()) << "a payment-only sheet";
    EXPECT_FALSE(form.btnPrintInvoiceReport->isEnabled());

    form.edtDaySheetNo->setText(QStringLiteral("1120"));
    form.btnRefreshClick();
    EXPECT_FALSE(form.btnPrintPaymentReport->isEnabled());
    EXPECT_TRUE(form.btnPrintInvoiceReport->isEnabled());

    form.edtDaySheetNo->clear();
    // The order of the three calls counts: the first takes up the unbanked takings, the second
    // finds nothing left and uses the one blank sheet of the day, and the third is turned down.
    form.acGenerateDaySheetExecute(); // the unbanked demonstration takings of HQ
    form.acGenerateDaySheetExecute(); // the day's one blank sheet
    form.acGenerateDaySheetExecute();
    EXPECT_EQ(dialogs.Shown,
              (QStringList{QStringLiteral("Day Sheet generated"), QStringLiteral("Day Sheet generated"),
                           QStringLiteral("Only one blank daysheet can be generated per day. This daysheet has not "
                                          "been generated because it contains no data.")}));
}

TEST_F(DaySheetsTest, RepairSetsEachFlagFromTheSheetsUnpostedInvoices)
{
    TDMDaySheetFix fix;
    // The blanks around the reference must not keep the sheet from being found. Only the cash
    // invoice is posted, so only the cash flag becomes -1 and there is no posted date.
    fix.FixDaySheet(QStringLiteral(" 1120 "));
    EXPECT_EQ(Header(QStringLiteral("\"Cash Cust Invs Posted\""), QStringLiteral("1120")), QStringLiteral("-1"));
    EXPECT_EQ(Header(QStringLiteral("\"Acc Cust Invs Posted\""), QStringLiteral("1120")), QStringLiteral("0"));
    EXPECT_EQ(Header(QStringLiteral("\"Posted To Acc Date\""), QStringLiteral("1120")), QString());

    // Flags that already agree leave the header unwritten: its stray posted date stays.
    Sql(QStringLiteral(
        "update \"Banking Header\" set \"Posted To Acc Date\" = 46000 where \"Banking Sheet Ref\" = '1120'"));
    fix.FixDaySheet(QStringLiteral("1120"));
    EXPECT_EQ(Header(QStringLiteral("count(*)"), QStringLiteral("1120' and \"Posted To Acc Date\" = '46000")),
              QStringLiteral("1"));

    // The account customer's invoice was the last unposted one of 1120, so the next repair finds
    // both kinds posted.
    Sql(QStringLiteral("update \"Invoice Header\" set \"Invs Posted\" = -1 where INVOICE_ID = '#DS-INV1120B'"));
    // The unknown sheet comes after 1120 and stops the list with an exception, so the checks below
    // show that repairs made before the failure are kept.
    const QStringList refs{QStringLiteral("1120"), QString(), QStringLiteral("no such sheet"), QStringLiteral("1012")};
    try {
        fix.FixDaySheetList(&refs);
        ADD_FAILURE() << "an unknown sheet is refused";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("banking_header does not exist. Failed to update posted flags."));
    }
    EXPECT_EQ(Header(QStringLiteral("\"Acc Cust Invs Posted\""), QStringLiteral("1120")), QStringLiteral("-1"))
        << "earlier entries stay repaired";
    // The date is stored as a whole day number. Today's replaces the stray 46000 because this time
    // a flag changed and the header was written.
    EXPECT_EQ(Header(QStringLiteral("count(*)"),
                     QStringLiteral("1120' and \"Posted To Acc Date\" = '%1").arg(qint64(Date().Value()))),
              QStringLiteral("1"))
        << "posted today once both kinds are posted";
    fix.FixDaySheetList(nullptr);
}

TEST_F(DaySheetsTest, ReportsOfASheet)
{
    TdmReportDaySheets reports;
    QStringList printed;
    // Receives each finished document in place of a printer and keeps its title and text.
    // simplified() folds line breaks and runs of blanks into single blanks, so the start and end
    // of a report can be compared as one line.
    reports.Output = [&](QTextDocument& ADocument, const QString& ATitle) {
        printed << ATitle + QStringLiteral(": ") + ADocument.toPlainText().simplified();
        return true;
    };
    try {
        reports.PrintInvoiceReport(QStringLiteral("1012"));
        ADD_FAILURE() << "a sheet without invoices";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Day sheet is empty!"));
    }
    reports.PrintInvoiceReport(QStringLiteral("1120"));
    reports.PrintPaymentReport(QStringLiteral("1012"));
    // Two entries also mean that the refused invoice report of 1012 never reached Output.
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].startsWith(QStringLiteral("Day Sheet 1120 Invoices"))) << printed[0].toStdString();
    EXPECT_TRUE(printed[0].contains(QStringLiteral("1120/1")) && printed[0].contains(QStringLiteral("1120/2")))
        << printed[0].toStdString();
    EXPECT_TRUE(printed[1].contains(QStringLiteral("#DSP1012"))) << printed[1].toStdString();
    // Each ends with its money added up: the sheet's one £75 payment; 20+50 net, 4+10 VAT, 24+60 gross.
    EXPECT_TRUE(printed[1].endsWith(QStringLiteral("Total £75.00"))) << printed[1].toStdString();
    EXPECT_TRUE(printed[0].endsWith(QStringLiteral("Total £70.00 £14.00 £84.00"))) << printed[0].toStdString();
}

// Records the request before it throws, so a failing print is noted too. Nothing is thrown while
// Fail is empty.
class TRecordingReportPrinter : public IDaySheetReportPrinter
{
public:
    void PrintItem(const QString& AItemID, const QString& AReportType) override
    {
        Items << AItemID + u'|' + AReportType;
        if (!Fail.isEmpty())
            throw Exception(Fail);
    }
    QStringList Items;
    QString Fail;
};

TEST_F(DaySheetsTest, ALayoutFileSendsTheReportToTheReportPrinter)
{
    Setting(QStringLiteral("REPORT_INTERNAL_HELD_DEPOSITS"), QStringLiteral("HeldDeposits.fr3"));
    TRecordingReportPrinter printer;
    // Declared after the printer, so it is destroyed first and the pointer its lambda returns
    // stays valid for as long as it exists.
    const TRegistration daySheetReportPrinterRegistration =
        TUIManagerRegistry::Register<IDaySheetReportPrinter>([&] { return &printer; });
    TdmReportDaySheets reports;
    reports.PrintHeldDepositReport(QStringLiteral("'HQ','NTH'"));
    // The quotes of the site list have become ^ in the item ID, and the layout name has lost its
    // .fr3 extension.
    EXPECT_EQ(printer.Items, QStringList{QStringLiteral("^HQ^,^NTH^|HeldDeposits")});
    printer.Fail = QStringLiteral("no printer");
    try {
        reports.PrintHeldDepositReport(QStringLiteral("'HQ'"));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable To Print Report: no printer"));
    }
}

// Stands in for the posting service: it notes the key of the sheet and hands back the prepared
// counts, leaving the progress bar unused.
class TCountingPosting : public IDaySheetPosting
{
public:
    bool PostDaySheet(TDaySheet* ADaySheet, QProgressBar*, TCounts& ACounts) override
    {
        Posted << ADaySheet->GetPkey();
        ACounts = Counts;
        return true;
    }
    TCounts Counts;
    QStringList Posted;
};

TEST_F(DaySheetsTest, PostingTheCurrentSheetReportsInvoicesOrPayments)
{
    // Payments are named only when no invoice was posted: 2 and 3 report the two invoices, 0 and 3
    // the payments, and 0 and 0 falls back to invoices.
    const struct
    {
        int Invoices, Payments;
        const char* Expected;
    } messages[] = {
        {2, 3, "2 Invoice(s) Posted in 1.5 seconds"},
        {0, 3, "3 Payments(s) Posted in 1.5 seconds"},
        {0, 0, "0 Invoice(s) Posted in 1.5 seconds"},
    };
    for (const auto& m : messages)
        EXPECT_EQ(TfrmDaySheetsPost::PostedMessage(m.Invoices, m.Payments, 1.5), QString::fromLatin1(m.Expected));

    TRecordedDialogs dialogs;
    dialogs.Install();
    TfrmDaySheetsPost form;
    // Has to run before the registration below, since it needs the posting service to be absent.
    EXPECT_THROW(form.actPostItemsExecute(), Exception) << "posting is not available until registered";
    TCountingPosting posting;
    posting.Counts.PaymentsPosted = 1;
    const TRegistration daySheetPostingRegistration =
        TUIManagerRegistry::Register<IDaySheetPosting>([&] { return &posting; });
    form.actPostItemsExecute();
    ASSERT_EQ(posting.Posted.size(), 1);
    ASSERT_EQ(dialogs.Shown.size(), 1);
    // Only the start is compared, as the elapsed time differs from run to run.
    EXPECT_TRUE(dialogs.Shown[0].startsWith(QStringLiteral("1 Payments(s) Posted in ")))
        << dialogs.Shown[0].toStdString();
}

} // namespace
