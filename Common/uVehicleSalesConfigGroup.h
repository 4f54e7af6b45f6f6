/*
 * Stores the image and thumbnail sizes as four independent, writable numbers.
 */
#pragma once

#include "Common/qmConfigSetting.h"
#include "Common/uQuorvelConfigRepositoryNames.h"

// Image sizes of vehicle sales; the thumbnails default to the image size.
class TVehicleSalesConfigGroup : public TConfigGroup
{
    Q_OBJECT
public:
    using TConfigGroup::TConfigGroup;

    // The thumbnail defaults are fixed numbers equal to the image defaults, not links to them:
    // storing an image width of 800 leaves an unset thumbnail width at 640.
    QM_SETTING_RW(int, VehicleSalesImageWidth, "VEHICLE_SALES_IMAGE_WIDTH", QuorvelDBSettings, 640)
    QM_SETTING_RW(int, VehicleSalesImageHeight, "VEHICLE_SALES_IMAGE_HEIGHT", QuorvelDBSettings, 480)
    QM_SETTING_RW(int, VehicleSalesThumbnailImageWidth, "VEHICLE_SALES_THUMBNAIL_IMAGE_WIDTH", QuorvelDBSettings, 640)
    QM_SETTING_RW(int, VehicleSalesThumbnailImageHeight, "VEHICLE_SALES_THUMBNAIL_IMAGE_HEIGHT", QuorvelDBSettings, 480)
};
