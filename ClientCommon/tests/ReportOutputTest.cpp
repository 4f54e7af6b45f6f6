/*
 * Exercises the ways a prepared two-page report leaves the program: the preview window, file
 * exports, mail, the output options dialog, and pages rebuilt from a PDF. The fixture fills an
 * in-memory table and prepares the report from the embedded layout, so its tests start from the
 * same known pages. Where a dialog would open, a scripted presenter answers it: a test installs
 * the presenter through a scope object first, then sets callbacks that play the user. The mail
 * test stands outside the fixture because it runs an in-process server and needs fresh singletons
 * around it.
 */
#include "ClientCommon/UdmFastReportExports.h"
#include "ClientCommon/UfrmReportPreview.h"
#include "ClientCommon/uLateModule.h"
#include "ClientCommon/uQuorvelClientErrorController.h"
#include "ClientCommon/uRaveSystem.h"
#include "Common/qmClasses.h"
#include "Common/uSendEmailServiceHelper.h"
#include "ExternalReader.h"
#include "InProcessAppClient.h"
#include "TestSqliteFile.h"
#include "memtable/kbmMemTable.h"
#include "report/ReportEngine.h"
#include "report/ReportLayout.h"
#include "reportpreview/ReportPreviewModule.h"
#include "ui/Dialogs.h"
#include "vcl/Currency.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Two sites, each on a page of its own.
const char* const Layout = R"({"format": "quorvel-report", "reports": [{"name": "Takings",
  "bands": [
    {"kind": "title", "height": 14, "objects": [
      {"type": "text", "x": 0, "y": 0, "w": 190, "h": 10, "text": "Takings by site", "font": {"size": 18, "bold": true}}]},
    {"kind": "groupHeader", "group": "Site", "condition": "ds.SITE", "height": 9, "startNewPage": true, "objects": [
      {"type": "rect", "x": 0, "y": 0, "w": 190, "h": 8, "fill": "#dde6f0"},
      {"type": "text", "x": 2, "y": 1, "w": 100, "h": 6, "text": "Site [ds.SITE]", "font": {"bold": true}}]},
    {"kind": "masterData", "dataset": "ds", "height": 6, "objects": [
      {"type": "text", "x": 2, "y": 0, "w": 100, "h": 6, "text": "[ds.NAME]"},
      {"type": "text", "x": 120, "y": 0, "w": 40, "h": 6, "text": "[ds.AMOUNT]", "format": "#,##0.00", "align": "right"},
      {"type": "barcode", "x": 165, "y": 0.5, "w": 25, "h": 5, "text": "[ds.NAME]"}]},
    {"kind": "groupFooter", "group": "Site", "height": 8, "objects": [
      {"type": "line", "x": 120, "y": 0.5, "w": 40, "h": 0},
      {"type": "text", "x": 2, "y": 1, "w": 100, "h": 6, "text": "Total for [ds.SITE]", "font": {"bold": true}},
      {"type": "text", "x": 120, "y": 1, "w": 40, "h": 6, "text": "[SUM(ds.AMOUNT)]", "format": "#,##0.00", "align": "right", "font": {"bold": true}}]},
    {"kind": "pageFooter", "height": 6, "objects": [
      {"type": "text", "x": 0, "y": 0, "w": 190, "h": 5, "text": "Page [Page] of [TotalPages]", "align": "center", "font": {"size": 8}}]}]}]})";

// Dark pixels in the middle band of a picture: drawn pages, not an empty view.
int DarkPixels(const QImage& AImage)
{
    // Only every second pixel in each direction is looked at, so the result is about a quarter of
    // the true number: a black 100 by 100 picture gives 2500. The limits used by the tests are
    // meant for this sampled count.
    int dark = 0;
    for (int y = 0; y < AImage.height(); y += 2)
        for (int x = 0; x < AImage.width(); x += 2)
            if (qGray(AImage.pixel(x, y)) < 80)
                ++dark;
    // The pale group bar (#dde6f0, grey about 228) stays well above the limit of 80, so text,
    // lines and bar codes make up the count, not the fills.
    return dark;
}

} // namespace

class ReportOutputTest : public testing::Test
{
protected:
    // The order matters: fields are defined before the table opens, records exist before Prepare
    // reads them, and the data set is registered under the name the layout uses in "ds.SITE".
    void SetUp() override
    {
        m_table.FieldDefs().Add(QStringLiteral("SITE"), ftString, 10);
        m_table.FieldDefs().Add(QStringLiteral("NAME"), ftString, 50);
        m_table.FieldDefs().Add(QStringLiteral("AMOUNT"), ftCurrency);
        m_table.Open();
        // Raw currency counts ten-thousandths, so 1234500 is 123.45, and 5000 below is 0.50. With
        // the plain 80 the HQ total becomes 203.45.
        m_table.AppendRecord({"HQ", "VAN-101", QVariant::fromValue(Currency::FromRaw(1234500))});
        m_table.AppendRecord({"HQ", "CAR-202", QVariant::fromValue(Currency(80))});
        // The change from HQ to STH starts a new group, and with it the second page.
        m_table.AppendRecord({"STH", "BUS-303", QVariant::fromValue(Currency::FromRaw(5000))});
        m_inputs.AddDataSet(QStringLiteral("ds"), &m_table);
        m_project = TReportProject::FromJson(Layout);
        m_report = TReportEngine::Prepare(m_project.Report(QString()), m_inputs);
        TLateModule::SetFolder(QStringLiteral(QUORVEL_MODULE_DIR));
    }
    // The folder is set through a static call and would outlive the fixture, so it is put back for
    // the tests that follow.
    void TearDown() override { TLateModule::SetFolder(QString()); }

    QString PdfText(const QString& AFile)
    {
        const QString tool = FindTool(QStringLiteral("pdftotext"));
        // A missing tool gives a readable text instead of an empty one. The caller's check still
        // fails, but its message then names the cause.
        if (tool.isEmpty())
            return QStringLiteral("<pdftotext is not installed>");
        // The final "-" makes pdftotext write to standard output, which is where the text is
        // picked up.
        return QString::fromUtf8(RunExternal(tool, {QStringLiteral("-layout"), AFile, QStringLiteral("-")}).Output);
    }

    // The inputs are given this table's address. Declared first, the table is destroyed after
    // them.
    TkbmMemTable m_table;
    TReportInputs m_inputs;
    TReportProject m_project;
    TPreparedReport m_report;
    TScriptedDialogPresenter m_presenter;
    QTemporaryDir m_dir;
};

TEST_F(ReportOutputTest, ThePreviewShowsThePagesMaximisedAtOneHundredPercent)
{
    TfrmReportPreview preview(m_report);
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Report Preview"));
    EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
    ASSERT_NE(preview.Preview(), nullptr);
    // One page for each site, because the group header asks for a new page.
    EXPECT_EQ(preview.Preview()->PageCount(), 2);
    EXPECT_DOUBLE_EQ(preview.Preview()->Zoom(), 1.0);
    // The label counts pages from one, while CurrentPage further down counts from zero.
    EXPECT_EQ(preview.findChild<QLabel*>(QStringLiteral("lblPosition"))->text(), QStringLiteral("Page 1 of 2   100 %"));
    preview.resize(1100, 900);
    preview.show();
    // The view draws its pages as it gets to them: wait until the first page is on screen.
    QImage shot;
    // qWaitFor keeps the event loop running between tries, which the view needs in order to paint.
    // Each try replaces the picture, so the last one survives even when the wait runs out after 15
    // seconds.
    const bool drawn = QTest::qWaitFor(
        [&] {
            shot = preview.grab().toImage();
            return DarkPixels(shot) > 500;
        },
        15000);
    const QString file = QDir(QStringLiteral(QUORVEL_MODULE_DIR)).filePath(QStringLiteral("report-preview.png"));
    // Saved whether or not a page was seen, so that a failed run leaves a picture to look at.
    EXPECT_TRUE(shot.save(file)) << qPrintable(file);
    EXPECT_TRUE(drawn) << "the view shows no page: " << qPrintable(file);
    preview.findChild<QAction*>(QStringLiteral("actNext"))->trigger();
    // Page index 1 is the second page.
    EXPECT_EQ(preview.Preview()->CurrentPage(), 1);
    preview.findChild<QAction*>(QStringLiteral("actZoomIn"))->trigger();
    EXPECT_DOUBLE_EQ(preview.Preview()->Zoom(), 1.25);
}

TEST_F(ReportOutputTest, ThePreviewExportsWhereTheUserSaysAndRefusesWhatIsNotBuilt)
{
    TDialogPresenterScope scope(m_presenter);
    TfrmReportPreview preview(m_report);
    const QString target = m_dir.filePath(QStringLiteral("takings.csv"));
    // Plays the save dialog: it checks what the user would be offered, then returns the path as
    // the user's choice.
    m_presenter.OnFile = [&](const TFileDialogRequest& ARequest) {
        EXPECT_TRUE(ARequest.Save);
        EXPECT_EQ(ARequest.DefaultExt, QStringLiteral("csv"));
        EXPECT_EQ(ARequest.FileName, QStringLiteral("Takings.csv"));
        return target;
    };
    preview.ExportPages(TReportExportFormat::Csv);
    QFile csv(target);
    // An assertion, since the comparison below means nothing if the export wrote no file.
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // A byte order mark is dropped before comparing. Texts on one row become fields of one line;
    // the bar code repeats the name but adds no field, so VAN-101 appears once.
    EXPECT_EQ(QString::fromUtf8(csv.readAll()).remove(QChar(0xFEFF)),
              QStringLiteral("Takings by site\r\nSite HQ\r\nVAN-101,123.45\r\nCAR-202,80.00\r\n"
                             "Total for HQ,203.45\r\nPage 1 of 2\r\nSite STH\r\nBUS-303,0.50\r\n"
                             "Total for STH,0.50\r\nPage 2 of 2\r\n"));
    // Forgets the CSV request, so the emptiness checked below speaks for the RTF call alone.
    m_presenter.FileRequests.clear();
    preview.ExportPages(TReportExportFormat::Rtf);
    EXPECT_TRUE(m_presenter.FileRequests.isEmpty()) << "nothing is asked for a format not built";
    // Exactly one message also shows that the CSV export before it said nothing.
    ASSERT_EQ(m_presenter.Messages.size(), 1);
    EXPECT_EQ(m_presenter.Messages[0].Text, QStringLiteral("RTF file export is not built"));
}

TEST_F(ReportOutputTest, TheMailIsPreFilledWithTheCallersRecipientOnlyWhileItsScopeLasts)
{
    TDialogPresenterScope scope(m_presenter);
    TdmFastReportExports exports;
    TfrmReportPreview preview(m_report);
    QStringList offered;
    // Notes the value the input box opens with, then cancels by returning false. AValue comes in
    // by reference, already filled.
    m_presenter.OnInput = [&](const QString&, QString& AValue) {
        offered << AValue;
        return false;
    };
    {
        // The inner block ends this scope before the second MailPages, which must then offer an
        // empty recipient.
        TMailRecipientScope recipient(QStringLiteral("client@hire.example"));
        preview.MailPages();
    }
    preview.MailPages();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("client@hire.example"), QString()}));
    EXPECT_TRUE(m_presenter.Messages.isEmpty()) << "a cancelled mail says nothing";
}

TEST_F(ReportOutputTest, OutputOptionsSendTheReportToAFileOrNowhere)
{
    TDialogPresenterScope scope(m_presenter);
    TRaveSystem rave;
    const QString target = m_dir.filePath(QStringLiteral("takings.pdf"));
    QStringList captions;
    // Works the controls of the real form by object name and closes it as if OK had been pressed.
    m_presenter.OnForm = [&](TForm& AForm) {
        captions << AForm.windowTitle();
        AForm.findChild<QRadioButton*>(QStringLiteral("rbFile"))->setChecked(true);
        AForm.findChild<QLineEdit*>(QStringLiteral("edFileName"))->setText(target);
        return mrOk;
    };
    ASSERT_TRUE(rave.Execute(m_project.Report(QString()), m_inputs));
    // A single caption shows that one form was opened in the run.
    EXPECT_EQ(captions, QStringList{QStringLiteral("Output Options")});
    const QString text = PdfText(target);
    EXPECT_TRUE(text.contains(QStringLiteral("Total for HQ"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("Page 2 of 2"))) << qPrintable(text);
    EXPECT_EQ(rave.StatusText(), QString()) << "the status window is gone after the run";

    // The file of the first run has to go, or the check after the cancelled run would find it.
    QFile::remove(target);
    m_presenter.OnForm = [](TForm&) { return mrCancel; };
    EXPECT_FALSE(rave.Execute(m_project.Report(QString()), m_inputs));
    EXPECT_FALSE(QFile::exists(target));
    try {
        // The doubled backslash is one character in the path, and the message must repeat the path
        // as given.
        rave.ExecuteReport(QStringLiteral("Booking\\NoSuch.rav"), QString(), m_inputs);
        ADD_FAILURE() << "a missing layout raised nothing";
    } catch (const EReport& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to open report : Booking\\NoSuch.rav"));
    }
}

TEST(ReportMailTest, TheReportTravelsAsItsTitlesPdfThroughTheMailer)
{
    QTemporaryDir dir;
    // Drops singletons left by earlier tests before the error controller is registered, so the
    // registration lands in a fresh manager.
    FreeSingletonManager();
    RegisterQuorvelClientErrorControllerUnit();
    {
        TInProcessAppClient app(TestSqliteUrl(dir.filePath(QStringLiteral("server.db"))));
        TkbmMemTable table;
        table.FieldDefs().Add(QStringLiteral("SITE"), ftString, 10);
        table.FieldDefs().Add(QStringLiteral("NAME"), ftString, 50);
        table.FieldDefs().Add(QStringLiteral("AMOUNT"), ftCurrency);
        table.Open();
        table.AppendRecord({"HQ", "VAN-101", QVariant::fromValue(Currency(1))});
        TReportInputs inputs;
        inputs.AddDataSet(QStringLiteral("ds"), &table);
        const TPreparedReport report =
            TReportEngine::Prepare(TReportProject::FromJson(Layout).Report(QString()), inputs);
        TdmFastReportExports exports;
        QString error;
        EXPECT_TRUE(exports.Mail(report, QStringLiteral("boss@hire.example"), QStringLiteral("Takings"), error))
            << qPrintable(error);
        // A recipient of blanks counts as none: the call returns false and explains itself through
        // the error text.
        EXPECT_FALSE(exports.Mail(report, QStringLiteral("  "), QStringLiteral("Takings"), error));
        EXPECT_EQ(error, QStringLiteral("No recipient"));
        const QDir outbox(dir.filePath(QStringLiteral("outbox")));
        const QStringList mails = outbox.entryList({QStringLiteral("*.eml")}, QDir::Files);
        // One mail for two calls: the refused one left nothing in the outbox.
        ASSERT_EQ(mails.size(), 1);
        QFile mail(outbox.filePath(mails.first()));
        ASSERT_TRUE(mail.open(QIODevice::ReadOnly));
        const QByteArray message = mail.readAll();
        EXPECT_TRUE(message.contains("boss@hire.example"));
        const QString sender = app.Rows(QStringLiteral("select COMPANY_EMAIL_ADDRESS from COMPANY_DETAILS"));
        // An empty sender would be found in any message and make the next check worthless.
        ASSERT_FALSE(sender.isEmpty());
        EXPECT_TRUE(message.contains(sender.toUtf8())) << "the company sends it";
        EXPECT_TRUE(message.contains("filename=\"Takings.pdf\"")) << message.left(2000).constData();
        // Eight base64 characters stand for six whole bytes, so they come out the same whether
        // eight bytes or the entire file is encoded. A PDF starting with "%PDF-1" gives
        // "JVBERi0x".
        EXPECT_TRUE(message.contains(report.ToPdf().left(8).toBase64().left(8))) << "the attachment is the PDF";
        // The helper is released while the server object is still alive; the remaining singletons
        // go after the block has ended.
        TSendEmailServiceHelper::FreeInstance();
    }
    FreeSingletonManager();
}

// Pages the server made arrive as PDF: they are kept byte for byte, drawn as pictures for the
// printer, and the exports that need their texts say so.
TEST_F(ReportOutputTest, PagesMadeByTheServerKeepTheirPdfAndPrintAsPictures)
{
    const QByteArray pdf = m_report.ToPdf();
    const TPreparedReport pages = PreparedReportFromPdf(pdf, QStringLiteral("From the server"));
    ASSERT_EQ(pages.PageCount(), m_report.PageCount());
    EXPECT_EQ(pages.ToPdf(), pdf);
    // The size has been through the PDF, so a small rounding difference is allowed.
    EXPECT_NEAR(pages.Pages[0].Size.width(), m_report.Pages[0].Size.width(), 1.0);
    EXPECT_NEAR(pages.Pages[0].Size.height(), m_report.Pages[0].Size.height(), 1.0);
    EXPECT_GT(DarkPixels(pages.PageImage(0, 72)), 50);
    QTemporaryDir dir;
    // CSV needs the texts and raises, while PNG below needs only drawn pages and returns a
    // non-empty result.
    EXPECT_THROW(ExportReport(pages, TReportExportFormat::Csv, dir.filePath(QStringLiteral("pages.csv"))), EReport);
    EXPECT_FALSE(ExportReport(pages, TReportExportFormat::Png, dir.filePath(QStringLiteral("pages.png"))).isEmpty());
    EXPECT_THROW(PreparedReportFromPdf(QByteArray("no pdf"), QStringLiteral("Nothing")), Exception);
}
