#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

// What one capture asks of a device.
struct TCaptureRequest
{
    QString Device;
    // A camera's picture format, as listed by Formats; empty for the device's own.
    QString Format;
    // A scanner's own settings first, where the device offers them.
    bool WithDialog = false;
};

// One kind of image device, webcams or scanners, behind which the photo and scan windows
// work. The program's own sources unless a test puts others in their place.
class ICaptureSource
{
public:
    virtual ~ICaptureSource() = default;
    // False when this kind of device cannot be used on this machine at all.
    virtual bool Available() = 0;
    virtual QStringList DeviceNames() = 0;
    virtual QStringList Formats(const QString& ADevice) = 0;
    // One image of the device; a null image when it gave none. Raises on a device error.
    virtual QImage Capture(const TCaptureRequest& ARequest) = 0;
    // The device's live picture in a widget under AParent, running until the widget is deleted;
    // null when the source has no live picture (or the device cannot give one now).
    virtual QWidget* StartPreview(const TCaptureRequest& ARequest, QWidget* AParent)
    {
        (void)ARequest;
        (void)AParent;
        return nullptr;
    }
};

class TCaptureSources
{
public:
    // The cameras of the multimedia module.
    static ICaptureSource* Cameras();
    // The scanners of the SANE library, when the program was built with it.
    static ICaptureSource* Scanners();
    // Puts another source in place (tests); null restores the program's own.
    static void SetCameras(ICaptureSource* ASource);
    static void SetScanners(ICaptureSource* ASource);
};
