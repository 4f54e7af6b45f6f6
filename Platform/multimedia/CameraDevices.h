#pragma once

#include "MultimediaModule.h"

// The cameras Qt Multimedia finds, named by their descriptions.
class TCameraDevices : public ICameraDevices
{
public:
    QStringList DeviceNames() override;
    QStringList Formats(const QString& ADevice) override;
    QImage Capture(const QString& ADevice, const QString& AFormat, QString& AError) override;
    QWidget* StartPreview(const QString& ADevice, const QString& AFormat, QWidget* AParent) override;
};
