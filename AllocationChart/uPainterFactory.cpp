/*
 * Keeps the concrete painter class out of its callers' sight: they receive a TCustomPainter and
 * own it through the returned pointer.
 */
#include "AllocationChart/uPainterFactory.h"

#include "AllocationChart/uCXPainter.h"

std::unique_ptr<TCustomPainter> TPainterFactory::Make(TgkCustomResourceAllocationChart* AChart,
                                                      TAllocationChartController* AController,
                                                      const TCXSettings& ASettings)
{
    return std::make_unique<TCXPainter>(AChart, AController, ASettings);
}
