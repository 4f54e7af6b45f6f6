#pragma once

#include "ui/Forms.h"
#include "vcl/Graphics.h"

#include <QList>
#include <QStringList>

#include <functional>

class IChartView;
class IChartsModule;
class QAction;
class QTimer;
class QToolButton;
class TDataSet;
class TMWPooledSimpleClient;
class TDashboardLayout;
class TdmQuorvelWidget;

// One chart of the dashboard: its title, kind, source query and series.
struct TWidgetChart
{
    enum TKind { Bars, Pie, Donut };
    QString Name;
    QString Title;
    TKind Kind;
    QString XField;
    QStringList Legends; // one per series
    QStringList Fields;
    IChartView* View = nullptr;
};

// The dashboard: ten charts of the fleet's current state, refreshed every five minutes.
class TfrmQuorvelWidget : public TForm
{
    Q_OBJECT
public:
    static constexpr int RefreshIntervalMs = 300000;

    // Raises Exception when the charts module cannot be loaded.
    explicit TfrmQuorvelWidget(QWidget* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TfrmQuorvelWidget() override;

    // Colours the series, refreshes, maximises, shows the values and shows the form modally.
    TModalResult Execute();
    // Each query closed, reopened and its chart re-read; a failing one keeps its chart.
    void RefreshCharts();
    // Series i of every chart gets the colour ABase - 100 * i.
    void ColourSeries(TColor ABase);
    void ShowValues(bool AShow);
    // Re-reads one chart from its query's rows.
    void ReadChart(TWidgetChart& AChart, TDataSet& AData);
    // The chart as a JPEG picture of 1000 x 500 at quality 90; ".jpg" is added to the name.
    bool ExportAsJpeg(const TWidgetChart& AChart, const QString& AFileName);
    void PrintChart(const TWidgetChart& AChart);

    TdmQuorvelWidget* DataModule();
    QList<TWidgetChart>& Charts() { return m_charts; }
    TWidgetChart* Chart(const QString& AName);
    // "QuorvelWidget.ini" in the current folder.
    static QString LayoutFileName();
    // Writes the layout; a file that cannot be written is logged and passed over.
    void StoreLayout();

    QAction* acClose;
    QAction* acRefresh;
    QAction* acColor;
    QAction* acCustomize;
    QAction* tbShowValues;
    QTimer* Timer1;
    TDashboardLayout* Layout;

protected:
    void closeEvent(QCloseEvent* AEvent) override;

private:
    IChartsModule* m_chartsModule;
    TdmQuorvelWidget* m_dataModule = nullptr;
    TMWPooledSimpleClient* m_client;
    QList<TWidgetChart> m_charts;
    TColor m_baseColour = 16776960;
};

// Opens the dashboard modally from the front screen, with the user's settings folder (else the
// documents folder) as the current folder meanwhile.
// AClient as for the form.
void ShowQuorvelWidget(QWidget* AOwner, TMWPooledSimpleClient* AClient = nullptr);
