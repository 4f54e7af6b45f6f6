#pragma once

#include "Source/clients/uCaptureSource.h"

#include <QList>
#include <QMap>

// Capture devices that are image files: each capture hands over the picture of the device's
// file, and the requests are kept.
class TImageFileCapture : public ICaptureSource
{
public:
    bool Usable = true;
    QMap<QString, QString> Files;
    QStringList FormatList;
    QList<TCaptureRequest> Requests;

    bool Available() override { return Usable; }
    QStringList DeviceNames() override { return Usable ? Files.keys() : QStringList(); }
    QStringList Formats(const QString&) override { return FormatList; }
    QImage Capture(const TCaptureRequest& ARequest) override
    {
        Requests.append(ARequest);
        return QImage(Files.value(ARequest.Device));
    }
};

// A picture whose pixel (x, y) has red x and green y, so that a cut shows where it came from.
inline QImage GradientPicture(int AWidth, int AHeight)
{
    QImage picture(AWidth, AHeight, QImage::Format_RGB32);
    for (int y = 0; y < AHeight; ++y)
        for (int x = 0; x < AWidth; ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, 128));
    return picture;
}
