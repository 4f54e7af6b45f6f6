/*
 * Draws bars, pies and date lines on a Qt chart. Each Show method empties the chart, then builds
 * new series and axes and hands them to the chart, which owns them from then on. Colours and value
 * labels are applied to the series present at that moment, so they have to be set again after each
 * Show call.
 */
#include "ChartView.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPieSeries>
#include <QValueAxis>

TChartView::TChartView(const QString& ATitle, QWidget* AParent) : QChartView(new QChart(), AParent)
{
    chart()->setTitle(ATitle);
    setRenderHint(QPainter::Antialiasing);
}

void TChartView::Clear()
{
    // This deletes the series too, so no pointer to one may be kept across a Show call.
    chart()->removeAllSeries();
    for (QAbstractAxis* axis : chart()->axes())
        chart()->removeAxis(axis);
}

void TChartView::ShowBars(const QStringList& ACategories, const QStringList& ALegends,
                          const QList<QList<double>>& AValues)
{
    Clear();
    auto* series = new QBarSeries();
    for (int s = 0; s < ALegends.size(); ++s) {
        auto* set = new QBarSet(ALegends[s]);
        // A legend without a list in AValues gets an empty set, as value() returns an empty list
        // past the end.
        for (double v : AValues.value(s))
            *set << v;
        series->append(set);
    }
    chart()->addSeries(series);
    auto* x = new QBarCategoryAxis();
    x->append(ACategories);
    chart()->addAxis(x, Qt::AlignBottom);
    // Series and axis must both be in the chart before they can be attached.
    series->attachAxis(x);
    auto* y = new QValueAxis();
    chart()->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

void TChartView::ShowPie(const QString& AName, const QStringList& ALabels, const QList<double>& AValues,
                         double AHoleSize)
{
    Clear();
    auto* series = new QPieSeries();
    series->setName(AName);
    // Zero or less leaves the series at its default, a full pie.
    if (AHoleSize > 0)
        series->setHoleSize(AHoleSize);
    // The shorter list decides: three labels with two values give two slices.
    for (int i = 0; i < ALabels.size() && i < AValues.size(); ++i)
        series->append(ALabels[i], AValues[i]);
    chart()->addSeries(series);
}

void TChartView::ShowDateLines(const QStringList& ANames, const QList<QList<QPointF>>& APoints)
{
    Clear();
    auto* x = new QDateTimeAxis();
    x->setFormat(QStringLiteral("MMM yyyy"));
    chart()->addAxis(x, Qt::AlignBottom);
    auto* y = new QValueAxis();
    chart()->addAxis(y, Qt::AlignLeft);
    // Day serials count from 30/12/1899.
    const QDateTime origin(QDate(1899, 12, 30), QTime(0, 0));
    double low = 0, high = 0;
    bool any = false;
    for (int s = 0; s < ANames.size(); ++s) {
        auto* series = new QLineSeries();
        series->setName(ANames[s]);
        for (const QPointF& p : APoints.value(s)) {
            // The axis takes milliseconds since the epoch, so day 1.5 becomes the origin plus
            // 129600000 ms.
            series->append(double(origin.addMSecs(qint64(p.x() * 86400000.0)).toMSecsSinceEpoch()), p.y());
            // The first point replaces the initial zeros, so lines wholly below zero keep their
            // own highest value as the top.
            low = any ? qMin(low, p.y()) : p.y();
            high = any ? qMax(high, p.y()) : p.y();
            any = true;
        }
        chart()->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // Values from 40 to 90 give an axis from 0 to 90; values from -5 to -2 give -5 to -2. Without
    // points the axis range is left alone.
    if (any)
        y->setRange(qMin(0.0, low), high);
}

// Line series match neither cast and keep the colours they have.
void TChartView::SetColours(const std::function<QColor(int)>& AColour)
{
    for (QAbstractSeries* series : chart()->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(series)) {
            const QList<QBarSet*> sets = bars->barSets();
            for (int i = 0; i < sets.size(); ++i)
                sets[i]->setColor(AColour(i));
        } else if (auto* pie = qobject_cast<QPieSeries*>(series)) {
            // A pie has one series: its slices take the steps of the colour instead.
            const QList<QPieSlice*> slices = pie->slices();
            for (int i = 0; i < slices.size(); ++i)
                slices[i]->setColor(AColour(i));
        }
    }
    update();
}

void TChartView::ShowValues(bool AShow)
{
    for (QAbstractSeries* series : chart()->series()) {
        if (auto* bars = qobject_cast<QBarSeries*>(series))
            bars->setLabelsVisible(AShow);
        else if (auto* pie = qobject_cast<QPieSeries*>(series))
            pie->setLabelsVisible(AShow);
    }
}
