#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <QtPlugin>

class QWidget;

// The cameras of this machine.
class ICameraDevices
{
public:
    virtual ~ICameraDevices() = default;
    virtual QStringList DeviceNames() = 0;
    // The picture formats of ADevice, as "640 x 480, 30 fps".
    virtual QStringList Formats(const QString& ADevice) = 0;
    // One picture of ADevice in AFormat (one of Formats; empty for the device's own). A null
    // image when the camera gave none; AError says why when it failed.
    virtual QImage Capture(const QString& ADevice, const QString& AFormat, QString& AError) = 0;
    // The live picture of ADevice in a widget under AParent, running until the widget is
    // deleted; null when the device is not connected.
    virtual QWidget* StartPreview(const QString& ADevice, const QString& AFormat, QWidget* AParent) = 0;
};

// A player of videos from web addresses: the picture, a play/pause button, a position slider
// and a line that says what is playing or why it cannot play. The widget belongs to its parent.
class IVideoPlayer
{
public:
    virtual ~IVideoPlayer() = default;
    virtual QWidget* Widget() = 0;
    // Starts the address; anything but http(s) is refused with a message.
    virtual void Play(const QString& AURL) = 0;
    virtual void Stop() = 0;
    virtual QString StatusText() const = 0;
};

// What the multimedia module offers.
class IMultimediaModule
{
public:
    virtual ~IMultimediaModule() = default;
    virtual ICameraDevices* Cameras() = 0;
    virtual IVideoPlayer* NewVideoPlayer(QWidget* AParent) = 0;
};

#define IMultimediaModule_iid "org.quorvel.MultimediaModule/1"
Q_DECLARE_INTERFACE(IMultimediaModule, IMultimediaModule_iid)
