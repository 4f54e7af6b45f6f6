#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <functional>

class QPainter;
class QRectF;
class QWidget;

// One chart's picture: bars over categories, lines over dates, or a pie (a donut when it has a
// hole), each bar set or slice in a colour of its own. The widget belongs to its parent; deleting it ends the
// chart.
class IChartView
{
public:
    virtual ~IChartView() = default;
    virtual QWidget* Widget() = 0;
    // One bar set per legend: AValues[s][c] is the height of set s over category c.
    virtual void ShowBars(const QStringList& ACategories, const QStringList& ALegends,
                          const QList<QList<double>>& AValues) = 0;
    // One slice per label; AHoleSize is 0 for a pie and up to 1 for a donut.
    virtual void ShowPie(const QString& AName, const QStringList& ALabels, const QList<double>& AValues,
                         double AHoleSize) = 0;
    // One line per name over a date axis: APoints[s] are (day serial, value) pairs of line s.
    virtual void ShowDateLines(const QStringList& ANames, const QList<QList<QPointF>>& APoints) = 0;
    // Bar set i, or slice i of a pie, takes AColour(i).
    virtual void SetColours(const std::function<QColor(int)>& AColour) = 0;
    virtual void ShowValues(bool AShow) = 0;
    // The chart drawn to fill ATarget, whatever the widget's own size.
    virtual void Render(QPainter* APainter, const QRectF& ATarget) = 0;
};

// What the charts module offers.
class IChartsModule
{
public:
    virtual ~IChartsModule() = default;
    // An empty chart titled ATitle under AParent (none: the caller places it).
    virtual IChartView* NewChart(const QString& ATitle, QWidget* AParent) = 0;
};

#define IChartsModule_iid "org.quorvel.ChartsModule/1"
Q_DECLARE_INTERFACE(IChartsModule, IChartsModule_iid)
