/*
 * Provides the value types that the planning board's classes exchange: geometry, the option set,
 * enumerations, cursor numbers and a font with colour. They hold no shared state, and the geometry
 * and option types can be used in constant expressions.
 */
#pragma once

#include "vcl/Exceptions.h"
#include "vcl/Graphics.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>

// The planning board's own small types: rectangles and points with the platform's
// exclusive right and bottom edges, the enumerations in their declared order, the cursors,
// and the exception for bad time values.

struct TPoint
{
    int X = 0;
    int Y = 0;
    constexpr bool operator==(const TPoint&) const = default;
};

// Half-open on both axes: Left 10 and Right 20 cover the pixels 10 to 19, which gives Width 10.
// Nothing orders the edges, so swapped ones yield a negative size and contain no point.
struct TRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    // Right and bottom edges excluded.
    constexpr bool Contains(const TPoint& p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    // The strict comparisons mean that rectangles which merely touch do not intersect: with 0 to
    // 10 and 10 to 20 the test 10 < 10 fails.
    constexpr bool Intersects(const TRect& r) const
    {
        return Left < r.Right && r.Left < Right && Top < r.Bottom && r.Top < Bottom;
    }
    // Passes width and height, not the edges, because QRect::right() is inclusive: Left 10 and
    // Right 20 give a QRect whose right() is 19.
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    constexpr bool operator==(const TRect&) const = default;
};

inline constexpr TRect NoRect{-1, -1, -1, -1};
inline constexpr TPoint NoPoint{-1, -1};

inline const QString GkVersion = QStringLiteral("3.3");

VCL_DECLARE_EXCEPTION(EgkBadValueException, Exception)

enum TgkResourceAllocationChartOption {
    // The position in this list is the bit number in the option set, so inserting or reordering
    // entries changes the meaning of values saved through Bits(). The 16 entries fill the 16 bits;
    // one more needs a wider type.
    racAllowDragAllocation,
    racAllowDragScroll,
    racAllowAllocationSwitchResources,
    racAllowStretchAllocation,
    racAutoHint,
    racShowFocusRect,
    racWantArrowKeys,
    racWantTabKeys,
    racDateAxisAtTop,
    racDateAxisAtBottom,
    racOwnerDrawAllocations,
    racOwnerDrawDateLabels,
    racOwnerDrawResourceNames,
    racMultiSelect,
    racSortAllocations,
    racScrollBarOnlyIfNecessary
};

// The set of options, bit n for value n.
class TgkResourceAllocationChartOptions
{
public:
    constexpr TgkResourceAllocationChartOptions() = default;
    constexpr TgkResourceAllocationChartOptions(std::initializer_list<TgkResourceAllocationChartOption> options)
    {
        for (auto o : options)
            m_bits |= Bit(o);
    }
    static constexpr TgkResourceAllocationChartOptions FromBits(std::uint16_t bits)
    {
        TgkResourceAllocationChartOptions o;
        o.m_bits = bits;
        return o;
    }
    constexpr std::uint16_t Bits() const { return m_bits; }
    constexpr bool Has(TgkResourceAllocationChartOption o) const { return (m_bits & Bit(o)) != 0; }
    // Returns a changed copy, as Without does; the object itself stays as it was, so the result
    // has to be used.
    constexpr TgkResourceAllocationChartOptions With(TgkResourceAllocationChartOption o) const
    {
        return FromBits(std::uint16_t(m_bits | Bit(o)));
    }
    constexpr TgkResourceAllocationChartOptions Without(TgkResourceAllocationChartOption o) const
    {
        return FromBits(std::uint16_t(m_bits & ~Bit(o)));
    }
    constexpr bool operator==(const TgkResourceAllocationChartOptions&) const = default;

private:
    // racDateAxisAtTop has value 8, which gives 1 << 8 = 256. The cast brings the result back to
    // 16 bits after the shift in unsigned int.
    static constexpr std::uint16_t Bit(TgkResourceAllocationChartOption o) { return std::uint16_t(1u << int(o)); }
    std::uint16_t m_bits = 0;
};

enum TgkDateTimeStyle {
    dtTimeOnly,
    dtDateOnly,
    dtTimeAndDate,
    dtDateAndTime,
    dtNone,
    dtFirstDateAndTime,
    dtTimeAndFirstDate
};

enum TgkDrawProgress {
    dpBeforeStart,
    dpFrameDone,
    dpBackgroundDone,
    dpLabelsDone,
    dpShadowsDone,
    dpAllocationsDone,
    dpAllDone
};

enum TgkAllocationShape {
    asArrowLine,
    asRectangle,
    asDoubleArrow,
    asNotchTop,
    asNotchBottom,
    asRoundRect,
    asEllipse,
    asHexagon,
    asLineMiddle,
    asLineTop,
    asLineBottom
};

// 0 .. 2147483647; setters clamp a negative value to 0.
using TgkIntegerZeroOrGrearter = int;

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// The platform's cursor numbers.
using TCursor = int;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crMultiDrag = -16;

// A font with its colour, as the appearance keeps it.
struct TgkFont
{
    QFont Font;
    TColor Color = clWindowText;
    // Both parts count, so the same font in another colour is a different value and makes the
    // appearance redraw.
    bool operator==(const TgkFont& other) const { return Font == other.Font && Color == other.Color; }
};
