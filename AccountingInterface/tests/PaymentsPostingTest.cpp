/*
 * Runs payments posting from database rows to finished files, marks and messages, on SQLite and
 * PostgreSQL. The first fixture writes a template and a posting configuration to a test folder,
 * inserts day sheets and payments, and lets the template controller post one sheet at a time; the
 * tests then read the counts, the error list and the output and archive folders. The second
 * fixture builds on the first and drives the payments window through its actions, with dialogs
 * answered by a scripted presenter. Rows must be inserted before a sheet is loaded or the window
 * refreshed, since both work on what they have read. Two plain tests need no database: one on the
 * payment record's properties, one on the CSV writer.
 */
#include "PostingFixture.h"

#include "AccountingInterface/fPaymentsPosting.h"
#include "AccountingInterface/qmPostingManager.h"
#include "AccountingInterface/uCustomExportInvoicePostingController.h"
#include "AccountingInterface/uPaymentsPostingController.h"
#include "AccountingInterface/uPostingConfiguration.h"
#include "AccountingInterface/uTemplateExportPaymentsPostingController.h"
#include "Common/uClientDetailsSettingsConfigGroup.h"
#include "Common/uQuorvelConfigManager.h"
#include "Source/billing/uDaySheet.h"
#include "Source/billing/uPayments.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "ui/Dialogs.h"
#include "vcl/DateTime.h"
#include "vcl/Registration.h"

#include <QAction>
#include <QBuffer>
#include <QLabel>

#include <QDir>
#include <QFile>
#include <QMetaProperty>

namespace {

// Builds one template field whose name and data field are the same text, so AData must be spelt as
// the payment record's property. AExtra goes in as raw XML just before the closing tag and carries
// the settings of one kind of field, such as decimal places or a date format.
QString Field(const char* AKind, const char* AData, bool ANillable = true, const char* AExtra = "")
{
    // The arguments are handed over in a single arg call, so each %2 gets the same text and a
    // percent sign inside an argument is not expanded again. AKind fills both the opening and the
    // closing tag.
    return QStringLiteral("<templatefield><%1><name>%2</name><datafield>%2</datafield><datasourceclass>TPayment"
                          "</datasourceclass><nillable>%3</nillable><quoted>false</quoted>%4</%1></templatefield>")
        .arg(QLatin1String(AKind), QLatin1String(AData), ANillable ? QStringLiteral("true") : QStringLiteral("false"),
             QLatin1String(AExtra));
}

// Detail fields only, as payments templates are: sheet, rental number, type, account, amount, date.
QString PaymentsTemplate(const QString& AFileName)
{
    // AccountNo is the one field that is not nillable. The failure tests rest on this: a payment
    // whose client has no account number raises while it is exported, whereas the other fields may
    // be empty.
    return DelimitedExportTemplate(
        AFileName, QString(),
        Field("stringfield", "DaySheetNo") + Field("stringfield", "RentalAgreementNo")
            + Field("stringfield", "PaymentType") + Field("stringfield", "AccountNo", false)
            + Field("currencyfield", "PaymentAmount", true,
                    "<decimalplaces>2</decimalplaces><leadingsign>false</leadingsign>")
            + Field("datefield", "PaymentDate", true, "<dateformat>dd/mm/yyyy</dateformat>"),
        QString());
}

// The base of both parameterised suites: it owns the template, the configuration and the
// controller, and offers helpers to insert rows and post a sheet. Each test starts with no day
// sheet of its own and inserts the ones it needs.
class PaymentsPostingTest : public PostingBackendTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the inserts below need its database. A skip raised there
        // ends only the base's own SetUp, so it has to be asked about again here before going on.
        PostingBackendTest::SetUp();
        if (IsSkipped())
            return;
        m_root = Folder(QStringLiteral("payments"));
        ASSERT_TRUE(QDir().mkpath(m_root));
        // The file name holds a placeholder for the sheet number, which is how each sheet comes to
        // its own file: sheet DS1 gives PAYDS1.csv.
        ASSERT_TRUE(WriteTestFile(m_root + QStringLiteral("/pay.et"),
                                  PaymentsTemplate(QStringLiteral("PAY<%daysheetno%>.csv")).toUtf8()));
        const QString file = m_root + QStringLiteral("/t.pc");
        // One arg call replaces all three %1 marks with the test folder. The out and archive
        // folders are named here but not created; the tests look into them by these same names.
        ASSERT_TRUE(WriteTestFile(file, QStringLiteral("<postingconfiguration><templateexportpostingconfiguration>"
                                                       "<paymentstemplatepath>%1/pay.et</paymentstemplatepath>"
                                                       "<paymentexportpath>%1/out</paymentexportpath>"
                                                       "<paymentexportarchivepath>%1/archive</paymentexportarchivepath>"
                                                       "</templateexportpostingconfiguration>"
                                                       "<importalldataexceptbalanceandcreditlimit>false"
                                                       "</importalldataexceptbalanceandcreditlimit>"
                                                       "<importonlybalanceandcreditlimit>false"
                                                       "</importonlybalanceandcreditlimit></postingconfiguration>")
                                            .arg(m_root)
                                            .toUtf8()));
        m_configuration = OpenPostingConfiguration(file);
        // The controller gets a bare pointer to the configuration, which the fixture keeps owning,
        // so the configuration must outlive it.
        m_controller = std::make_unique<TTemplateExportPaymentsPostingController>(nullptr, m_configuration.get());
        // Two bookings with rental numbers; B2's payment pays a booking without one.
        Sql(QStringLiteral("insert into \"Booking\" (\"Booking No\", \"Rental No\", \"InvoiceSite\", \"Client No\") "
                           "values ('PB1', 'R5001', 'HQ', '#C1002'), ('PB2', '', 'HQ', '#C1001')"));
    }

    void TearDown() override
    {
        // Taken down in the reverse of the order of use: the posting manager, then the controller,
        // then the configuration it points to, and the base last. This also runs after a skipped
        // SetUp, when both pointers are still empty and reset has nothing to do.
        TqmPostingManager::FreeInstance();
        m_controller.reset();
        m_configuration.reset();
        PostingBackendTest::TearDown();
    }

    void Sheet(const char* ARef)
    {
        // Day 46000 is 9 December 2025, the day before the payments made by Payment. The site is
        // HQ, the one Post loads sheets for, so a sheet of another site would not be found there.
        Sql(QStringLiteral("insert into \"Banking Header\" (\"Banking Sheet Ref\", \"Date\", \"Site ID\") "
                           "values (:r, 46000, 'HQ')"),
            {QString::fromLatin1(ARef)});
    }

    // Inserts an unposted cash payment and one assignment that puts its whole amount on ABooking.
    // An empty ASheet makes a payment that is not banked. The amount is passed as text with a
    // point, such as "-15.25", and a negative one is allowed.
    void Payment(const char* AReceipt, const char* ASheet, const char* AClient, const char* AAmount,
                 const char* ABooking)
    {
        // 46001.5 is noon on 10 December 2025, which the template's dd/mm/yyyy format turns into
        // the 10/12/2025 seen in the expected files.
        Sql(QStringLiteral("insert into \"Payment\" (\"Receipt No\", \"Type\", \"Client No\", \"Date\", \"Method of "
                           "Payment\", \"Payment\", \"Taken at Site\", \"Banking Sheet Ref\", \"Posted_to_Accounts\") "
                           "values (:r, 'Payment', :c, 46001.5, 'CASH', :a, 'HQ', :s, 0)"),
            {QString::fromLatin1(AReceipt), QString::fromLatin1(AClient), QString::fromLatin1(AAmount),
             QString::fromLatin1(ASheet)});
        // The assignment number is the receipt number with an A in front, so #R1 gives A#R1 and
        // each receipt can have one assignment from here. The invoice is left empty; a test that
        // wants an invoice payment sets it afterwards.
        Sql(QStringLiteral("insert into \"Payment Assignment\" (\"Payment Assignment No\", \"Receipt No\", "
                           "\"Booking No\", \"Payment\", invoice_id) values (:n, :r, :b, :a, '')"),
            {QStringLiteral("A") + QString::fromLatin1(AReceipt), QString::fromLatin1(AReceipt),
             QString::fromLatin1(ABooking), QString::fromLatin1(AAmount)});
    }

    // Posts the day sheet's payments through the template controller.
    bool Post(const char* ASheet, int& APosted, int& AFailed)
    {
        // A fresh day sheet object is loaded on each call, so rows inserted since the last call
        // are seen.
        TDaySheet sheet;
        // The site list goes in with its own SQL quotes, hence the inner quotes around HQ.
        sheet.LoadUnpostedDaySheetsForSites(QStringLiteral("'HQ'"));
        // Moves the dataset to the wanted sheet, as the controller posts the sheet the dataset
        // stands on. A failed EXPECT records the failure and goes on; an ASSERT could not be used
        // in a function that returns a value.
        EXPECT_TRUE(sheet.GetDataset()->Locate(QStringLiteral("Banking Sheet Ref"), QString::fromLatin1(ASheet)));
        return m_controller->PostPaymentsFromDaySheet(&sheet, nullptr, APosted, AFailed);
    }

    QStringList Files(const char* AFolder) const
    {
        // Lists plain files only, sorted by name, so expected lists can be written in a fixed
        // order. A folder that does not exist gives an empty list, and a folder inside it is not
        // counted.
        return QDir(m_root + QLatin1Char('/') + QLatin1String(AFolder)).entryList(QDir::Files, QDir::Name);
    }

    // Declared before the scope that refers to it, so it is built first and destroyed last. Shown
    // forms, messages and file requests are collected here instead of appearing on screen.
    TScriptedDialogPresenter m_presenter;
    TDialogPresenterScope m_scope{m_presenter};
    QString m_root;
    // The configuration stands before the controller, so that even without TearDown the members
    // would be destroyed in the right order, controller first.
    std::unique_ptr<TPostingConfiguration> m_configuration;
    std::unique_ptr<TTemplateExportPaymentsPostingController> m_controller;
};

TEST(PaymentTemplateSourceTest, ThePostingPaymentIsNamedTPaymentWithItsPropertiesInOrderBesideTheBillingPayment)
{
    uPaymentsPostingController::TPayment payment;
    const QMetaObject* meta = payment.metaObject();
    EXPECT_STREQ(meta->className(), "uPaymentsPostingController::TPayment");
    // Two classes called TPayment exist, and the template names its source class only as TPayment.
    // Their full meta-object names must differ for the two to be told apart.
    EXPECT_STRNE(meta->className(), ::TPayment::staticMetaObject.className());
    QStringList names;
    // Starting at propertyOffset leaves out the properties inherited from the base classes. The
    // list is compared in order, so moving a property declaration fails the test as surely as
    // renaming one.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        names << QString::fromLatin1(meta->property(i).name());
    EXPECT_EQ(names, (QStringList{"PaymentType", "PaymentDate", "RentalAgreementNo", "PaymentAmount", "DaySheetNo",
                                  "AccountNo"}));
}

TEST_P(PaymentsPostingTest, ADaySheetWithoutPaymentsWritesNoFile)
{
    Sheet("DS0");
    // Starting from -1 shows that the controller itself writes zero to both counts, even when
    // there is nothing to post.
    int posted = -1, failed = -1;
    EXPECT_TRUE(Post("DS0", posted, failed));
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(Files("out").isEmpty());
    EXPECT_TRUE(Files("archive").isEmpty());
    EXPECT_TRUE(m_presenter.Forms.isEmpty());
}

TEST_P(PaymentsPostingTest, EachDaySheetGetsItsOwnFileThroughTheTemplatesTPaymentRecord)
{
    Sheet("DS1");
    Sheet("DS2");
    // PB1 has the rental number R5001 and PB2 has none, so the two payments of DS1 take different
    // paths for the rental column. The amounts cover padding to two decimals, 120.5 becoming
    // 120.50, and a negative value on DS2.
    Payment("#R1", "DS1", "#C1002", "120.5", "PB1");
    Payment("#R2", "DS1", "#C1002", "30", "PB2");
    Payment("#R3", "DS2", "#C1002", "-15.25", "PB1");
    int posted = 0, failed = 0;
    EXPECT_TRUE(Post("DS1", posted, failed));
    EXPECT_EQ(posted, 2);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(Post("DS2", posted, failed));
    EXPECT_EQ(posted, 1);
    // Both files are there after the second call, so posting DS2 neither replaces nor extends the
    // file of DS1.
    EXPECT_EQ(Files("out"), (QStringList{"PAYDS1.csv", "PAYDS2.csv"}));
    // No rental number: the site's cash account code, CAS001 for a site without one.
    EXPECT_EQ(ReadTestFile(m_root + QStringLiteral("/out/PAYDS1.csv")),
              QByteArray("DS1,R5001,Payment,#C1002,120.50,10/12/2025\r\nDS1,CAS001,Payment,#C1002,30.00,10/12/2025\r\n"));
    EXPECT_EQ(ReadTestFile(m_root + QStringLiteral("/out/PAYDS2.csv")),
              QByteArray("DS2,R5001,Payment,#C1002,-15.25,10/12/2025\r\n"));
    // The time-stamped work files stay in the archive.
    EXPECT_EQ(Files("archive").size(), 2);
}

TEST_P(PaymentsPostingTest, APaymentWhoseExportRaisesIsCountedAndListedAtTheEnd)
{
    Sheet("DS3");
    Payment("#R4", "DS3", "#C1001", "10", "PB2"); // no account number: the template needs one
    Payment("#R5", "DS3", "#C1002", "20", "PB1");
    int posted = 0, failed = 0;
    // One failed payment is enough to make the result false, though the other is posted and still
    // reaches the file. Callers therefore need the counts to know what went out.
    EXPECT_FALSE(Post("DS3", posted, failed));
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(failed, 1);
    ASSERT_EQ(m_controller->ErrorList.size(), 1);
    EXPECT_TRUE(m_controller->ErrorList[0].startsWith(QStringLiteral("Receipt No #R4 : ")))
        << m_controller->ErrorList[0].toStdString();
    EXPECT_EQ(m_presenter.Forms.size(), 1) << "the errors are shown";
    EXPECT_EQ(ReadTestFile(m_root + QStringLiteral("/out/PAYDS3.csv")), QByteArray("DS3,R5001,Payment,#C1002,20.00,10/12/2025\r\n"));
}

TEST_P(PaymentsPostingTest, AFileThatCannotBeCopiedOutFailsItsPaymentsAndIsReported)
{
    Sheet("DS4");
    Payment("#R6", "DS4", "#C1002", "20", "PB1");
    // A folder holds the export file's name: the copy cannot replace it.
    ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/out/PAYDS4.csv")));
    int posted = 0, failed = 0;
    EXPECT_FALSE(Post("DS4", posted, failed));
    EXPECT_EQ(posted, 0);
    // The line was exported but its file never arrived, so the payment moves from posted to
    // failed. The error names the sheet rather than the receipt, because the copy concerns the
    // file as a whole.
    EXPECT_EQ(failed, 1);
    ASSERT_EQ(m_controller->ErrorList.size(), 1);
    EXPECT_TRUE(m_controller->ErrorList[0].startsWith(QStringLiteral("Day sheet DS4 : ")));
    EXPECT_EQ(m_presenter.Forms.size(), 1);
    EXPECT_EQ(Files("archive").size(), 1) << "the work file stays";
}

TEST_P(PaymentsPostingTest, WhenEveryPaymentFailsNoFileGoesOut)
{
    Sheet("DS6");
    Payment("#R9", "DS6", "#C1001", "10", "PB2"); // neither has the account number the template needs
    Payment("#RA", "DS6", "#C1001", "20", "PB2");
    int posted = -1, failed = 0;
    EXPECT_FALSE(Post("DS6", posted, failed));
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(failed, 2);
    // Errors of single payments are listed one by one, two here, unlike a fault of the sheet,
    // which is listed once.
    EXPECT_EQ(m_controller->ErrorList.size(), 2) << m_controller->ErrorList.join(u'|').toStdString();
    EXPECT_TRUE(Files("out").isEmpty());
}

TEST_P(PaymentsPostingTest, AMissingPaymentsTemplateFailsTheSheetsPaymentsBeforeAnyIsWritten)
{
    Sheet("DS5");
    Payment("#R7", "DS5", "#C1002", "20", "PB1");
    Payment("#R8", "DS5", "#C1002", "30", "PB1");
    // Removed only after the configuration was opened and the controller built, so the missing
    // template is met during the posting itself.
    ASSERT_TRUE(QFile::remove(m_root + QStringLiteral("/pay.et")));
    int posted = -1, failed = 0;
    EXPECT_FALSE(Post("DS5", posted, failed));
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(failed, 2);
    // Both payments count as failed, but there is one error for the sheet, since the template is
    // needed before any payment is looked at.
    ASSERT_EQ(m_controller->ErrorList.size(), 1);
    EXPECT_TRUE(m_controller->ErrorList[0].startsWith(QStringLiteral("Day sheet DS5 : ")));
    EXPECT_EQ(m_presenter.Forms.size(), 1);
    EXPECT_TRUE(Files("out").isEmpty());
}

// A target that takes receipts: each is posted, except the one named to fail.
class TReceiptTarget : public TTemplateExportInvoicePostingController
{
public:
    using TTemplateExportInvoicePostingController::TTemplateExportInvoicePostingController;
    bool PostsReceipts() const override { return true; }
    bool PostPayment(TPaymentDetails* APayment) override
    {
        // The receipt is noted before the answer is given, so a refused one is in the list as
        // well. The list shows what was sent, not what was accepted.
        Receipts << APayment->ReceiptNo;
        return APayment->ReceiptNo != Refuse;
    }
    // Static because the posting manager builds the target through a factory and the tests hold no
    // pointer to it. The values therefore outlast a target and must be set or cleared before each
    // use.
    static inline QStringList Receipts;
    static inline QString Refuse;
};

// Adds a known set of payments around the window: #W1 to #W3 must be listed, and each of #X1 to
// #X4 breaks one condition for being listed.
class PaymentsPostingWindowTest : public PaymentsPostingTest
{
protected:
    void SetUp() override
    {
        // The base inserts the bookings and the template files used here. As there, a skip has to
        // be checked again, because it ends only the function that raised it.
        PaymentsPostingTest::SetUp();
        if (IsSkipped())
            return;
        // The demonstration company's banked payments are posted already here.
        Sql(QStringLiteral("update \"Payment\" set \"Posted_to_Accounts\" = -1"));
        Sheet("DW1");
        Sheet("DW2");
        Payment("#W1", "DW1", "#C1002", "10", "PB1");
        Payment("#W2", "DW1", "#C1002", "20", "PB2");
        Payment("#W3", "DW2", "#C1002", "30", "PB1");
        // The third pays an invoice: an "Invoice" row.
        Sql(QStringLiteral("insert into \"Invoice Header\" (INVOICE_ID, \"InvoiceNo\", \"Type\", \"ClientNo\") "
                           "values ('inv-w3', '7003', 10, '#C1002')"));
        Sql(QStringLiteral("update \"Payment Assignment\" set invoice_id = 'inv-w3' where \"Receipt No\" = '#W3'"));
        // Not listed: posted, not banked, on account, of no amount.
        Payment("#X1", "DW1", "#C1002", "5", "PB1");
        Sql(QStringLiteral("update \"Payment\" set \"Posted_to_Accounts\" = -1 where \"Receipt No\" = '#X1'"));
        Payment("#X2", "", "#C1002", "5", "PB1");
        Payment("#X3", "DW1", "#C1002", "5", "PB1");
        Sql(QStringLiteral("update \"Payment\" set \"Method of Payment\" = 'ACCOUNT' where \"Receipt No\" = '#X3'"));
        Payment("#X4", "DW1", "#C1002", "0", "PB1");
        m_presenter.OnMessage = [](const TMessageRequest&) { return mrOk; };
    }

    // Turns receipt numbers into dataset record numbers, the form SelectRecords takes. The result
    // follows the dataset's order, not that of AReceipts, and unknown receipts are left out.
    // Record numbers hold only until the list is reloaded, so the tests look them up anew for each
    // selection.
    static QList<int> Records(TfrmPaymentsPosting& AForm, const QStringList& AReceipts)
    {
        QList<int> records;
        TDataSet* ds = AForm.dsPayments->DataSet();
        for (int r = 0; ds && r < ds->RecordCount(); ++r)
            if (AReceipts.contains(AForm.RowText(r, QStringLiteral("Receipt No"))))
                records << r;
        return records;
    }
    static QStringList Listed(TfrmPaymentsPosting& AForm)
    {
        QStringList receipts;
        TDataSet* ds = AForm.dsPayments->DataSet();
        for (int r = 0; ds && r < ds->RecordCount(); ++r)
            receipts << AForm.RowText(r, QStringLiteral("Receipt No"));
        // Sorted so that the comparison does not depend on the order in which either database
        // returns the rows.
        receipts.sort();
        return receipts;
    }
    int Posted(const char* AReceipt)
    {
        // The mark is -1 for posted and 0 for unposted. An empty value also becomes 0 through
        // toInt.
        return Value(QStringLiteral("select \"Posted_to_Accounts\" from \"Payment\" where \"Receipt No\" = :r"),
                     {QString::fromLatin1(AReceipt)})
            .toInt();
    }
    QStringList MessageTexts() const
    {
        QStringList texts;
        for (const TMessageRequest& m : m_presenter.Messages)
            texts << m.Text;
        return texts;
    }

    void TearDown() override
    {
        // The manager is freed while the registrations are still in place, and they are cleared
        // before the base takes down the rest. The base frees the manager a second time, so this
        // must remain allowed.
        TqmPostingManager::FreeInstance();
        m_registrations.Clear();
        PaymentsPostingTest::TearDown();
    }

    TRegistrationList m_registrations;
};

TEST_P(PaymentsPostingWindowTest, TheListHoldsTheBankedUnpostedPaymentsAndTheActionsFollowTheSelection)
{
    TfrmPaymentsPosting form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Payment Posting"));
    form.Refresh();
    EXPECT_EQ(Listed(form), (QStringList{"#W1", "#W2", "#W3"}));
    EXPECT_EQ(form.pnlCount->text(), QStringLiteral("3 Unposted Payments"));
    EXPECT_TRUE(form.actGenerateExportFile->isEnabled());
    EXPECT_FALSE(form.actFind->isVisible());
    struct Case
    {
        QStringList Selected;
        bool Invoice, Booking;
        const char* Panel;
    };
    // Viewing needs exactly one row, and its kind decides which action is open: #W1 pays a
    // booking, #W3 an invoice. With both selected, each action is off although each would suit one
    // of the rows.
    const Case cases[] = {
        {{}, false, false, "0 selected"},
        {{"#W1"}, false, true, "1 selected"},
        {{"#W3"}, true, false, "1 selected"},
        {{"#W1", "#W3"}, false, false, "2 selected"},
    };
    for (const Case& c : cases) {
        form.tvPayments->SelectRecords(Records(form, c.Selected));
        EXPECT_EQ(form.actViewInvoice->isEnabled(), c.Invoice) << c.Selected.join(u',').toStdString();
        EXPECT_EQ(form.actViewBooking->isEnabled(), c.Booking) << c.Selected.join(u',').toStdString();
        EXPECT_EQ(form.pnlSelected->text(), QString::fromLatin1(c.Panel));
    }
    form.tvPayments->SelectRecords(Records(form, {QStringLiteral("#W3")}));
    // The extra reference is the invoice id for an invoice row and the booking number for a
    // booking row. Here #W3 gives inv-w3 and #W1 gives PB1.
    EXPECT_EQ(form.RowText(Records(form, {QStringLiteral("#W3")})[0], QStringLiteral("Extra Reference")),
              QStringLiteral("inv-w3"));
    EXPECT_EQ(form.RowText(Records(form, {QStringLiteral("#W3")})[0], QStringLiteral("invoice_type")).toInt(), 10);
    EXPECT_EQ(form.RowText(Records(form, {QStringLiteral("#W1")})[0], QStringLiteral("Extra Reference")),
              QStringLiteral("PB1"));
}

TEST_P(PaymentsPostingWindowTest, TheExportFileHoldsTheSelectedPaymentsWhichThenLeaveTheList)
{
    TfrmPaymentsPosting form;
    form.Refresh();
    // Grouped by day sheet: the group rows are selected too, but hold no payment.
    form.tvPayments->ColumnForField(QStringLiteral("Banking Sheet Ref"))->SetGroupIndex(0);
    form.actSelectAll->trigger();
    const int selectedRows = form.tvPayments->SelectedRowCount();
    EXPECT_GT(selectedRows, 3) << "group rows among the selected";
    form.tvPayments->SelectRecords(Records(form, {QStringLiteral("#W1"), QStringLiteral("#W3")}));
    // Counted from the grid rather than written as 2, because the message further down reports the
    // number of selected rows.
    const int chosen = form.tvPayments->SelectedRowCount();
    const QString file = Folder(QStringLiteral("export.csv"));
    m_presenter.OnFile = [&file](const TFileDialogRequest& ARequest) {
        EXPECT_TRUE(ARequest.Save);
        EXPECT_EQ(ARequest.Filter, QStringLiteral("*.csv|*.csv"));
        EXPECT_TRUE(ARequest.FileName.endsWith(QLatin1String(".csv")));
        return file;
    };
    form.actGenerateExportFile->trigger();
    const QList<QByteArray> lines = ReadTestFile(file).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("\"Receipt No\",\"Type\",\"Date\",\"Banking Sheet Ref\"")) << lines[0].toStdString();
    // Each of the three lines ends in a line break, so splitting leaves an empty fourth part. The
    // order of the two payments is left open, which is why the next check accepts #W1 in either
    // place.
    EXPECT_EQ(lines.size(), 4) << "a header line and two payments";
    EXPECT_TRUE(lines[1].startsWith("\"#W1\"") || lines[2].startsWith("\"#W1\""));
    EXPECT_EQ(MessageTexts().value(0), QString::number(chosen) + QStringLiteral(" payments have been exported"));
    EXPECT_EQ(Posted("#W1"), -1);
    EXPECT_EQ(Posted("#W3"), -1);
    EXPECT_EQ(Posted("#W2"), 0);
    EXPECT_FALSE(Value(QStringLiteral("select \"Posted On\" from \"Payment\" where \"Receipt No\" = '#W1'")).isNull());
    // The test does not call Refresh here: the export itself reloads the list once the payments
    // are marked.
    EXPECT_EQ(Listed(form), QStringList{QStringLiteral("#W2")});

    // Nothing chosen: nothing asked, nothing marked.
    m_presenter.Messages.clear();
    form.tvPayments->ClearSelection();
    // The count is remembered because the requests of the first export are still in the presenter;
    // an unchanged count proves that no dialog was opened.
    const auto asked = m_presenter.FileRequests.size();
    form.actGenerateExportFile->trigger();
    EXPECT_EQ(m_presenter.FileRequests.size(), asked);
    EXPECT_EQ(MessageTexts(), QStringList{QStringLiteral("Select the payments to export first.")});

    // A cancelled save dialog marks nothing.
    m_presenter.Messages.clear();
    form.tvPayments->SelectRecords(Records(form, {QStringLiteral("#W2")}));
    // An empty file name stands for a cancelled dialog. The action must then stop before marking
    // anything and without a message.
    m_presenter.OnFile = [](const TFileDialogRequest&) { return QString(); };
    form.actGenerateExportFile->trigger();
    EXPECT_EQ(Posted("#W2"), 0);
    EXPECT_TRUE(m_presenter.Messages.isEmpty());
}

TEST_P(PaymentsPostingWindowTest, AReceiptPostedElsewhereMeanwhileIsNeitherExportedNorStampedAgain)
{
    TfrmPaymentsPosting form;
    form.Refresh();
    form.tvPayments->SelectRecords(Records(form, {QStringLiteral("#W1"), QStringLiteral("#W2")}));
    // Changed behind the window after the selection was made, so the window still holds #W2 as
    // unposted and must check the database again when it exports. Day 45000 is a stamp that an
    // export of today would overwrite.
    Sql(QStringLiteral("update \"Payment\" set \"Posted_to_Accounts\" = -1, \"Posted On\" = 45000 "
                       "where \"Receipt No\" = '#W2'"));
    const QString file = Folder(QStringLiteral("meanwhile.csv"));
    m_presenter.OnFile = [&file](const TFileDialogRequest&) { return file; };
    form.actGenerateExportFile->trigger();
    const QByteArray content = ReadTestFile(file);
    // Two line breaks are the header and #W1 alone.
    EXPECT_EQ(content.count('\n'), 2) << content.toStdString();
    EXPECT_FALSE(content.contains("#W2"));
    EXPECT_EQ(Posted("#W1"), -1);
    const QVariant stamped =
        Value(QStringLiteral("select \"Posted On\" from \"Payment\" where \"Receipt No\" = '#W2'"));
    // The type is checked first, because value would quietly give a default date for a variant
    // that cannot be converted.
    ASSERT_EQ(stamped.metaType(), QMetaType::fromType<TDateTime>());
    EXPECT_EQ(stamped.value<TDateTime>().Value(), 45000.0);
}

TEST(PaymentsCsvTest, TheFileNamesTheFieldsThenQuotesEveryValueWithBooleansAsTrueAndFalse)
{
    TkbmMemTable table;
    table.FieldDefs().Add(QStringLiteral("Receipt No"), ftString, 10);
    table.FieldDefs().Add(QStringLiteral("Banked"), ftBoolean);
    table.FieldDefs().Add(QStringLiteral("Net Amount"), ftCurrency);
    table.Open();
    table.AppendRecord({QStringLiteral("#R1"), true, QVariant::fromValue(Currency(12))});
    // Covers the awkward values: a quote inside a text is doubled, and a raw amount of -5000 is
    // -0.5, as the raw number counts ten-thousandths. Amounts are written without padding, so 12
    // stays 12.
    table.AppendRecord({QStringLiteral("a\"b"), false, QVariant::fromValue(Currency::FromRaw(-5000))});
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TfrmPaymentsPosting::WritePaymentsCsv(table, buffer);
    EXPECT_EQ(buffer.data(), QByteArray("\"Receipt No\",\"Banked\",\"Net Amount\"\r\n\"#R1\",\"True\",\"12\"\r\n"
                                        "\"a\"\"b\",\"False\",\"-0.5\"\r\n"));
}

TEST_P(PaymentsPostingWindowTest, PostingReceiptsIsRefusedUnderATargetThatTakesNoneAndElseMarksWhatWasPosted)
{
    m_registrations.Add(TqmPostingManager::RegisterControllers<TTemplatePostingConfiguration>(
        {[](TPostingConfiguration* AConfiguration) {
             return std::make_unique<TTemplateExportInvoicePostingController>(nullptr, AConfiguration);
         },
         nullptr}));
    // The configuration is set after the registration, so that the manager can find the controller
    // factory for its type. The same order is kept when the second target is registered below.
    PostingManager()->SetConfiguration(OpenPostingConfiguration(m_root + QStringLiteral("/t.pc")));
    TfrmPaymentsPosting form;
    form.Refresh();
    form.tvPayments->SelectRecords(Records(form, {QStringLiteral("#W1")}));
    form.actPostToSage->trigger();
    ASSERT_EQ(m_presenter.Messages.size(), 1);
    EXPECT_TRUE(m_presenter.Messages[0].Text.contains(QLatin1String("does not post receipts")));
    EXPECT_EQ(Posted("#W1"), 0);

    // A target with receipt steps: what it posted is marked, what it refused stays listed.
    m_registrations.Add(TqmPostingManager::RegisterControllers<TTemplatePostingConfiguration>(
        {[](TPostingConfiguration* AConfiguration) {
             return std::make_unique<TReceiptTarget>(nullptr, AConfiguration);
         },
         nullptr}));
    // Opened and set again so that the manager takes up the target just registered for the same
    // configuration type, in place of the one that refuses receipts.
    PostingManager()->SetConfiguration(OpenPostingConfiguration(m_root + QStringLiteral("/t.pc")));
    TReceiptTarget::Receipts.clear();
    TReceiptTarget::Refuse = QStringLiteral("#W2");
    m_presenter.Messages.clear();
    // With account references on, a client of the payments without any gets one; one with an
    // account number keeps none.
    QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientAccountRefEnabled(true);
    QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->SetClientAccountRefPrefix(QStringLiteral("Z"));
    Sql(QStringLiteral("update \"Client\" set account_ref = null, \"Account No\" = null where \"Client No\" = "
                       "'#C1001'"));
    Sql(QStringLiteral("update \"Payment\" set \"Client No\" = '#C1001' where \"Receipt No\" = '#W2'"));
    // Needed because #W2 was moved to another client in the database; the window has to read the
    // new client before it posts.
    form.Refresh();
    ASSERT_TRUE(QuorvelConfigManager()->ClientDetailsSettingsConfigGroup()->GetClientAccountRefEnabled());
    form.tvPayments->SelectRecords(Records(form, {QStringLiteral("#W1"), QStringLiteral("#W2")}));
    form.actPostToSage->trigger();
    // #W2 is the payment the target refuses, and its client has a reference all the same, so
    // references are given whether or not the posting succeeds.
    EXPECT_TRUE(Value(QStringLiteral("select account_ref from \"Client\" where \"Client No\" = '#C1001'"))
                    .toString()
                    .startsWith(QLatin1Char('Z')));
    EXPECT_TRUE(Value(QStringLiteral("select account_ref from \"Client\" where \"Client No\" = '#C1002'"))
                    .toString()
                    .isEmpty());
    TReceiptTarget::Receipts.sort();
    EXPECT_EQ(TReceiptTarget::Receipts, (QStringList{"#W1", "#W2"}));
    // Both receipts were sent, but only the accepted one is marked; the count in the message
    // follows the marks, not the selection.
    EXPECT_EQ(Posted("#W1"), -1);
    EXPECT_EQ(Posted("#W2"), 0);
    EXPECT_TRUE(MessageTexts().last().startsWith(QStringLiteral("1 Payments posted in "))) << MessageTexts().join(u'|').toStdString();
    EXPECT_EQ(Listed(form), (QStringList{"#W2", "#W3"}));

    // Chosen while another workstation posted it: not sent to the package again.
    form.tvPayments->SelectRecords(Records(form, {QStringLiteral("#W3")}));
    Sql(QStringLiteral("update \"Payment\" set \"Posted_to_Accounts\" = -1 where \"Receipt No\" = '#W3'"));
    TReceiptTarget::Receipts.clear();
    form.actPostToSage->trigger();
    EXPECT_TRUE(TReceiptTarget::Receipts.isEmpty()) << TReceiptTarget::Receipts.join(u',').toStdString();
}

} // namespace

// The generated name becomes part of the test name, where only letters, digits and underscores are
// allowed, and it must differ for each backend.
INSTANTIATE_TEST_SUITE_P(Backends, PaymentsPostingTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });

// A derived fixture is a suite of its own and needs its own instantiation, or its tests would not
// run. The tests of the base fixture are not repeated under it.
INSTANTIATE_TEST_SUITE_P(Backends, PaymentsPostingWindowTest,
                         testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         [](const testing::TestParamInfo<TSqlBackend>& AInfo) {
                             return AInfo.param == TSqlBackend::SQLite ? std::string("SQLite")
                                                                       : std::string("PostgreSQL");
                         });
