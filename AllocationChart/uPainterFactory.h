#pragma once

#include <memory>

class TAllocationChartController;
class TCustomPainter;
class TgkCustomResourceAllocationChart;
struct TCXSettings;

// The painter of a chart and its controller, with the chart's settings.
class TPainterFactory
{
public:
    static std::unique_ptr<TCustomPainter> Make(TgkCustomResourceAllocationChart* AChart,
                                                TAllocationChartController* AController, const TCXSettings& ASettings);
};
