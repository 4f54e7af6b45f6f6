#pragma once

#include "Source/clients/uCaptureSource.h"

#include <QLabel>
#include <QList>
#include <QMap>
#include <QPointer>

// Capture devices that are image files: each capture hands over the picture of the device's
// file, and the requests are kept.
class TImageFileCapture : public ICaptureSource
{
public:
    bool Usable = true;
    QMap<QString, QString> Files;
    QStringList FormatList;
    QList<TCaptureRequest> Requests;
    // With previews on, a device's live picture is a label naming it; each capture notes how
    // many live pictures were still open.
    bool Previews = false;
    QList<QPointer<QWidget>> LivePictures;
    QList<int> OpenAtCapture;

    bool Available() override { return Usable; }
    QStringList DeviceNames() override { return Usable ? Files.keys() : QStringList(); }
    QStringList Formats(const QString&) override { return FormatList; }
    QImage Capture(const TCaptureRequest& ARequest) override
    {
        Requests.append(ARequest);
        OpenAtCapture.append(OpenLivePictures());
        return QImage(Files.value(ARequest.Device));
    }
    QWidget* StartPreview(const TCaptureRequest& ARequest, QWidget* AParent) override
    {
        if (!Previews || !Files.contains(ARequest.Device))
            return nullptr;
        auto* live = new QLabel(ARequest.Device, AParent);
        LivePictures.append(live);
        return live;
    }
    int OpenLivePictures() const
    {
        int open = 0;
        for (const QPointer<QWidget>& w : LivePictures)
            open += w.isNull() ? 0 : 1;
        return open;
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
