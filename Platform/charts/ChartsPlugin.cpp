#include "ChartView.h"

#include <QObject>

// The module's entry: Qt's plugin loader makes one of these.
class TChartsPlugin : public QObject, public IChartsModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IChartsModule_iid)
    Q_INTERFACES(IChartsModule)
public:
    IChartView* NewChart(const QString& ATitle, QWidget* AParent) override { return new TChartView(ATitle, AParent); }
};

#include "ChartsPlugin.moc"
