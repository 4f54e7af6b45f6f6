#pragma once

#include "ClientCommon/UdmBaseDataClass.h"

#include <QColor>

class TMWClientQuery;
class TSchedulerStorage;

// The workshop site's vehicles and the jobs picked up there, read once; nothing is written back.
class TdmWorkshopAllocChart : public TdmBaseDataClass
{
    Q_OBJECT
public:
    explicit TdmWorkshopAllocChart(TComponent* AOwner = nullptr, TMWPooledSimpleClient* AClient = nullptr);
    ~TdmWorkshopAllocChart() override;

    TMWClientQuery* qResources = nullptr;
    TMWClientQuery* qJobs = nullptr;

    // The decimal text of the Windows colour value (blue, green, red bytes) of a job type.
    static QString JobColour(const QString& AJobType);
    static QColor ColourFromValue(const QString& AValue);
    // The vehicles as resources and the jobs as events of the storage.
    void FillStorage(TSchedulerStorage& AStorage) const;

    // The front screen's entry: the module lives while its window is open.
    static void ShowWorkshopAllocChart();
};
