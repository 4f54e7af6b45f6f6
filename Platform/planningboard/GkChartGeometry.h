#pragma once

#include "planningboard/GkTypes.h"

#include "vcl/DateTime.h"

// The planning board's arithmetic: time to pixels and back, rounding of dragged times, the
// row count that fits, the stretch handles and the automatic label interval. A plot without
// width or a range whose end is not after its start maps every x to the start and every
// time to the plot's left edge.
namespace GkChartGeometry {

bool MappingValid(TDateTime StartAt, TDateTime EndAt, const TRect& Plot);
int DateTimeToX(TDateTime DateTime, TDateTime StartAt, TDateTime EndAt, const TRect& Plot);
TDateTime XToDateTime(int X, TDateTime StartAt, TDateTime EndAt, const TRect& Plot);

// Nearest multiple of RoundTo (days), counted in whole seconds, halves to even; a step
// under half a second leaves the time alone.
TDateTime RoundTime(TDateTime DateTime, double RoundTo);

int VisibleRowCount(int PlotHeight, int RowGap, int Pitch, int TopMarginRows, int BottomMarginRows);

// Which stretch handle of Bar holds x; a point on both handles of a narrow bar is on neither.
enum THandle { hNone, hLeft, hRight };
THandle HandleAt(const TRect& Bar, int X, unsigned SizingHandleWidth);

// The automatic date-label interval in days; 0 or less means the two end labels only.
double AutoLabelInterval(int PlotWidth, int CaptionWidth, TDateTime StartAt, TDateTime EndAt);

// A label or line position: Base stepped back by Interval until not after StartAt (Base
// above 0), else StartAt rounded to a multiple of Interval; then stepped on until not before StartAt.
TDateTime FirstStep(TDateTime Base, double Interval, TDateTime StartAt);

} // namespace GkChartGeometry
