/*
 * Paints its whole area as a blue glass rectangle at each paint event; it keeps no state, so its
 * geometry alone decides what it covers.
 */
#include "AllocationChart/uTransparentPanel.h"

#include "AllocationChart/uChartDrawing.h"

#include <QPainter>

TTransparentPanel::TTransparentPanel(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("TransparentPanel"));
    // The press and drag belong to the chart below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TTransparentPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    GlassRect(&painter, rect(), clBlue, Darken(clBlue, 18), false, false, false);
}
