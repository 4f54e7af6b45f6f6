/*
 * Defines the interface through which a chart paints its own content, gives feedback while
 * bookings are drawn or moved, and writes hints. Apart from the legend, the drawing methods are
 * pure virtual, so a concrete painter must supply them before it can be created. The base
 * contributes only shared state: the chart, its controller and the settings, handed over at
 * construction and read through the accessors.
 */
#pragma once

#include "AllocationChart/uCXSettings.h"
#include "planningboard/GkTypes.h"
#include "vcl/DateTime.h"
#include "vcl/Graphics.h"

#include <QObject>
#include <QString>

class QImage;
class QPainter;
class QRect;
class TAllocationChartController;
class TgkCustomResourceAllocationChart;
class TgkResource;
class TgkResourceAllocation;
struct TBookingInfo;
struct TNewBookingData;

// What the current chart draws itself through the planning board's owner-draw hooks, the
// feedback of drawing and moving bookings, and the colour key.
class TCustomPainter : public QObject
{
    Q_OBJECT
public:
    // No parent is passed to QObject, so Qt's parent-child cleanup does not delete the painter
    // unless a parent is set later.
    TCustomPainter(TgkCustomResourceAllocationChart* AChart, TAllocationChartController* AController,
                   const TCXSettings& ASettings);
    ~TCustomPainter() override;

    virtual void AdjustPlotRect(QPainter* ACanvas, TRect& ARect) = 0;
    virtual void AllocationAutoHint(QString& AHint, TDateTime ATime, TgkResourceAllocation* AAllocation) = 0;
    virtual void DrawProgress(QPainter* ACanvas, TgkDrawProgress AStage, const TRect& ARect) = 0;
    virtual void OwnerDrawAllocation(TgkResource* AResource, TgkResourceAllocation* AAllocation, QPainter* ACanvas,
                                     const TRect& ARect) = 0;
    virtual void OwnerDrawResourceName(TgkResource* AResource, QPainter* ACanvas, const TRect& ARect) = 0;
    virtual void DrawDateLine(TDateTime AToday) = 0;
    virtual void DrawStatusCell(QPainter* ACanvas, const QRect& ARect, const QString& AText, TColor ATextColour,
                                TColor AColour) = 0;
    virtual void UpdateNewBooking(const TNewBookingData& AData) = 0;
    virtual void BeginNewBooking(const TNewBookingData& AData) = 0;
    virtual void EndNewBooking(const TNewBookingData& AData) = 0;
    virtual void MoveFeedback(const TBookingInfo& ABooking) = 0;
    virtual void EndMoveFeedback(const TBookingInfo& ABooking) = 0;
    // Nothing here.
    virtual void DrawLockReasonLegend(QImage& AImage);

    const TCXSettings& Settings() const { return m_settings; }
    TgkCustomResourceAllocationChart* Chart() const { return m_chart; }
    TAllocationChartController* Controller() const { return m_controller; }

protected:
    // Plain pointers which the destructor leaves alone; chart and controller must stay alive for
    // as long as the painter uses them.
    TgkCustomResourceAllocationChart* m_chart;
    TAllocationChartController* m_controller;
    // A member of its own, not a reference: assigning new settings to the caller's object later
    // does not change this one.
    TCXSettings m_settings;
};
