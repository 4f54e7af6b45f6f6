/*
 * Checks the utilization reports from the period count of the data module up to the buttons of the
 * window. The fixture joins a TdmUtilizationReports on the application's client to a
 * TfrmUtilizationReports, so a click runs through the data module to the service handlers. Two
 * recorders stand on that path: wrapped handlers note which statistics ran and with what
 * arguments, and the Output hook notes the layout, parameters and row count a report is given. The
 * tests generate statistics before they print, because the reports run over the tables those calls
 * fill.
 */
#include "ReportsTestSupport.h"

#include "AppServer/ServiceRegistry.h"
#include "ClientCommon/uGlobalCC.h"
#include "Source/controls/uQuorvelButton.h"
#include "Source/criteria/fraQuorvelCriteriaMultiSelector.h"
#include "Source/reports/UdmUtilizationReports.h"
#include "Source/reports/UfrmUtilizationReports.h"
#include "Source/uimanagers/uQuorvelUIHelper.h"
#include "contracts/UtilizationReportsContract.h"
#include "memtable/FieldDefs.h"
#include "memtable/kbmMemTable.h"
#include "ClientCommon/uRaveSystem.h"
#include "report/PreparedReport.h"
#include "report/ReportEngine.h"
#include "report/ReportInputs.h"
#include "report/ReportLayout.h"
#include "ui/DataGrid.h"
#include "ui/StdCtrls.h"
#include "vcl/DateTime.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>

namespace {

TEST(UtilizationPeriodTest, PeriodDaysCountBothEnds)
{
    // Both dates belong to the period, so 1 to 31 March is 31 days and not the difference of 30.
    EXPECT_EQ(TdmUtilizationReports::PeriodDays(TDateTime(EncodeDate(2031, 3, 1)), TDateTime(EncodeDate(2031, 3, 31))),
              QStringLiteral("31"));
    // The start is at 18:00 and the end at 06:00 of the same day: times of day are left out, and
    // one date alone counts as 1.
    EXPECT_EQ(TdmUtilizationReports::PeriodDays(TDateTime(EncodeDate(2031, 3, 5) + 0.75),
                                                TDateTime(EncodeDate(2031, 3, 5) + 0.25)),
              QStringLiteral("1"));
}

class UtilizationReportsTest : public SiteReportsTest
{
protected:
    void SetUp() override
    {
        SiteReportsTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it is checked again here;
        // the pointers then stay null and the resets in TearDown do nothing.
        if (IsSkipped())
            return;
        m_dm = std::make_unique<TdmUtilizationReports>(nullptr, &m_app->Client());
        // Takes the place of rendering. Rows are counted by walking each data set, so a filtered
        // table counts only the rows its filter lets through, and the count starts anew with every
        // report.
        m_dm->Output = [this](const QString& AFile, const TReportInputs& AInputs) {
            m_files << AFile;
            m_parameters = AInputs.Parameters;
            m_reportRows = 0;
            for (TDataSet* d : AInputs.DataSets)
                for (d->First(); !d->Eof(); d->Next())
                    ++m_reportRows;
        };
        // Every call of the statistics, with its arguments.
        for (const char* service : {"UTILIZATION_REPORTS", "MANAGEMENTREPORTS"})
            for (const char* function : {"VSTATS1", "ACCOUNTSTATS1"}) {
                if (QLatin1String(service) == QLatin1String("MANAGEMENTREPORTS") && QLatin1String(function) == QLatin1String("VSTATS1"))
                    continue;
                const QString name = QLatin1String(service) + u'.' + QLatin1String(function);
                Wrap(QLatin1String(service), QLatin1String(function),
                     [this, name](const TServiceHandler& AReal, TServiceContext& ACtx, const QVariantList& AArgs) {
                         // The real handler still answers, so the tables hold the server's rows;
                         // m_calls grows with each call while m_args keeps the arguments of the
                         // last one.
                         m_calls << name;
                         m_args = AArgs;
                         return AReal(ACtx, AArgs);
                     });
            }
        m_form = std::make_unique<TfrmUtilizationReports>(m_dm.get());
        m_form->show();
        m_form->dtpStartDate->SetDateValue(EncodeDate(2031, 3, 1));
        m_form->dtpEndDate->SetDateValue(EncodeDate(2031, 3, 31));
        // Every site: the demonstration fleet.
        m_form->fraSites->ResetToDefault();
    }
    void TearDown() override
    {
        // The window uses the data module and the data module uses the client, so they go in that
        // order, before the base's own TearDown.
        m_form.reset();
        m_dm.reset();
        SiteReportsTest::TearDown();
    }

    std::unique_ptr<TdmUtilizationReports> m_dm;
    std::unique_ptr<TfrmUtilizationReports> m_form;
    QStringList m_files, m_calls;
    QVariantList m_args;
    QVariantMap m_parameters;
    int m_reportRows = 0;
};

TEST_F(UtilizationReportsTest, TheTablesDeclareEveryColumnOfTheContract)
{
    for (const char* c : UtilizationReportsContract::VehicleStats::Columns)
        EXPECT_TRUE(m_dm->mtFleetStats1->FieldDefs().Contains(QLatin1String(c))) << c;
    for (const char* c : UtilizationReportsContract::AccountStats::Columns)
        EXPECT_TRUE(m_dm->memAStats->FieldDefs().Contains(QLatin1String(c))) << c;
}

TEST_F(UtilizationReportsTest, TheWindowStartsOnTheCurrentSiteAndThisWeek)
{
    // A fresh window is needed, because SetUp has already changed the dates and sites of m_form.
    TfrmUtilizationReports form(m_dm.get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Utilization Reports"));
    EXPECT_EQ(form.fraSites->Value(), QStringLiteral("'NTH'"));
    const QDate start = TDateTime(form.dtpStartDate->DateValue()).ToQDate();
    // Qt counts Monday as 1, so the week runs from Monday to the Sunday six days later.
    EXPECT_EQ(start.dayOfWeek(), 1);
    EXPECT_EQ(TDateTime(form.dtpEndDate->DateValue()).ToQDate(), start.addDays(6));
    EXPECT_TRUE(form.cbIncludeVirtualSite->isChecked());
    EXPECT_EQ(form.cmbHoldingCost->currentText(), QStringLiteral("Vehicle"));
}

TEST_F(UtilizationReportsTest, TheGroupFilterHoldsInTheGridTheReportsAndTheExport)
{
    m_form->btnGenerateVehicleData->click();
    ASSERT_EQ(m_calls, QStringList{QStringLiteral("UTILIZATION_REPORTS.VSTATS1")});
    const int all = m_dm->mtFleetStats1->RecordCount();
    ASSERT_GT(all, 1);
    QSet<QString> groups;
    for (m_dm->mtFleetStats1->First(); !m_dm->mtFleetStats1->Eof(); m_dm->mtFleetStats1->Next())
        groups << m_dm->mtFleetStats1->FieldByName(QStringLiteral("Group"))->AsString();
    // With two groups or more, filtering on one of them must hide some rows and keep some,
    // whichever group the unordered set yields first.
    ASSERT_GT(groups.size(), 1);
    const QString group = *groups.begin();
    m_form->FilterGroup->setText(group);
    const int shown = m_dm->mtFleetStats1->RecordCount();
    EXPECT_LT(shown, all);
    EXPECT_GT(shown, 0);
    m_form->grdVehicles->Rebuild();
    EXPECT_EQ(m_form->grdVehicles->View()->model()->rowCount(), shown);
    m_form->btnFleetSummary->click();
    EXPECT_EQ(m_files, QStringList{QStringLiteral("VehStats1_FleetSummary.rav")});
    // The report walks the same filtered table, so it gets the shown rows and not all of them.
    EXPECT_EQ(m_reportRows, shown);
    EXPECT_EQ(m_parameters.value(QStringLiteral("rpPeriodDays")).toString(), QStringLiteral("31"));
    QString exported;
    // Catches the exported path instead of opening the file. The lambda refers to a local, so the
    // former opener goes back before the test ends.
    const auto previous = TQuorvelUIHelper::SetFileOpener([&](const QString& AFile) {
        exported = AFile;
        return true;
    });
    m_form->pbExportToExcel->click();
    TQuorvelUIHelper::SetFileOpener(previous);
    EXPECT_TRUE(exported.endsWith(QLatin1String(".xlsx"))) << exported.toStdString();
    EXPECT_TRUE(QFileInfo(exported).size() > 0);
    // Generating again keeps the filter; clearing it shows every row.
    m_form->btnGenerateVehicleData->click();
    EXPECT_EQ(m_dm->mtFleetStats1->RecordCount(), shown);
    m_form->FilterGroup->clear();
    EXPECT_EQ(m_dm->mtFleetStats1->RecordCount(), all);
}

TEST_F(UtilizationReportsTest, TheWindowSendsItsChoicesToTheServer)
{
    // The choice at index 2 has to arrive as 3 in argument 5.
    m_form->cmbHoldingCost->setCurrentIndex(2);
    m_form->cbUsePlannedExit->setChecked(true);
    m_form->cbIncludeVirtualSite->setChecked(false);
    m_form->fraSites->SetValue(QStringLiteral("'NTH','STH'"));
    m_form->btnGenerateVehicleData->click();
    // Stops the test here on a list of another size, since the indexing below could run past its
    // end.
    ASSERT_EQ(m_args.size(), 7);
    EXPECT_EQ(m_args[2].toString(), QStringLiteral("'NTH','STH'"));
    EXPECT_FALSE(m_args[3].toBool());
    EXPECT_FALSE(m_args[4].toBool());
    EXPECT_EQ(m_args[5].toInt(), 3);
    EXPECT_TRUE(m_args[6].toBool());
    EXPECT_EQ(m_args[0].toDouble(), EncodeDate(2031, 3, 1));
}

TEST_F(UtilizationReportsTest, TheGraceDayBoxChoosesWhereTheAccountStatisticsComeFrom)
{
    m_form->btnGenerateAccountStats->click();
    m_form->cbApplyGraceDaysAccounts->setChecked(true);
    m_form->btnGenerateAccountStats->click();
    // The box is clear for the first call and checked for the second, so the order shows which
    // service each state picks.
    EXPECT_EQ(m_calls, (QStringList{QStringLiteral("MANAGEMENTREPORTS.ACCOUNTSTATS1"),
                                    QStringLiteral("UTILIZATION_REPORTS.ACCOUNTSTATS1")}));
    // Every site is sent as an empty text.
    EXPECT_EQ(m_args.value(2).toString(), QString());
    m_form->btnPrintAccountStats->click();
    EXPECT_EQ(m_files, QStringList{QStringLiteral("AStats1.rav")});
    EXPECT_EQ(m_parameters.value(QStringLiteral("pSiteID")).toString(), QStringLiteral("All Sites"));
}

TEST_F(UtilizationReportsTest, EachReportButtonRunsItsLayoutFromTheProgramsLayouts)
{
    m_form->btnGenerateVehicleData->click();
    const QList<QPair<TSecurityButton*, const char*>> buttons = {
        {m_form->btnVehicleProfReport, "VehStats1.rav"},
        {m_form->btnVehicleProfSumReport, "VehStats1_Summary.rav"},
        {m_form->btnFleetSummary, "VehStats1_FleetSummary.rav"},
        {m_form->btnByModel, "VehStats1_ByModel.rav"},
        {m_form->btnSumByModel, "VehStats1_ByModelSummary.rav"},
        {m_form->btnByGroup, "VehStats1_ByGrp.rav"},
        {m_form->btnByGroupSummary, "VehStats1_ByGrpSummary.rav"},
    };
    QStringList printed;
    const QString cwd = QDir::currentPath();
    // Replaces the fixture's recorder for this test, so m_parameters and m_reportRows stay unset
    // while the layout is really run to PDF and its text collected.
    m_dm->Output = [&](const QString& AFile, const TReportInputs& AInputs) {
        m_files << AFile;
        // The shipped layout runs over the inputs; nothing reads the working directory.
        const TReportProject project = TRaveSystem::LoadProgramLayout(AFile);
        const QByteArray pdf = TReportEngine::Prepare(project.Report(QString()), AInputs).ToPdf();
        printed << PdfText(pdf, true);
        // With the variable set, the PDFs are kept in that directory. Unset, the path would fall
        // in the working directory, so the empty check has to come before open.
        const QString dir = qEnvironmentVariable("QUORVEL_REPORT_PAGES");
        QFile file(QDir(dir).filePath(AFile + QStringLiteral(".pdf")));
        if (!dir.isEmpty() && file.open(QIODevice::WriteOnly))
            file.write(pdf);
    };
    for (const auto& [button, file] : buttons) {
        SCOPED_TRACE(file);
        // Output runs within the click, so the last entries belong to this button.
        button->click();
        EXPECT_EQ(m_files.last(), QLatin1String(file));
        EXPECT_TRUE(printed.last().contains(QLatin1String("Total"))) << printed.last().toStdString();
    }
    EXPECT_EQ(QDir::currentPath(), cwd);
}

TEST_F(UtilizationReportsTest, EveryButtonButTheSiteSelectorsIsSecuredByASeededItem)
{
    QSet<QString> seeded;
    for (const QVariantList& row : SelectRows(QStringLiteral("select ITEMNAME from SECCONITEMS")))
        seeded.insert(row.value(0).toString());
    int secured = 0;
    for (const QPushButton* b : m_form->findChildren<QPushButton*>()) {
        if (b->parentWidget() == m_form->fraSites)
            continue;
        EXPECT_NE(qobject_cast<const TSecurityButton*>(b), nullptr) << b->objectName().toStdString();
        // The security item is the form's name, a dot and the button's object name, so renaming a
        // button needs its item renamed too.
        EXPECT_TRUE(seeded.contains(QStringLiteral("frmUtilizationReports.") + b->objectName()))
            << b->objectName().toStdString();
        ++secured;
    }
    // An exact count keeps the loop from passing on an empty search, and makes a new button show
    // up here.
    EXPECT_EQ(secured, 12);
    const QString dir = qEnvironmentVariable("QUORVEL_REPORT_PAGES");
    if (!dir.isEmpty()) {
        m_form->btnGenerateVehicleData->click();
        m_form->grdVehicles->Rebuild();
        QCoreApplication::processEvents();
        m_form->grab().save(QDir(dir).filePath(QStringLiteral("frmUtilizationReports.png")));
    }
}

TEST_F(UtilizationReportsTest, TheFrontScreensEntryShowsTheWindow)
{
    TfrmUtilizationReports::RegisterForm();
    TfrmUtilizationReports::ShowUtilizationReports();
    EXPECT_TRUE(m_dialogs.Forms.contains(QStringLiteral("frmUtilizationReports")));
}

} // namespace
