/*
 * Shows a site's vehicles for 28 days in half-day columns, in a modal window of its own. ShowChart
 * creates the window, calls Fetch and then runs it. Fetch lets m_data fill the memory table
 * m_chart, which reaches the grid through m_source, so the table's fields must be defined and open
 * before that.
 */
#include "AllocationChart/fNewAllocChart.h"

#include "AllocationChart/UCSALLOCDATA.h"
#include "AllocationChart/uDailyDiaryUIHelper.h"
#include "ClientCommon/uGlobalCC.h"
#include "memtable/DataSource.h"
#include "memtable/kbmMemTable.h"
#include "ui/DataGrid.h"
#include "vcl/DateTime.h"

#include <QVBoxLayout>

TfrmNewAllocChart::TfrmNewAllocChart(QWidget* AParent)
    : TForm(AParent), m_chart(std::make_unique<TkbmMemTable>()), m_source(std::make_unique<TDataSource>()),
      m_data(new TCSALLOCDATA(nullptr, TDailyDiaryUIHelper::Client()))
{
    setObjectName(QStringLiteral("frmNewAllocChart"));
    SetCaption(QStringLiteral("Allocation Chart"));
    resize(1100, 600);
    // Created without a parent and handed to the window here, which then deletes it; m_data itself
    // is a plain pointer.
    m_data->setParent(this);
    TCSALLOCDATA::DefineChartTable(m_chart.get(), QStringLiteral("F"));
    m_chart->Open();
    m_source->SetDataSet(m_chart.get());
    grdChart = new TDataGrid(this);
    grdChart->setObjectName(QStringLiteral("grdChart"));
    grdChart->SetEditing(false);
    grdChart->AddColumn(QStringLiteral("RegistrationNo"), QStringLiteral("RegNo"), 80);
    grdChart->AddColumn(QStringLiteral("VGroup"), QStringLiteral("Group"), 50);
    grdChart->AddColumn(QStringLiteral("BaseSite"), QStringLiteral("Base"), 50)->SetSortOrder(soAscending);
    grdChart->AddColumn(QStringLiteral("CurrentSite"), QStringLiteral("Current Site"), 50)->SetSortOrder(soAscending);
    grdChart->AddColumn(QStringLiteral("VDescription"), QStringLiteral("Description"), 120);
    // Makes 56 columns; day 3 gives FA3 and FP3. The leading F must match the prefix given to
    // DefineChartTable.
    for (int day = 1; day <= 28; ++day)
        for (const char* half : {"A", "P"})
            grdChart->AddColumn(QStringLiteral("F%1%2").arg(QLatin1String(half)).arg(day), QString::fromLatin1(half), 10);
    grdChart->OnGetCellStyle = [](const TGridCellInfo& ACell, TColor& ABackground, TColor&, QFont&) {
        if (ACell.Text == u"<")
            ABackground = clAqua;
    };
    grdChart->SetDataSource(m_source.get());
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdChart);
}

TfrmNewAllocChart::~TfrmNewAllocChart()
{
    // Detached while table and source both exist; the grid, a child widget, goes later.
    m_source->SetDataSet(nullptr);
}

void TfrmNewAllocChart::Fetch()
{
    // Without the global cache the site is passed as an empty string.
    m_data->GetData(m_chart.get(), GlobalCC() ? GlobalCC()->GetThisSiteID() : QString(), Date());
}

void TfrmNewAllocChart::ShowChart()
{
    TfrmNewAllocChart window;
    window.Fetch();
    window.ShowModal();
}
