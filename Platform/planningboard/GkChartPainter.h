#pragma once

#include "planningboard/GkTypes.h"

#include "vcl/DateTime.h"

class QPainter;
class TgkCustomResourceAllocationChart;
class TgkResource;
class TgkResourceAllocation;
class TgkResourceAllocationChartAppearance;

// Draws the planning board in its layers: frame, layout, background bands, date lines and
// labels, names and rows, row lines, shadows and bars, the plot frame and the scroll bar.
// It records the layout (plot, rows, bars) on the chart as it goes.
class TgkChartPainter
{
public:
    explicit TgkChartPainter(TgkCustomResourceAllocationChart* AChart) : m_chart(AChart) {}

    void DrawChart(QPainter* Canvas, const TRect& Rect, bool ShowScrollBar,
                   const TgkResourceAllocationChartAppearance& Appearance, int TopIndex);

    // The drawing of one shape for a bar from A to B on a row whose top is Y1.
    static void DrawShape(QPainter* Canvas, TgkAllocationShape Shape, int A, int B, int Y1, int RowHeight);

private:
    struct TPass;

    TRect DrawFrame(QPainter* Canvas, TRect R) const;
    void Layout(QPainter* Canvas, const TRect& R, bool ShowScrollBar, TPass& pass);
    void DrawBackground(QPainter* Canvas, const TRect& R, const TPass& pass);
    void DrawDateLines(QPainter* Canvas, const TPass& pass);
    void DrawDateLabels(QPainter* Canvas, const TPass& pass);
    void DrawDateLabel(QPainter* Canvas, int X, TDateTime T, const TPass& pass, QString& lastDate, int& lastDateRight,
                       bool& anyDate);
    void DrawDateLine(QPainter* Canvas, int X, const TPass& pass);
    void DrawNames(QPainter* Canvas, const TRect& R, TPass& pass);
    void DrawRowLines(QPainter* Canvas, const TPass& pass);
    void DrawAllocations(QPainter* Canvas, const TRect& R, const TPass& pass);
    void DrawAllocation(QPainter* Canvas, TgkResource* Resource, TgkResourceAllocation* Allocation, int X1, int X2,
                        int Y, int Depth, const TPass& pass);
    void PlaceScrollBar(const TPass& pass);
    void Progress(QPainter* Canvas, const TRect& Rect, TgkDrawProgress Stage);

    TgkCustomResourceAllocationChart* m_chart;
};
