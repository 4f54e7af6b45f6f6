/*
 * Stores what a chart painter works with and gives the legend hook an empty body, so a painter
 * without a legend need not override it.
 */
#include "AllocationChart/uCustomPainter.h"

TCustomPainter::TCustomPainter(TgkCustomResourceAllocationChart* AChart, TAllocationChartController* AController,
                               const TCXSettings& ASettings)
    : m_chart(AChart), m_controller(AController), m_settings(ASettings)
{
}

TCustomPainter::~TCustomPainter() = default;

void TCustomPainter::DrawLockReasonLegend(QImage&) {}
