#include "UfrmQuorvelWidget.h"

#include "UdmQuorvelWidget.h"
#include "uDashboardLayout.h"

#include "ClientCommon/uDashboardConfigGroup.h"
#include "ClientCommon/uQuorvelAppClientConfigManager.h"
#include "Common/uGeneralCommonClientConfigGroup.h"
#include "Common/quorvel.common.logging.h"
#include "memtable/Field.h"
#include "middleware/mwClientQuery.h"
#include "ui/Dialogs.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QColorDialog>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPieSeries>
#include <QPrintDialog>
#include <QPrinter>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

QList<TWidgetChart> ChartDefinitions()
{
    using K = TWidgetChart;
    const QStringList revenue{QStringLiteral("Rental Revenue per Day"), QStringLiteral("Fleet Revenue per Day")};
    const QStringList revenueFields{QStringLiteral("RENTAL_REV_PER_DAY"), QStringLiteral("FLEET_REV_PER_DAY")};
    return {
        {QStringLiteral("ratePerDay"), QStringLiteral("Rate Per Day by Group"), K::Bars, QStringLiteral("Group"), revenue, revenueFields},
        {QStringLiteral("ratePerDayBySite"), QStringLiteral("Rate Per Day by Site"), K::Bars, QStringLiteral("PUSite"), revenue, revenueFields},
        {QStringLiteral("fleetSizePerSite"), QStringLiteral("Fleet Size by Site"), K::Donut, QStringLiteral("Current Site"),
         {QStringLiteral("Fleet Size")}, {QStringLiteral("COUNT")}},
        {QStringLiteral("fleetSizeByGroup"), QStringLiteral("Fleet Size by Group"), K::Pie, QStringLiteral("Group"),
         {QStringLiteral("Fleet Size")}, {QStringLiteral("COUNT")}},
        {QStringLiteral("groupUtil"), QStringLiteral("Spot Utilization by Group "), K::Bars, QStringLiteral("Group"),
         {QStringLiteral("Utilization")}, {QStringLiteral("PERCENTAGE")}},
        {QStringLiteral("siteUtil"), QStringLiteral("Spot Utilization by Site"), K::Bars, QStringLiteral("Current Site"),
         {QStringLiteral("Utilization")}, {QStringLiteral("ON_HIRE")}},
        {QStringLiteral("dailyDiarySummary"), QStringLiteral("Daily Diary Summary"), K::Bars, QStringLiteral("Current Site"),
         {QStringLiteral("Due to Return"), QStringLiteral("Overdue Return"), QStringLiteral("Overdue Pickup"), QStringLiteral("Due to Pickup")},
         {QStringLiteral("DUE_TO_RETURN"), QStringLiteral("OVERDUE_RETURN"), QStringLiteral("OVERDUE_PICKUP"), QStringLiteral("DUE_TO_PICKUP")}},
        {QStringLiteral("vehicleStatusBySite"), QStringLiteral("Vehicle Status By Site"), K::Bars, QStringLiteral("Current Site"),
         {QStringLiteral("Available"), QStringLiteral("Ready"), QStringLiteral("Returned"), QStringLiteral("On Hire"), QStringLiteral("VOR")},
         {QStringLiteral("AVAILABLE"), QStringLiteral("READY"), QStringLiteral("RETURNED"), QStringLiteral("ON_HIRE"), QStringLiteral("VOR")}},
        {QStringLiteral("utilByCategory"), QStringLiteral("Spot Utilization by Vehicle Category"), K::Bars, QStringLiteral("Description"),
         {QStringLiteral("Utilization")}, {QStringLiteral("ON_HIRE")}},
        {QStringLiteral("utilByCategoryType"), QStringLiteral("Spot Utilization by Vehicle Category Type"), K::Bars,
         QStringLiteral("VEHICLE_CATEGORY_TYPE"), {QStringLiteral("Utilization")}, {QStringLiteral("ON_HIRE")}},
    };
}

// The chart i of the table reads query i of the data module.
constexpr int ChartOfQuery[] = {5, 4, 2, 3, 0, 1, 6, 7, 8, 9};

QColor SeriesColour(TColor ABase, int AIndex)
{
    return TColorToQColor(TColor(ABase - 100 * AIndex));
}

} // namespace

TfrmQuorvelWidget::TfrmQuorvelWidget(QWidget* AOwner, TMWPooledSimpleClient* AClient)
    : TForm(AOwner), m_client(AClient), m_charts(ChartDefinitions())
{
    setObjectName(QStringLiteral("frmQuorvelWidget"));
    SetCaption(QStringLiteral("Quorvel Widget"));
    auto* toolBar = new QToolBar(this);
    acClose = toolBar->addAction(tr("Close"), this, [this] { SetModalResult(mrCancel); close(); });
    acClose->setObjectName(QStringLiteral("acClose"));
    acCustomize = toolBar->addAction(tr("Customize"));
    acCustomize->setObjectName(QStringLiteral("acCustomize"));
    acCustomize->setCheckable(true);
    acColor = toolBar->addAction(tr("Color"), this, [this] {
        TDashboardConfigGroup* dashboard = QuorvelAppClientConfigManager()->DashboardConfigGroup();
        const QColor chosen = QColorDialog::getColor(TColorToQColor(dashboard->GetDashboardBaseColour()), this);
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
    for (int i = 0; i < m_charts.size(); ++i) {
        TWidgetChart& chart = m_charts[i];
        auto* qchart = new QChart();
        qchart->setTitle(chart.Title);
        chart.View = new QChartView(qchart);
        chart.View->setObjectName(chart.Name);
        chart.View->setWindowTitle(chart.Title.trimmed());
        chart.View->setRenderHint(QPainter::Antialiasing);
        chart.View->setMinimumSize(420, 280);
        chart.View->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(chart.View, &QWidget::customContextMenuRequested, this, [this, i](const QPoint& APos) {
            QMenu menu;
            menu.addAction(tr("Print"), this, [this, i] { PrintChart(m_charts[i]); });
            menu.addAction(QStringLiteral("Export as Jpeg"), this, [this, i] {
                TFileDialogRequest request;
                request.Save = true;
                request.Filter = QStringLiteral("JPEG Image File (*.jpg)|*.jpg");
                request.DefaultExt = QStringLiteral("jpg");
                const QString name = PromptForFileName(request);
                if (!name.isEmpty())
                    ExportAsJpeg(m_charts[i], name);
            });
            menu.exec(m_charts[i].View->mapToGlobal(APos));
        });
        Layout->AddItem(chart.View);
    }
    // The layout file is named relative to the current folder, which the opener sets.
    Layout->LoadFromIniFile(LayoutFileName());
    connect(acCustomize, &QAction::toggled, this, [this](bool AOn) {
        Layout->SetCustomizing(AOn);
        if (!AOn)
            StoreLayout();
    });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(toolBar);
    layout->addWidget(Layout);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(RefreshIntervalMs);
    connect(Timer1, &QTimer::timeout, this, &TfrmQuorvelWidget::RefreshCharts);
    Timer1->start();
}

TfrmQuorvelWidget::~TfrmQuorvelWidget() = default;

QString TfrmQuorvelWidget::LayoutFileName()
{
    return QDir::current().filePath(QStringLiteral("QuorvelWidget.ini"));
}

void TfrmQuorvelWidget::StoreLayout()
{
    try {
        Layout->StoreToIniFile(LayoutFileName());
    } catch (const std::exception& e) {
        // The layout is a convenience: a folder that cannot be written keeps the last one.
        TQuorvelLogger::GetLogger()->Error(QStringLiteral("Dashboard layout : %1").arg(QString::fromUtf8(e.what())));
    }
}

void TfrmQuorvelWidget::closeEvent(QCloseEvent* AEvent)
{
    StoreLayout();
    TForm::closeEvent(AEvent);
}

TdmQuorvelWidget* TfrmQuorvelWidget::DataModule()
{
    if (!m_dataModule)
        m_dataModule = new TdmQuorvelWidget(nullptr, m_client);
    if (!m_dataModule->parent())
        m_dataModule->setParent(this);
    return m_dataModule;
}

TWidgetChart* TfrmQuorvelWidget::Chart(const QString& AName)
{
    for (TWidgetChart& chart : m_charts)
        if (chart.Name == AName)
            return &chart;
    return nullptr;
}

TModalResult TfrmQuorvelWidget::Execute()
{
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
        try {
            query->Close();
            query->Open();
            ReadChart(m_charts[ChartOfQuery[q]], *query);
        } catch (const std::exception& e) {
            // The chart keeps what it showed.
            TQuorvelLogger::GetLogger()->Error(QStringLiteral("Dashboard %1 : %2").arg(query->objectName(), QString::fromUtf8(e.what())));
        }
    }
    // Charts read again have new series: they take the colours and the values setting again.
    ColourSeries(m_baseColour);
    ShowValues(tbShowValues->isChecked());
}

void TfrmQuorvelWidget::ReadChart(TWidgetChart& AChart, TDataSet& AData)
{
    QChart* chart = AChart.View->chart();
    // Read first: a row that cannot be read leaves the chart as it was.
    QStringList categories;
    QList<QList<double>> values(AChart.Fields.size());
    for (AData.First(); !AData.Eof(); AData.Next()) {
        categories.append(AData.FieldByName(AChart.XField)->AsString());
        for (int s = 0; s < AChart.Fields.size(); ++s)
            values[s].append(AData.FieldByName(AChart.Fields[s])->AsFloat());
    }
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    if (AChart.Kind == TWidgetChart::Bars) {
        auto* series = new QBarSeries();
        for (int s = 0; s < AChart.Fields.size(); ++s) {
            auto* set = new QBarSet(AChart.Legends[s]);
            for (double v : values[s])
                *set << v;
            series->append(set);
        }
        chart->addSeries(series);
        auto* x = new QBarCategoryAxis();
        x->append(categories);
        chart->addAxis(x, Qt::AlignBottom);
        series->attachAxis(x);
        auto* y = new QValueAxis();
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(y);
    } else {
        auto* series = new QPieSeries();
        series->setName(AChart.Legends.value(0));
        if (AChart.Kind == TWidgetChart::Donut)
            series->setHoleSize(0.4);
        for (int i = 0; i < categories.size(); ++i)
            series->append(categories[i], values[0][i]);
        chart->addSeries(series);
    }
}

void TfrmQuorvelWidget::ColourSeries(TColor ABase)
{
    m_baseColour = ABase;
    for (TWidgetChart& chart : m_charts) {
        for (QAbstractSeries* series : chart.View->chart()->series()) {
            if (auto* bars = qobject_cast<QBarSeries*>(series)) {
                const QList<QBarSet*> sets = bars->barSets();
                for (int i = 0; i < sets.size(); ++i)
                    sets[i]->setColor(SeriesColour(ABase, i));
            } else if (auto* pie = qobject_cast<QPieSeries*>(series)) {
                // A pie has one series; its slices take the steps of the colour instead.
                const QList<QPieSlice*> slices = pie->slices();
                for (int i = 0; i < slices.size(); ++i)
                    slices[i]->setColor(SeriesColour(ABase, i));
            }
        }
        chart.View->update();
    }
}

void TfrmQuorvelWidget::ShowValues(bool AShow)
{
    for (TWidgetChart& chart : m_charts) {
        for (QAbstractSeries* series : chart.View->chart()->series()) {
            if (auto* bars = qobject_cast<QBarSeries*>(series))
                bars->setLabelsVisible(AShow);
            else if (auto* pie = qobject_cast<QPieSeries*>(series))
                pie->setLabelsVisible(AShow);
        }
    }
}

bool TfrmQuorvelWidget::ExportAsJpeg(const TWidgetChart& AChart, const QString& AFileName)
{
    QString name = AFileName;
    if (!name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
        name += QStringLiteral(".jpg");
    QImage image(1000, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    AChart.View->render(&painter, QRectF(0, 0, 1000, 500));
    painter.end();
    return image.save(name, "JPG", 90);
}

void TfrmQuorvelWidget::PrintChart(const TWidgetChart& AChart)
{
    const QPixmap bitmap = AChart.View->grab();
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    // Whole-number enlargement from the top-left; a chart larger than the page is shrunk to fit.
    const int factor = std::min(page.width() / std::max(1, bitmap.width()), page.height() / std::max(1, bitmap.height()));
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
    const auto restore = qScopeGuard([&previous] { QDir::setCurrent(previous); });
    const QString settings = QuorvelAppClientConfigManager()->GeneralCommonClientConfigGroup()->GetOverrideUserIniFilePath();
    if (!settings.isEmpty() && QDir(settings).exists())
        QDir::setCurrent(settings);
    else
        QDir::setCurrent(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    TfrmQuorvelWidget form(AOwner, AClient);
    form.Execute();
}
