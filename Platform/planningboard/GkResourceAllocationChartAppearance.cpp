/*
 * Supplies the default fonts of an appearance, passes its changes on to the chart and copies one
 * appearance into another. Each setter that finds a new value ends in Changed, and Assign runs all
 * the setters inside one update lock.
 */
#include "planningboard/GkResourceAllocationChartAppearance.h"

#include "planningboard/GkResourceAllocationChart.h"

#include "vcl/ScopeExit.h"

namespace {

TgkFont DefaultFont()
{
    TgkFont font;
    font.Font = QFont(QStringLiteral("MS Sans Serif"));
    font.Font.setPointSize(10);
    font.Color = clWindowText;
    return font;
}

} // namespace

// Stores the chart pointer without calling the chart, so it can run while the chart itself is
// still being constructed.
TgkResourceAllocationChartAppearance::TgkResourceAllocationChartAppearance(TgkCustomResourceAllocationChart* AChart)
    : m_chart(AChart), m_dateTimeFont(DefaultFont()), m_resourceNameFont(DefaultFont())
{}

void TgkResourceAllocationChartAppearance::Changed()
{
    // An appearance without a chart just holds values, so there is nothing to redraw.
    if (m_chart)
        m_chart->Redraw();
}

void TgkResourceAllocationChartAppearance::Assign(const TgkResourceAllocationChartAppearance& Source)
{
    if (&Source == this)
        return;
    if (m_chart)
        m_chart->BeginUpdate();
    // Runs when the function is left, also when a setter throws, so that the BeginUpdate above
    // gets its EndUpdate.
    auto unlock = ScopeExit([this] {
        if (m_chart)
            m_chart->EndUpdate();
    });
    // Uses the setters, so equal values raise no redraw request. m_chart is left out on purpose:
    // the target stays tied to its own chart. A new setting needs a line here too.
    SetColor(Source.m_color);
    SetDateFormat(Source.m_dateFormat);
    SetDateLabelBase(Source.m_dateLabelBase);
    SetDateLabelInterval(Source.m_dateLabelInterval);
    SetDateLineBase(Source.m_dateLineBase);
    SetDateLineColor(Source.m_dateLineColor);
    SetDateLineInterval(Source.m_dateLineInterval);
    SetDateLineStyle(Source.m_dateLineStyle);
    SetDateTimeFont(Source.m_dateTimeFont);
    SetDateTimeStyle(Source.m_dateTimeStyle);
    SetPlotBackAlternateColor(Source.m_plotBackAlternateColor);
    SetPlotBackAlternateInterval(Source.m_plotBackAlternateInterval);
    SetPlotBackColor(Source.m_plotBackColor);
    SetPlotBorderColor(Source.m_plotBorderColor);
    SetResourceBottomMarginRows(Source.m_resourceBottomMarginRows);
    SetResourceLineColor(Source.m_resourceLineColor);
    SetResourceLineStyle(Source.m_resourceLineStyle);
    SetResourceLineWidth(Source.m_resourceLineWidth);
    SetResourceNameAlignment(Source.m_resourceNameAlignment);
    SetResourceNameFont(Source.m_resourceNameFont);
    SetResourceNameWidth(Source.m_resourceNameWidth);
    SetResourceSeparatorLineColor(Source.m_resourceSeparatorLineColor);
    SetResourceSeparatorLineStyle(Source.m_resourceSeparatorLineStyle);
    SetResourceSeparatorLineWidth(Source.m_resourceSeparatorLineWidth);
    SetResourceTopMarginRows(Source.m_resourceTopMarginRows);
    SetRowGap(Source.m_rowGap);
    SetRowHeight(Source.m_rowHeight);
    SetShadowColor(Source.m_shadowColor);
    SetShadowDepth(Source.m_shadowDepth);
    SetTimeFormat(Source.m_timeFormat);
}
