/*
 * Shows the fleet statistics as charts in a modal window whose arrangement the user can change and
 * keep. ShowQuorvelWidget chooses the current folder, builds the form and runs it; the constructor
 * creates one view per chart definition and loads the layout, and Execute sets the colours and
 * reads the data before showing. RefreshCharts, also run by the timer and the toolbar, feeds each
 * query's rows to its chart and then applies colours and value labels again. The table m_charts is
 * shared by all of this and is addressed by position, so its order must not change.
 */
#include "UfrmQuorvelWidget.h"

#include "UdmQuorvelWidget.h"
#include "uDashboardLayout.h"

#include "ClientCommon/uDashboardConfigGroup.h"
#include "ClientCommon/uLateModule.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uGeneralCommonClientConfigGroup.h"
#include "Common/quorvel.common.logging.h"
#include "charts/ChartsModule.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Each entry gives name, title, kind, category column, legends and value columns. Legends and
// value columns run in parallel, and the column names must match those of the query. The views are
// still missing here; the constructor adds them.
QList<TWidgetChart> ChartDefinitions()
{
    using K = TWidgetChart;
    const QStringList revenue{QStringLiteral("Rental Revenue per Day"), QStringLiteral("Fleet Revenue per Day")};
    const QStringList revenueFields{QStringLiteral("RENTAL_REV_PER_DAY"), QStringLiteral("FLEET_REV_PER_DAY")};
    return {
        {QStringLiteral("ratePerDay"), QStringLiteral("Rate Per Day by Group"), K::Bars, QStringLiteral("Group"),
         revenue, revenueFields},
        {QStringLiteral("ratePerDayBySite"), QStringLiteral("Rate Per Day by Site"), K::Bars, QStringLiteral("PUSite"),
         revenue, revenueFields},
        {QStringLiteral("fleetSizePerSite"),
         QStringLiteral("Fleet Size by Site"),
         K::Donut,
         QStringLiteral("Current Site"),
         {QStringLiteral("Fleet Size")},
         {QStringLiteral("COUNT")}},
        {QStringLiteral("fleetSizeByGroup"),
         QStringLiteral("Fleet Size by Group"),
         K::Pie,
         QStringLiteral("Group"),
         {QStringLiteral("Fleet Size")},
         {QStringLiteral("COUNT")}},
        {QStringLiteral("groupUtil"),
         QStringLiteral("Spot Utilization by Group "),
         K::Bars,
         QStringLiteral("Group"),
         {QStringLiteral("Utilization")},
         {QStringLiteral("PERCENTAGE")}},
        {QStringLiteral("siteUtil"),
         QStringLiteral("Spot Utilization by Site"),
         K::Bars,
         QStringLiteral("Current Site"),
         {QStringLiteral("Utilization")},
         {QStringLiteral("ON_HIRE")}},
        {QStringLiteral("dailyDiarySummary"),
         QStringLiteral("Daily Diary Summary"),
         K::Bars,
         QStringLiteral("Current Site"),
         {QStringLiteral("Due to Return"), QStringLiteral("Overdue Return"), QStringLiteral("Overdue Pickup"),
          QStringLiteral("Due to Pickup")},
         {QStringLiteral("DUE_TO_RETURN"), QStringLiteral("OVERDUE_RETURN"), QStringLiteral("OVERDUE_PICKUP"),
          QStringLiteral("DUE_TO_PICKUP")}},
        {QStringLiteral("vehicleStatusBySite"),
         QStringLiteral("Vehicle Status By Site"),
         K::Bars,
         QStringLiteral("Current Site"),
         {QStringLiteral("Available"), QStringLiteral("Ready"), QStringLiteral("Returned"), QStringLiteral("On Hire"),
          QStringLiteral("VOR")},
         {QStringLiteral("AVAILABLE"), QStringLiteral("READY"), QStringLiteral("RETURNED"), QStringLiteral("ON_HIRE"),
          QStringLiteral("VOR")}},
        {QStringLiteral("utilByCategory"),
         QStringLiteral("Spot Utilization by Vehicle Category"),
         K::Bars,
         QStringLiteral("Description"),
         {QStringLiteral("Utilization")},
         {QStringLiteral("ON_HIRE")}},
        {QStringLiteral("utilByCategoryType"),
         QStringLiteral("Spot Utilization by Vehicle Category Type"),
         K::Bars,
         QStringLiteral("VEHICLE_CATEGORY_TYPE"),
         {QStringLiteral("Utilization")},
         {QStringLiteral("ON_HIRE")}},
    };
}

// The chart i of the table reads query i of the data module.
constexpr int ChartOfQuery[] = {5, 4, 2, 3, 0, 1, 6, 7, 8, 9};

// The first series has the base colour itself, and each further one lies 100 lower, as with 500,
// 400, 300. The subtraction treats the colour as a single number, so a borrow passes from its
// lowest byte into the next.
QColor SeriesColour(TColor ABase, int AIndex)
{
    return TColorToQColor(TColor(ABase - 100 * AIndex));
}

} // namespace

TfrmQuorvelWidget::TfrmQuorvelWidget(QWidget* AOwner, TMWPooledSimpleClient* AClient)
    : TForm(AOwner),
      m_chartsModule(
          TLateModule::Interface<IChartsModule>(QStringLiteral("charts"), QStringLiteral("The dashboard's charts"))),
      m_client(AClient),
      m_charts(ChartDefinitions())
{
    setObjectName(QStringLiteral("frmQuorvelWidget"));
    SetCaption(QStringLiteral("Quorvel Widget"));
    auto* toolBar = new QToolBar(this);
    // Closing goes through closeEvent, which stores the layout.
    acClose = toolBar->addAction(tr("Close"), this, [this] {
        SetModalResult(mrCancel);
        close();
    });
    acClose->setObjectName(QStringLiteral("acClose"));
    acCustomize = toolBar->addAction(tr("Customize"));
    acCustomize->setObjectName(QStringLiteral("acCustomize"));
    acCustomize->setCheckable(true);
    acColor = toolBar->addAction(tr("Color"), this, [this] {
        TDashboardConfigGroup* dashboard = QuorvelAppClientConfigManager()->DashboardConfigGroup();
        const QColor chosen = QColorDialog::getColor(TColorToQColor(dashboard->GetDashboardBaseColour()), this);
        // A cancelled colour dialog returns an invalid colour; chart colours and setting then stay
        // as they are.
        if (!chosen.isValid())
            return;
        ColourSeries(QColorToTColor(chosen));
        dashboard->SetDashboardBaseColour(QColorToTColor(chosen));
    });
    acRefresh = toolBar->addAction(tr("Refresh"), this, &TfrmQuorvelWidget::RefreshCharts);
    acRefresh->setObjectName(QStringLiteral("acRefresh"));
    tbShowValues = toolBar->addAction(tr("Show Values"));
    tbShowValues->setObjectName(QStringLiteral("tbShowValues"));
    tbShowValues->setCheckable(true);
    connect(tbShowValues, &QAction::toggled, this, &TfrmQuorvelWidget::ShowValues);

    Layout = new TDashboardLayout(this);
    // The handlers below capture the index and look the chart up when they run, so m_charts must
    // keep its size and order while the form lives.
    for (int i = 0; i < m_charts.size(); ++i) {
        TWidgetChart& chart = m_charts[i];
        chart.View = m_chartsModule->NewChart(chart.Title, nullptr);
        QWidget* view = chart.View->Widget();
        view->setObjectName(chart.Name);
        view->setWindowTitle(chart.Title.trimmed());
        view->setMinimumSize(420, 280);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // The menu is local, which works because exec returns only after the choice was made.
        connect(view, &QWidget::customContextMenuRequested, this, [this, i](const QPoint& APos) {
            QMenu menu;
            menu.addAction(tr("Print"), this, [this, i] { PrintChart(m_charts[i]); });
            menu.addAction(QStringLiteral("Export as Jpeg"), this, [this, i] {
                TFileDialogRequest request;
                request.Save = true;
                request.Filter = QStringLiteral("JPEG Image File (*.jpg)|*.jpg");
                request.DefaultExt = QStringLiteral("jpg");
                // An empty name means that no file was chosen.
                const QString name = PromptForFileName(request);
                if (!name.isEmpty())
                    ExportAsJpeg(m_charts[i], name);
            });
            menu.exec(m_charts[i].View->Widget()->mapToGlobal(APos));
        });
        Layout->AddItem(view);
    }
    // The layout file is named relative to the current folder, which the opener sets.
    Layout->LoadFromIniFile(LayoutFileName());
    // Leaving the customizing mode stores the arrangement at once; entering it stores nothing.
    connect(acCustomize, &QAction::toggled, this, [this](bool AOn) {
        Layout->SetCustomizing(AOn);
        if (!AOn)
            StoreLayout();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(Layout);

    // The timer runs from construction on and repeats the same refresh as the toolbar button.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(RefreshIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TfrmQuorvelWidget::RefreshCharts);
    Timer1->start();
}

TfrmQuorvelWidget::~TfrmQuorvelWidget() = default;

// Worked out anew at each call, so loading and storing meet the same file only while the current
// folder stays the same.
QString TfrmQuorvelWidget::LayoutFileName()
{
    return QDir::current().filePath(QStringLiteral("QuorvelWidget.ini"));
}

// Errors are logged and not passed on, so a failed write cannot keep the window from closing.
void TfrmQuorvelWidget::StoreLayout()
{
    try {
        Layout->StoreToIniFile(LayoutFileName());
    } catch (const std::exception& e) {
        // The layout is a convenience: a folder that cannot be written keeps the last one.
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("Dashboard layout : %1").arg(QString::fromUtf8(e.what())));
    }
}

// This also covers closing by the window's own button, so the layout is stored however the user
// closes the form.
void TfrmQuorvelWidget::closeEvent(QCloseEvent* AEvent)
{
    StoreLayout();
    TForm::closeEvent(AEvent);
}

// Created at first use. A module without a parent is given this form as its parent and is deleted
// with it; one that already has a parent keeps it.
TdmQuorvelWidget* TfrmQuorvelWidget::DataModule()
{
    if (!m_dataModule)
        m_dataModule = new TdmQuorvelWidget(nullptr, m_client);
    if (!m_dataModule->parent())
        m_dataModule->setParent(this);
    return m_dataModule;
}

// Returns nullptr for an unknown name. The pointer leads into m_charts and stays valid as long as
// the list is not changed.
TWidgetChart* TfrmQuorvelWidget::Chart(const QString& AName)
{
    for (TWidgetChart& chart : m_charts)
        if (chart.Name == AName)
            return &chart;
    return nullptr;
}

TModalResult TfrmQuorvelWidget::Execute()
{
    // The colour comes first because RefreshCharts applies the stored base colour again. Checking
    // the button below fires its toggled signal, which turns the value labels on.
    ColourSeries(QuorvelAppClientConfigManager()->DashboardConfigGroup()->GetDashboardBaseColour());
    RefreshCharts();
    setWindowState(windowState() | Qt::WindowMaximized);
    tbShowValues->setChecked(true);
    return ShowModal();
}

void TfrmQuorvelWidget::RefreshCharts()
{
    const QList<TMWClientQuery*> queries = DataModule()->Queries();
    for (int q = 0; q < queries.size(); ++q) {
        TMWClientQuery* query = queries[q];
        // Each query has its own try block, so one that fails does not stop the others.
        try {
            // Closing first makes Open fetch the current figures. The row goes to the chart that
            // ChartOfQuery names: query 0, the utilisation by site, fills chart 5, and query 4
            // fills chart 0.
            query->Close();
            query->Open();
            ReadChart(m_charts[ChartOfQuery[q]], *query);
        } catch (const std::exception& e) {
            // The chart keeps what it showed.
            TQuorvelLogger::GetLogger()->Error(
                QStringLiteral("Dashboard %1 : %2").arg(query->objectName(), QString::fromUtf8(e.what())));
        }
    }
    // Charts read again have new series: they take the colours and the values setting again.
    ColourSeries(m_baseColour);
    ShowValues(tbShowValues->isChecked());
}

void TfrmQuorvelWidget::ReadChart(TWidgetChart& AChart, TDataSet& AData)
{
    // Read first: a row that cannot be read leaves the chart as it was.
    QStringList categories;
    // One inner list per value column, each with one number per row: five columns read for three
    // sites give five lists of three.
    QList<QList<double>> values(AChart.Fields.size());
    for (AData.First(); !AData.Eof(); AData.Next()) {
        categories.append(AData.FieldByName(AChart.XField)->AsString());
        for (int s = 0; s < AChart.Fields.size(); ++s)
            values[s].append(AData.FieldByName(AChart.Fields[s])->AsFloat());
    }
    // Bars show every value column, with surplus legends cut off. The round charts use only the
    // first column; the donut differs from the pie by its hole of 0.4.
    if (AChart.Kind == TWidgetChart::Bars)
        AChart.View->ShowBars(categories, AChart.Legends.mid(0, AChart.Fields.size()), values);
    else
        AChart.View->ShowPie(AChart.Legends.value(0), categories, values.value(0),
                             AChart.Kind == TWidgetChart::Donut ? 0.4 : 0.0);
}

// The base is remembered for the next refresh. The function given to the view holds its own copy
// of the base, so it does not depend on this call or on the form.
void TfrmQuorvelWidget::ColourSeries(TColor ABase)
{
    m_baseColour = ABase;
    for (TWidgetChart& chart : m_charts)
        chart.View->SetColours([ABase](int AIndex) { return SeriesColour(ABase, AIndex); });
}

void TfrmQuorvelWidget::ShowValues(bool AShow)
{
    for (TWidgetChart& chart : m_charts)
        chart.View->ShowValues(AShow);
}

// Draws the chart anew at a fixed 1000 by 500, whatever its size on screen, and returns false if
// the image cannot be saved.
bool TfrmQuorvelWidget::ExportAsJpeg(const TWidgetChart& AChart, const QString& AFileName)
{
    QString name = AFileName;
    // "fleet" becomes "fleet.jpg", while "FLEET.JPG" stays as it is.
    if (!name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
        name += QStringLiteral(".jpg");
    QImage image(1000, 500, QImage::Format_RGB32);
    // A new QImage has undefined content, so it needs a background before the chart is drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    AChart.View->Render(&painter, QRectF(0, 0, 1000, 500));
    // Painting has to end before the image is saved.
    painter.end();
    return image.save(name, "JPG", 90);
}

void TfrmQuorvelWidget::PrintChart(const TWidgetChart& AChart)
{
    // Grabbed before the dialog opens, so the print shows the chart as it was when Print was
    // chosen.
    const QPixmap bitmap = AChart.View->Widget()->grab();
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Set after the dialog, so it replaces the orientation chosen there, and before the painter
    // starts, so that the viewport measures the landscape page.
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    // Whole-number enlargement from the top-left; a chart larger than the page is shrunk to fit.
    const int factor =
        std::min(page.width() / std::max(1, bitmap.width()), page.height() / std::max(1, bitmap.height()));
    // On a page of 2000 by 1400 a chart of 600 by 400 gets factor 3 and is drawn at 1800 by 1200.
    // One of 2500 by 1000 gets factor 0 and is shrunk to 2000 by 800.
    if (factor >= 1) {
        painter.drawPixmap(QRect(0, 0, bitmap.width() * factor, bitmap.height() * factor), bitmap);
    } else {
        const QSize fitted = bitmap.size().scaled(page.size(), Qt::KeepAspectRatio);
        painter.drawPixmap(QRect(QPoint(0, 0), fitted), bitmap);
    }
}

void ShowQuorvelWidget(QWidget* AOwner, TMWPooledSimpleClient* AClient)
{
    // The layout file lives in the user's settings folder: that becomes the current folder
    // while the dashboard is open.
    const QString previous = QDir::currentPath();
    // The guard puts the old folder back on every way out, an exception included.
    const auto restore = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    const QString settings =
        QuorvelAppClientConfigManager()->GeneralCommonClientConfigGroup()->GetOverrideUserIniFilePath();
    // The test for empty is needed because QDir takes an empty path as the current folder, which
    // would pass the check for existence.
    if (!settings.isEmpty() && QDir(settings).exists())
        QDir::setCurrent(settings);
    else
        QDir::setCurrent(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // Declared after the guard and therefore destroyed before it runs: the folder stays in place
    // for as long as the form exists and may store its layout.
    TfrmQuorvelWidget form(AOwner, AClient);
    form.Execute();
}
