/*
 * Puts a Qt Charts view behind the chart interface, so callers can work without Qt Charts types.
 * One object is both the widget and the interface, so deleting it through either ends both.
 */
#pragma once

#include "ChartsModule.h"

#include <QChartView>

// A chart over Qt Charts: the series are made anew each time the chart is shown.
class TChartView : public QChartView, public IChartView
{
    Q_OBJECT
public:
    TChartView(const QString& ATitle, QWidget* AParent);

    QWidget* Widget() override { return this; }
    void ShowBars(const QStringList& ACategories, const QStringList& ALegends,
                  const QList<QList<double>>& AValues) override;
    void ShowPie(const QString& AName, const QStringList& ALabels, const QList<double>& AValues,
                 double AHoleSize) override;
    void ShowDateLines(const QStringList& ANames, const QList<QList<QPointF>>& APoints) override;
    void SetColours(const std::function<QColor(int)>& AColour) override;
    void ShowValues(bool AShow) override;
    void Render(QPainter* APainter, const QRectF& ATarget) override { render(APainter, ATarget); }

private:
    // Each Show method calls this first, so two pictures never mix in one chart.
    void Clear();
};
