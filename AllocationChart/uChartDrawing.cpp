/*
 * Colour arithmetic and rectangle painting on a QPainter. Darken and Lighten share one per-channel
 * helper, and GlassRect is built from two GradientRect calls. The gradient functions return false,
 * with nothing drawn, when the rectangle is too small or the direction is unsupported.
 */
#include "AllocationChart/uChartDrawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace {

// AChange must return int to match the clamp's bounds. Clamping each channel stops an overflow or
// a negative result from spilling into its neighbours; bits above the low 24 are dropped.
template <typename F>
TColor EachChannel(TColor AColour, F AChange)
{
    const int rgb = int(AColour) & 0xFFFFFF;
    int result = 0;
    for (int shift : {0, 8, 16})
        result |= std::clamp(AChange((rgb >> shift) & 0xFF), 0, 255) << shift;
    return TColor(result);
}

QRect Shrunk(const QRect& ARect, bool AShrink)
{
    return AShrink ? ARect.adjusted(1, 1, -1, -1) : ARect;
}

} // namespace

TColor Darken(TColor AColour, int AAmount)
{
    // The amount taken grows with the channel: 200 darkened by 51 loses 455 * 51 / 255 = 91 and
    // becomes 109. At 255 every channel reaches 0.
    return EachChannel(AColour, [AAmount](int c) { return c - (c + 255) * AAmount / 255; });
}

TColor Lighten(TColor AColour, int APercent)
{
    APercent = std::min(APercent, 100);
    // Moves the channel by a share of its distance to 255: 100 at 50 percent gains 77.5, rounded
    // to 78.
    return EachChannel(AColour, [APercent](int c) { return c + int(std::lround((255 - c) * APercent / 100.0)); });
}

void FrameRect3D(QPainter* ACanvas, const QRect& ARect, TColor ATop, TColor ABottom, int AWidth, bool ASingle)
{
    const QColor top = TColorToQColor(ASingle ? ABottom : ATop);
    const QColor bottom = TColorToQColor(ABottom);
    QRect r = ARect;
    // Each pass draws a ring one pixel further in, stopping early once the rectangle is used up.
    for (int i = 0; i < AWidth && r.width() > 0 && r.height() > 0; ++i) {
        ACanvas->fillRect(QRect(r.left(), r.top(), r.width(), 1), top);
        ACanvas->fillRect(QRect(r.left(), r.top(), 1, r.height()), top);
        // Drawn after the top and left edges, so the two shared corners take the bottom colour.
        ACanvas->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottom);
        ACanvas->fillRect(QRect(r.right(), r.top(), 1, r.height()), bottom);
        r.adjust(1, 1, -1, -1);
    }
}

void FillRectEx(QPainter* ACanvas, const QRect& ARect, TColor AColour, const QPixmap* ABrushBitmap, bool ABlend,
                int AAlpha)
{
    const QBrush saved = ACanvas->brush();
    QBrush brush = saved;
    // -1 keeps the colour of the canvas's current brush.
    if (AColour != -1)
        brush.setColor(TColorToQColor(AColour));
    // A bitmap replaces the brush's pattern. Without one, an existing pattern stays, but NoBrush
    // must become solid or nothing would be painted.
    if (ABrushBitmap)
        brush.setTexture(*ABrushBitmap);
    else if (brush.style() == Qt::NoBrush)
        brush.setStyle(Qt::SolidPattern);
    if (ABlend) {
        const qreal opacity = ACanvas->opacity();
        // Replaces the painter's opacity rather than multiplying it, hence the restore afterwards.
        ACanvas->setOpacity(std::clamp(AAlpha, 0, 255) / 255.0);
        ACanvas->fillRect(ARect, brush);
        ACanvas->setOpacity(opacity);
    } else {
        ACanvas->fillRect(ARect, brush);
    }
    ACanvas->setBrush(saved);
}

bool GradientRect(QPainter* ACanvas, const QRect& ARect, TColor AColour1, TColor AColour2, bool AShrink, bool ASwap,
                  bool AHorizontal)
{
    const QRect r = Shrunk(ARect, AShrink);
    if (r.isEmpty())
        return false;
    QLinearGradient gradient(r.topLeft(), AHorizontal ? r.topRight() : r.bottomLeft());
    gradient.setColorAt(0, TColorToQColor(ASwap ? AColour2 : AColour1));
    gradient.setColorAt(1, TColorToQColor(ASwap ? AColour1 : AColour2));
    ACanvas->fillRect(r, gradient);
    return true;
}

bool GlassRect(QPainter* ACanvas, const QRect& ARect, TColor AColour1, TColor AColour2, bool AShrink, bool ASwap,
               bool AHorizontal)
{
    if (AHorizontal)
        return false;
    const QRect r = Shrunk(ARect, AShrink);
    if (r.height() < 2 || r.width() < 1)
        return false;
    // An odd row goes to the lower half: a height of 7 splits into 3 and 4.
    const int half = r.height() / 2;
    GradientRect(ACanvas, QRect(r.left(), r.top(), r.width(), half), AColour1, AColour2, false, ASwap, false);
    // The second call reverses the colours so that both halves meet in the same one. Shrinking is
    // already done, so false is passed to avoid losing another pixel.
    GradientRect(ACanvas, QRect(r.left(), r.top() + half, r.width(), r.height() - half), AColour2, AColour1, false,
                 ASwap, false);
    return true;
}
