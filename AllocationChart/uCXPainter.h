#pragma once

#include "AllocationChart/uCustomPainter.h"

#include <QList>
#include <QPointer>
#include <QRect>

#include <array>

class TBookingEx;
class TTransparentPanel;
class QWidget;

// One filled stretch of a bar: a booking alone, or a stretch where several overlap.
struct TBarPiece
{
    QRect Rect;
    TColor Fill = clWhite;
    TColor Frame = clBlack;
    int FrameWidth = 1;
    QRect TextRect;
    QString Caption;   // the client name, drawn once
    QString Digit;     // the overlap depth ("!" from 10), repeated across the stretch
    TColor TextColour = clBlack;
};

// A pick-up or return site written white on black at a bar's end.
struct TSiteLabel
{
    QRect Rect;
    QString Text;
};

// How a bar is drawn, worked out before it is drawn.
struct TBarLayout
{
    QList<TBarPiece> Pieces;
    QList<TSiteLabel> Labels;
    QRect MileageFrame; // null unless a booking's expected mileage is short of its prediction
    bool NewBooking = false;
};

// The current chart's painter: the vehicle columns, the three-band date header, the day
// backgrounds and off-fleet shading, the bars with their overlaps and site labels, the drawing
// and move feedback and the colour key.
class TCXPainter : public TCustomPainter
{
    Q_OBJECT
public:
    enum TColumn { colRegistration, colSite, colBaseSite, colGroup, colModel, colTracker, ColumnCount };

    TCXPainter(TgkCustomResourceAllocationChart* AChart, TAllocationChartController* AController,
               const TCXSettings& ASettings);
    ~TCXPainter() override;

    void AdjustPlotRect(QPainter* ACanvas, TRect& ARect) override;
    void AllocationAutoHint(QString& AHint, TDateTime ATime, TgkResourceAllocation* AAllocation) override;
    void DrawProgress(QPainter* ACanvas, TgkDrawProgress AStage, const TRect& ARect) override;
    void OwnerDrawAllocation(TgkResource* AResource, TgkResourceAllocation* AAllocation, QPainter* ACanvas,
                             const TRect& ARect) override;
    void OwnerDrawResourceName(TgkResource* AResource, QPainter* ACanvas, const TRect& ARect) override;
    void DrawDateLine(TDateTime AToday) override;
    void DrawStatusCell(QPainter* ACanvas, const QRect& ARect, const QString& AText, TColor ATextColour,
                        TColor AColour) override;
    void UpdateNewBooking(const TNewBookingData& AData) override;
    void BeginNewBooking(const TNewBookingData& AData) override;
    void EndNewBooking(const TNewBookingData& AData) override;
    void MoveFeedback(const TBookingInfo& ABooking) override;
    void EndMoveFeedback(const TBookingInfo& ABooking) override;
    void DrawLockReasonLegend(QImage& AImage) override;

    // The x of a time on the axis, the working day filling its day.
    int TimeToX(TDateTime ATime) const;
    // The bar of AAllocation on the row from ATop to ABottom.
    TBarLayout LayoutBar(TgkResourceAllocation* AAllocation, int ATop, int ABottom) const;
    int ColumnX(TColumn AColumn) const { return m_columnX[AColumn]; }
    TTransparentPanel* NewBookingPanel() const { return m_newBooking; }
    // The row the move feedback is shown on; none when it is not shown.
    TgkResource* FeedbackRow() const { return m_feedbackRow; }

private:
    void DrawHeader(QPainter* ACanvas, const TRect& APlot);
    void DrawOffFleet(QPainter* ACanvas, const TRect& APlot);
    void DrawGridLines(QPainter* ACanvas, const TRect& APlot);
    TSiteLabel SiteLabel(const QString& ASite, int AX, int ATop, int ABottom, bool AAtRight) const;
    QString CurrentSite() const;

    std::array<int, ColumnCount> m_columnX{};
    std::array<int, ColumnCount> m_columnWidth{};
    int m_blank = 4;
    QPointer<TTransparentPanel> m_newBooking;
    QPointer<QWidget> m_feedback;
    TgkResource* m_feedbackRow = nullptr;
    bool m_specialDatesFailed = false;
};
