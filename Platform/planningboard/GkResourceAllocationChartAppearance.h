/*
 * Holds the look of a chart as plain values with a getter and a setter each. The setters share one
 * template, Set, which compares, stores and then calls Changed, and Changed reaches the chart if
 * there is one. An object without a chart works as a detached set of values that can be handed to
 * the chart's SetChartAppearance or DrawChart.
 */
#pragma once

#include "planningboard/GkTypes.h"

#include "vcl/DateTime.h"

// A forward declaration is enough for the pointer. Including the chart's header would be circular,
// as that header includes this one.
class TgkCustomResourceAllocationChart;

// The 30 visual settings of the planning board. Every setter stores a changed value and
// asks the owning chart to redraw.
class TgkResourceAllocationChartAppearance
{
public:
    // AChart is kept as a plain pointer and must outlive this object, unless it is null.
    explicit TgkResourceAllocationChartAppearance(TgkCustomResourceAllocationChart* AChart = nullptr);

    // Copies all 30 values under one update lock of the chart, so it redraws once.
    void Assign(const TgkResourceAllocationChartAppearance& Source);

    TColor Color() const { return m_color; }
    void SetColor(TColor Value) { Set(m_color, Value); }
    const QString& DateFormat() const { return m_dateFormat; }
    void SetDateFormat(const QString& Value) { Set(m_dateFormat, Value); }
    TDateTime DateLabelBase() const { return m_dateLabelBase; }
    void SetDateLabelBase(TDateTime Value) { Set(m_dateLabelBase, Value); }
    double DateLabelInterval() const { return m_dateLabelInterval; }
    void SetDateLabelInterval(double Value) { Set(m_dateLabelInterval, Value); }
    TDateTime DateLineBase() const { return m_dateLineBase; }
    void SetDateLineBase(TDateTime Value) { Set(m_dateLineBase, Value); }
    TColor DateLineColor() const { return m_dateLineColor; }
    void SetDateLineColor(TColor Value) { Set(m_dateLineColor, Value); }
    double DateLineInterval() const { return m_dateLineInterval; }
    void SetDateLineInterval(double Value) { Set(m_dateLineInterval, Value); }
    TPenStyle DateLineStyle() const { return m_dateLineStyle; }
    void SetDateLineStyle(TPenStyle Value) { Set(m_dateLineStyle, Value); }
    const TgkFont& DateTimeFont() const { return m_dateTimeFont; }
    // Counts as a change when either the font or its colour differs, since TgkFont compares both.
    void SetDateTimeFont(const TgkFont& Value) { Set(m_dateTimeFont, Value); }
    TgkDateTimeStyle DateTimeStyle() const { return m_dateTimeStyle; }
    void SetDateTimeStyle(TgkDateTimeStyle Value) { Set(m_dateTimeStyle, Value); }
    TColor PlotBackAlternateColor() const { return m_plotBackAlternateColor; }
    void SetPlotBackAlternateColor(TColor Value) { Set(m_plotBackAlternateColor, Value); }
    double PlotBackAlternateInterval() const { return m_plotBackAlternateInterval; }
    void SetPlotBackAlternateInterval(double Value) { Set(m_plotBackAlternateInterval, Value); }
    TColor PlotBackColor() const { return m_plotBackColor; }
    void SetPlotBackColor(TColor Value) { Set(m_plotBackColor, Value); }
    TColor PlotBorderColor() const { return m_plotBorderColor; }
    void SetPlotBorderColor(TColor Value) { Set(m_plotBorderColor, Value); }
    TgkIntegerZeroOrGrearter ResourceBottomMarginRows() const { return m_resourceBottomMarginRows; }
    // Clamps before the comparison: with 0 stored, a call with -3 becomes 0, equals the field and
    // causes no redraw. The other setters that use NotNegative behave the same way.
    void SetResourceBottomMarginRows(int Value) { Set(m_resourceBottomMarginRows, NotNegative(Value)); }
    TColor ResourceLineColor() const { return m_resourceLineColor; }
    void SetResourceLineColor(TColor Value) { Set(m_resourceLineColor, Value); }
    TPenStyle ResourceLineStyle() const { return m_resourceLineStyle; }
    void SetResourceLineStyle(TPenStyle Value) { Set(m_resourceLineStyle, Value); }
    TgkIntegerZeroOrGrearter ResourceLineWidth() const { return m_resourceLineWidth; }
    void SetResourceLineWidth(int Value) { Set(m_resourceLineWidth, NotNegative(Value)); }
    TAlignment ResourceNameAlignment() const { return m_resourceNameAlignment; }
    void SetResourceNameAlignment(TAlignment Value) { Set(m_resourceNameAlignment, Value); }
    const TgkFont& ResourceNameFont() const { return m_resourceNameFont; }
    void SetResourceNameFont(const TgkFont& Value) { Set(m_resourceNameFont, Value); }
    int ResourceNameWidth() const { return m_resourceNameWidth; }
    // The one int setting that is not clamped; a negative width is stored as given.
    void SetResourceNameWidth(int Value) { Set(m_resourceNameWidth, Value); }
    TColor ResourceSeparatorLineColor() const { return m_resourceSeparatorLineColor; }
    void SetResourceSeparatorLineColor(TColor Value) { Set(m_resourceSeparatorLineColor, Value); }
    TPenStyle ResourceSeparatorLineStyle() const { return m_resourceSeparatorLineStyle; }
    void SetResourceSeparatorLineStyle(TPenStyle Value) { Set(m_resourceSeparatorLineStyle, Value); }
    TgkIntegerZeroOrGrearter ResourceSeparatorLineWidth() const { return m_resourceSeparatorLineWidth; }
    void SetResourceSeparatorLineWidth(int Value) { Set(m_resourceSeparatorLineWidth, NotNegative(Value)); }
    TgkIntegerZeroOrGrearter ResourceTopMarginRows() const { return m_resourceTopMarginRows; }
    void SetResourceTopMarginRows(int Value) { Set(m_resourceTopMarginRows, NotNegative(Value)); }
    TgkIntegerZeroOrGrearter RowGap() const { return m_rowGap; }
    void SetRowGap(int Value) { Set(m_rowGap, NotNegative(Value)); }
    TgkIntegerZeroOrGrearter RowHeight() const { return m_rowHeight; }
    void SetRowHeight(int Value) { Set(m_rowHeight, NotNegative(Value)); }
    TColor ShadowColor() const { return m_shadowColor; }
    void SetShadowColor(TColor Value) { Set(m_shadowColor, Value); }
    TgkIntegerZeroOrGrearter ShadowDepth() const { return m_shadowDepth; }
    void SetShadowDepth(int Value) { Set(m_shadowDepth, NotNegative(Value)); }
    const QString& TimeFormat() const { return m_timeFormat; }
    void SetTimeFormat(const QString& Value) { Set(m_timeFormat, Value); }

private:
    // Lifts negative values to 0 and leaves the rest alone: -3 gives 0, 4 gives 4.
    static int NotNegative(int v) { return v < 0 ? 0 : v; }
    // T is deduced from both arguments, so field and value must have exactly the same type. The
    // value is stored before Changed is called, because the redraw it may set off reads the field.
    // For the double settings the comparison is exact, and a NaN equals nothing, so setting one
    // counts as a change every time.
    template <class T>
    void Set(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Changed();
    }
    void Changed();

    // Not owned. The implicit copy constructor and assignment operator copy this pointer too,
    // which would tie the copy to the source's chart; Assign copies the values alone.
    TgkCustomResourceAllocationChart* m_chart;
    TColor m_color = clBtnFace;
    QString m_dateFormat;
    TDateTime m_dateLabelBase = 0;
    double m_dateLabelInterval = 0;
    TDateTime m_dateLineBase = 0;
    TColor m_dateLineColor = clGrayText;
    double m_dateLineInterval = 1;
    TPenStyle m_dateLineStyle = psDot;
    // Has no initialiser here because the constructor fills it, like m_resourceNameFont, with the
    // default font from the .cpp file.
    TgkFont m_dateTimeFont;
    TgkDateTimeStyle m_dateTimeStyle = dtDateAndTime;
    TColor m_plotBackAlternateColor = clInfoBk;
    double m_plotBackAlternateInterval = 0;
    TColor m_plotBackColor = clWindow;
    TColor m_plotBorderColor = clWindowText;
    int m_resourceBottomMarginRows = 0;
    TColor m_resourceLineColor = clGrayText;
    // psClear is the pen that draws nothing, so the colour and width next to it have no visible
    // effect until another style is set.
    TPenStyle m_resourceLineStyle = psClear;
    int m_resourceLineWidth = 1;
    TAlignment m_resourceNameAlignment = taLeftJustify;
    TgkFont m_resourceNameFont;
    int m_resourceNameWidth = 0;
    TColor m_resourceSeparatorLineColor = clGrayText;
    // Starts as psClear as well, so separator lines appear only once a visible style is chosen.
    TPenStyle m_resourceSeparatorLineStyle = psClear;
    int m_resourceSeparatorLineWidth = 1;
    int m_resourceTopMarginRows = 0;
    int m_rowGap = 4;
    int m_rowHeight = 0;
    TColor m_shadowColor = clBtnFace;
    int m_shadowDepth = 4;
    QString m_timeFormat;
};
