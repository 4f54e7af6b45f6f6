/*
 * Checks the banded allocation chart and its colour palette from the outside: which rows the
 * filter keeps, where the chart starts, which times a drag books and what the palette leaves in
 * its ini file. The filter and start date cases call static functions and need no server. The
 * others run against the fixture's in-process server, once per database backend, with a presenter
 * callback playing the user while the form is shown. Bookings are caught by a creator callback, so
 * a drag is judged by the selection it hands over.
 */
#include "ChartClientFixture.h"

#include "AllocationChart/AllocChartDM.h"
#include "AllocationChart/AllocationChartUnit.h"
#include "AllocationChart/ColourPaletteUnit.h"
#include "AllocationChart/uDailyDiaryUIHelper.h"
#include "Common/uQuorvelApplication.h"
#include "Common/uQuorvelConfigManager.h"
#include "Common/uSetupTableSettingsGroup.h"
#include "memtable/DataSet.h"
#include "memtable/FieldAccess.h"
#include "middleware/mwClientQuery.h"
#include "ui/ControlColor.h"
#include "ui/Dialogs.h"
#include "vcl/IniFiles.h"

#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(BandedChartFilter, RowsOfTheListedSitesAndTheChosenGroup)
{
    // An empty site list and the group "All" each let everything through; otherwise both
    // conditions must hold, so Q1 in group B fails the filter "A" although its site is listed.
    const struct
    {
        const char* Site;
        const char* Group;
        const char* Sites;
        const char* GroupFilter;
        bool Shown;
    } cases[] = {{"Q1", "A", "'Q1','Q2'", "All", true}, {"Q2", "B", "'Q1','Q2'", "All", true},
                 {"Q3", "A", "'Q1','Q2'", "All", false}, {"Q1", "A", "'Q1','Q2'", "A", true},
                 {"Q1", "B", "'Q1','Q2'", "A", false},   {"Q9", "B", "", "All", true},
                 // A site id inside another is not that site.
                 {"Q", "A", "'Q1'", "All", false}};
    for (const auto& c : cases)
        EXPECT_EQ(TdmAlloc::Accepts(QString::fromLatin1(c.Site), QString::fromLatin1(c.Group),
                                    QString::fromLatin1(c.Sites), QString::fromLatin1(c.GroupFilter)),
                  c.Shown)
            << c.Site << " " << c.Group << " " << c.Sites << " " << c.GroupFilter;
}

TEST(BandedChartFilter, ABrokeredChartStartsFourWeeksBack)
{
    // The time of day is dropped before the weeks are taken off: 46000.6 gives 46000, or 45972 for
    // a brokered chart.
    const TDateTime today(46000.6);
    EXPECT_DOUBLE_EQ(TfrmAllocChart::StartDateFor(today, false).Value(), 46000.0);
    EXPECT_DOUBLE_EQ(TfrmAllocChart::StartDateFor(today, true).Value(), 46000.0 - 28);
}

using BandedChartWindowTest = ClientServerBackendTest<ChartClientFixture>;

TEST_P(BandedChartWindowTest, DraggingFromThePMOfDayThreeToTheAMOfDayFiveBooksThatRange)
{
    TdmAlloc chart(nullptr, &m_app->Client());
    chart.OpenChart();
    ASSERT_FALSE(chart.qAllocChart()->IsEmpty());
    QList<TAllocSelection> made;
    QList<bool> brokered;
    TfrmAllocChart* window = chart.Window();
    window->SetBookingCreator([&](const TAllocSelection& ASelection, bool ABrokered) {
        made << ASelection;
        brokered << ABrokered;
    });
    for (const bool broker : {false, true}) {
        m_presenter.OnForm = [&](TForm&) {
            // Each day has two columns, AM then PM, counted from 0: column 5 is the PM of day
            // three (start + 2) and column 8 the AM of day five (start + 4).
            window->BeginSelection(0, 5);
            window->EndSelection(8);
            return mrOk;
        };
        chart.ShowChart(QStringLiteral("HQ"), broker);
    }
    ASSERT_EQ(made.size(), 2);
    TSetupTableSettingsGroup* setup = QuorvelConfigManager()->SetupTableSettingsGroup();
    for (int i = 0; i < 2; ++i) {
        // The two runs start 28 days apart, so the expected dates are worked out from each run's
        // own broker flag.
        const double start = TfrmAllocChart::StartDateFor(Date(), brokered[i]).Value();
        EXPECT_DOUBLE_EQ(made[i].StartDate.Value(), start + 2);
        EXPECT_DOUBLE_EQ(made[i].EndDate.Value(), start + 4);
        EXPECT_DOUBLE_EQ(made[i].StartTime.Value(), setup->GetDefaultPM().Value());
        EXPECT_DOUBLE_EQ(made[i].EndTime.Value(), setup->GetDefaultAM().Value());
        EXPECT_EQ(made[i].Site, QStringLiteral("HQ"));
        EXPECT_FALSE(made[i].Group.isEmpty());
    }
    EXPECT_EQ(brokered, (QList<bool>{false, true}));
    // Only the chosen site's rows.
    TDataSet* rows = chart.qAllocChart();
    for (rows->First(); !rows->Eof(); rows->Next())
        EXPECT_EQ(FieldText(rows, "Site ID"), QStringLiteral("HQ"));
}

TEST_P(BandedChartWindowTest, ThePaletteWritesItsDefaultsAndWhatTheUserChose)
{
    {
        TfrmColourPalette palette;
        EXPECT_EQ(GetControlColor(palette.shpSite), 15793151);
        EXPECT_EQ(GetControlColor(palette.shpSunday), 8454016);
        EXPECT_TRUE(palette.rbHorizontal->isChecked());
        palette.SetColourChooser([](TColor& AColour) {
            AColour = 0x123456;
            return true;
        });
        // Only Monday is clicked, so Tuesday's value in the ini file shows that untouched colours
        // are written too.
        palette.SwatchClick(palette.shpMonday);
        palette.rbVertical->setChecked(true);
        palette.Exit();
    }
    TIniFile ini(TfrmColourPalette::FileName());
    // The fallback of -1 makes a key that was never written fail the comparison.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("AllocChart"), QStringLiteral("MondayColour"), -1), 0x123456);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("AllocChart"), QStringLiteral("TuesdayColour"), -1), 12632256);
    EXPECT_EQ(ini.ReadString(QStringLiteral("AllocChart"), QStringLiteral("Lines"), QString()), QStringLiteral("Vertical"));
    // A new palette starts from the saved file: without it the horizontal button would be checked,
    // as above.
    TfrmColourPalette again;
    EXPECT_TRUE(again.rbVertical->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Backends, BandedChartWindowTest, testing::Values(TSqlBackend::SQLite, TSqlBackend::PostgreSQL),
                         BackendName);

} // namespace
