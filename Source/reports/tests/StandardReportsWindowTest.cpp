/*
 * Drives the standard reports window through its named controls and checks which page opens, when
 * the analysis controls are enabled, what the exports write and how the buttons are secured. Each
 * test gets a fresh data module and form from the fixture. Report output is caught by a callback
 * that records only the layout's name, while messages, file requests and opened forms are recorded
 * and answered by m_dialogs. The booking revenue tests first pick the page in the side bar and
 * then look its controls up by name, several of which end in the page index 27.
 */
#include "ReportsTestSupport.h"

#include "ClientCommon/uGlobalCC.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/organisation/UdmSite.h"
#include "Source/reports/UdmStandardReports.h"
#include "Source/reports/UfrmStandardReports.h"
#include "report/ReportInputs.h"
#include "report/ReportLayout.h"
#include "ui/PageControl.h"
#include "ui/SideBar.h"
#include "ui/StdCtrls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSet>

namespace {

class StandardReportsWindowTest : public SiteReportsTest
{
protected:
    void SetUp() override
    {
        SiteReportsTest::SetUp();
        // A skip in the base fixture only ends its own SetUp, so the flag is tested here before
        // anything is built on m_app.
        if (IsSkipped())
            return;
        m_dm = std::make_unique<TdmStandardReports>(nullptr, &m_app->Client());
        // Takes the place of showing a report: the layout's name goes into m_shown, so a test can
        // tell which reports ran or that none did.
        m_dm->Output = [this](TdmStandardReports::TLayoutKind, const TReportLayout& ALayout, const TReportInputs&) {
            m_shown << ALayout.Name;
        };
        m_form = std::make_unique<TfrmStandardReports>(m_dm.get());
        m_form->show();
    }
    void TearDown() override
    {
        // The form was given a plain pointer to the data module, so it is destroyed first.
        m_form.reset();
        m_dm.reset();
        SiteReportsTest::TearDown();
    }

    // Clicks the first item whose caption matches exactly. An unknown caption is recorded as a
    // failure but doesn't stop the test, which goes on with the page that was active.
    void ChooseInSideBar(const QString& ACaption)
    {
        for (TSideBarGroup* g : m_form->sbReports->Groups())
            for (TSideBarItem* item : g->Items())
                if (item->Caption() == ACaption) {
                    m_form->sbReports->Click(item);
                    return;
                }
        ADD_FAILURE() << "no item " << ACaption.toStdString();
    }
    QString Edit(const char* AName) const { return m_form->Control<QLineEdit>(QLatin1String(AName))->text(); }
    QDate Picked(const char* AName) const
    {
        return TDateTime(m_form->Control<TDateTimePicker>(QLatin1String(AName))->DateValue()).ToQDate();
    }
    // In Qt a widget also counts as disabled when its parent is, so this is the state the user
    // meets.
    bool Enabled(const char* AName) const { return m_form->Control<QWidget>(QLatin1String(AName))->isEnabled(); }
    // Qt ignores click() on a disabled button, so a press has an effect only where a user could
    // press too.
    void Press(const char* AName) { m_form->Control<QAbstractButton>(QLatin1String(AName))->click(); }

    std::unique_ptr<TdmStandardReports> m_dm;
    std::unique_ptr<TfrmStandardReports> m_form;
    QStringList m_shown;
};

// The controls that need a valid analysis. The tests expect all six to switch together, and print
// the name of any that doesn't.
const char* const AnalysisControls[] = {"btnAnalysisPerDaySheet", "btnAnalysisSummary", "btnItemsPerDaySheet",
                                        "btnItemsPerSite",        "cbShowOnlyDifference", "cbHidePennyDifference"};

TEST_F(StandardReportsWindowTest, TheBookingRevenuePageOpensOnAllSitesThisMonthAndAllClients)
{
    EXPECT_EQ(m_form->windowTitle(), QStringLiteral("Standard Reports"));
    EXPECT_EQ(m_form->pcReports->PageCount(), 29);
    EXPECT_EQ(m_form->pcReports->ActivePageIndex(), 0);
    EXPECT_EQ(Edit("edCurrentSite0"), GetSiteDisplayText(QStringLiteral("NTH")));
    // Changed before the page is chosen, so that the later check for "All" covers a combo box that
    // was already touched and not just its first state.
    m_form->Control<QComboBox>(QStringLiteral("cbClientType27"))->setCurrentIndex(1);
    ChooseInSideBar(QStringLiteral("Booking Revenue Report"));
    EXPECT_EQ(m_form->pcReports->ActivePageIndex(), 27);
    EXPECT_TRUE(Edit("edSite27").endsWith(QLatin1String(", All"))) << Edit("edSite27").toStdString();
    // The expected range is the whole current month, for example the 1st to the 30th in any April.
    const QDate today = QDate::currentDate();
    EXPECT_EQ(Picked("dtpFrom27"), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(Picked("dtpTo27"), QDate(today.year(), today.month(), today.daysInMonth()));
    EXPECT_EQ(m_form->Control<QComboBox>(QStringLiteral("cbClientType27"))->currentText(), QStringLiteral("All"));
    for (const char* c : AnalysisControls)
        EXPECT_FALSE(Enabled(c)) << c;
}

TEST_F(StandardReportsWindowTest, AChangedSelectionNeedsANewAnalysis)
{
    ChooseInSideBar(QStringLiteral("Booking Revenue Report"));
    m_form->Control<QComboBox>(QStringLiteral("cbClientType27"))->setCurrentText(QStringLiteral("CASH"));
    m_dialogs.OnMessage = [](const TMessageRequest&) { return mrOk; };
    Press("btnPerformAnalysis");
    // Calling last() on an empty Qt list is undefined, so the test stops here if no message came.
    ASSERT_FALSE(m_dialogs.Messages.isEmpty());
    EXPECT_EQ(m_dialogs.Messages.last().Text, QStringLiteral("done"));
    for (const char* c : AnalysisControls)
        EXPECT_TRUE(Enabled(c)) << c;
    auto* to = m_form->Control<TDateTimePicker>(QStringLiteral("dtpTo27"));
    // Moving the end date by one day is enough to make the results stale, and the controls are
    // expected to go off again.
    to->SetDateValue(to->DateValue() - 1);
    for (const char* c : AnalysisControls)
        EXPECT_FALSE(Enabled(c)) << c;
}

TEST_F(StandardReportsWindowTest, TheAnalysisWithAllClientsSaysSoAndEnablesNothing)
{
    ChooseInSideBar(QStringLiteral("Booking Revenue Report"));
    // The client type still stands at "All", as the page opened, so the press ends in a refusal.
    Press("btnPerformAnalysis");
    ASSERT_FALSE(m_dialogs.Messages.isEmpty());
    EXPECT_EQ(m_dialogs.Messages.last().Text,
              QStringLiteral("For the Analysis, please select either Cash or Account - not All!"));
    for (const char* c : AnalysisControls)
        EXPECT_FALSE(Enabled(c)) << c;
}

TEST_F(StandardReportsWindowTest, WithVatTheDaySheetAnalysisRefuses)
{
    ChooseInSideBar(QStringLiteral("Booking Revenue Report"));
    m_form->Control<QComboBox>(QStringLiteral("cbClientType27"))->setCurrentText(QStringLiteral("CASH"));
    m_form->Control<QComboBox>(QStringLiteral("cbVat"))->setCurrentText(QStringLiteral("With Vat"));
    Press("btnPerformAnalysis");
    // The refusal comes from the day sheet and not from the analysis before it. Afterwards nothing
    // has been output and the controls are off, so the analysis has to be run again.
    Press("btnAnalysisPerDaySheet");
    EXPECT_EQ(m_dialogs.Messages.last().Text,
              QStringLiteral("This report cannot be run with a zero vat option! Please rerun Analysis"));
    EXPECT_TRUE(m_shown.isEmpty());
    for (const char* c : AnalysisControls)
        EXPECT_FALSE(Enabled(c)) << c;
}

TEST_F(StandardReportsWindowTest, CancellingAnExportWritesNothing)
{
    const QString dir = TGlobalCC::GetUserFilesPath();
    // The folder is listed before and after, so a file written under any name would show.
    const QStringList before = QDir(dir).entryList(QDir::Files);
    for (const char* button : {"btnExportMIReport", "btnExportEU4", "btnExportPemry2"}) {
        SCOPED_TRACE(button);
        m_dialogs.Messages.clear();
        Press(button);
        EXPECT_TRUE(m_dialogs.Messages.isEmpty());
    }
    // Each button asks for a file once, in loop order, so request 0 belongs to btnExportMIReport.
    ASSERT_EQ(m_dialogs.FileRequests.size(), 3);
    EXPECT_EQ(m_dialogs.FileRequests[0].DefaultExt, QStringLiteral("csv"));
    EXPECT_EQ(m_dialogs.FileRequests[0].Filter, QStringLiteral("Text files (*.csv)|*.CSV"));
    EXPECT_EQ(QDir(dir).entryList(QDir::Files), before);
}

TEST_F(StandardReportsWindowTest, AChosenExportFileIsWrittenAndNamed)
{
    const QString file = Folder(QStringLiteral("mi.csv"));
    m_dialogs.OnFile = [&](const TFileDialogRequest&) { return file; };
    Press("btnExportMIReport");
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(m_dialogs.Messages.last().Text, QStringLiteral("Export saved as : ") + file);
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The first line holds the column captions. readLine keeps the line end, which is why the
    // check of the last column trims first.
    const QString header = QString::fromUtf8(csv.readLine());
    EXPECT_TRUE(header.contains(QLatin1String("\"BOOKED_ON\",\"Contact Name\""))) << header.toStdString();
    // The hidden columns stay out of the file.
    EXPECT_TRUE(header.trimmed().endsWith(QLatin1String("\"Sub Total\""))) << header.toStdString();
    EXPECT_FALSE(header.contains(QLatin1String("ClientName"))) << header.toStdString();
}

TEST_F(StandardReportsWindowTest, EveryButtonButTheTwoExportsIsSecuredByASeededItem)
{
    QSet<QString> seeded;
    for (const QVariantList& row : SelectRows(QStringLiteral("select ITEMNAME from SECCONITEMS")))
        seeded.insert(row.value(0).toString());
    int secured = 0;
    for (const QAbstractButton* b : m_form->findChildren<QPushButton*>()) {
        const bool isSecured = qobject_cast<const TSecurityButton*>(b) != nullptr;
        const bool plainExport =
            b->objectName() == QLatin1String("btnExportMIReport") || b->objectName() == QLatin1String("btnExportEU4");
        // Works in both directions: a plain button other than the two exports fails, and so does
        // an export button that is secured.
        EXPECT_EQ(isSecured, !plainExport) << b->objectName().toStdString();
        if (isSecured) {
            ++secured;
            EXPECT_TRUE(seeded.contains(QStringLiteral("frmStandardReports.") + b->objectName()))
                << b->objectName().toStdString();
        }
    }
    // Without this, a form in which no buttons were found would pass, since the loop would check
    // nothing.
    EXPECT_GT(secured, 30);
}

TEST_F(StandardReportsWindowTest, TheTariffListsStartOnAllGroupsAndTheFirstRate)
{
    ChooseInSideBar(QStringLiteral("Tariff"));
    auto* group = m_form->Control<QComboBox>(QStringLiteral("cmbGroup"));
    auto* rate = m_form->Control<QComboBox>(QStringLiteral("cmbRate"));
    EXPECT_EQ(group->currentText(), QStringLiteral("All"));
    ASSERT_GT(rate->count(), 1);
    EXPECT_EQ(rate->currentIndex(), 1);
    // "All" with "All" moves the other list off "All".
    rate->setCurrentIndex(0);
    m_form->cmbRateChange();
    EXPECT_EQ(group->currentIndex(), 1);
    Press("btnTariff");
    // Compares the whole list, so a second report or one output by an earlier step would fail too.
    EXPECT_EQ(m_shown, QStringList{QStringLiteral("Tariff")});
}

TEST_F(StandardReportsWindowTest, TheFrontScreensEntryShowsTheWindow)
{
    TfrmStandardReports::RegisterForm();
    TfrmStandardReports::ShowStandardReports();
    EXPECT_TRUE(m_dialogs.Forms.contains(QStringLiteral("frmStandardReports")));
}

TEST_F(StandardReportsWindowTest, TheWindowAsAUserSeesIt)
{
    ChooseInSideBar(QStringLiteral("Booking Revenue Report"));
    m_form->resize(1000, 600);
    const QImage shot = m_form->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    // The picture is kept only when the variable names a folder. Otherwise the test just shows
    // that the window can be painted.
    const QString dir = qEnvironmentVariable("QUORVEL_REPORT_PAGES");
    if (!dir.isEmpty())
        shot.save(QDir(dir).filePath(QStringLiteral("frmStandardReports.png")));
}

} // namespace
