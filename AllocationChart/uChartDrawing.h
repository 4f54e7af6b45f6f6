#pragma once

#include "vcl/Graphics.h"

class QPainter;
class QPixmap;
class QRect;

// Shading, frames and fills shared by the chart's painter and its window.

// Each channel c becomes c - (c + 255) * AAmount / 255, kept within 0 to 255.
TColor Darken(TColor AColour, int AAmount);
// Each channel c becomes c + Round((255 - c) * APercent / 100), APercent up to 100.
TColor Lighten(TColor AColour, int APercent);
// Top and left in ATop, bottom and right in ABottom (both in ABottom with ASingle).
void FrameRect3D(QPainter* ACanvas, const QRect& ARect, TColor ATop, TColor ABottom, int AWidth, bool ASingle);
// AColour -1 fills with the painter's brush; with ABlend the fill lies over the rectangle with
// the constant AAlpha (0 to 255). The painter's brush is left as it was.
void FillRectEx(QPainter* ACanvas, const QRect& ARect, TColor AColour, const QPixmap* ABrushBitmap, bool ABlend,
                int AAlpha);
// From AColour1 to AColour2, top to bottom unless AHorizontal.
bool GradientRect(QPainter* ACanvas, const QRect& ARect, TColor AColour1, TColor AColour2, bool AShrink, bool ASwap,
                  bool AHorizontal);
// Top to bottom only: the upper half from AColour1 to AColour2, the lower half back.
bool GlassRect(QPainter* ACanvas, const QRect& ARect, TColor AColour1, TColor AColour2, bool AShrink, bool ASwap,
               bool AHorizontal);
