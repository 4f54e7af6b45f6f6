/*
 * Lists cameras and their formats as text, takes still pictures and opens live previews. Those
 * texts are the only handle a caller has: each call looks the device up again by its description
 * and the format by its formatted text. A still picture is taken synchronously by running a local
 * event loop until a picture, an error or the timeout ends it, while a preview runs on in its own
 * widget.
 */
#include "CameraDevices.h"

#include <QCamera>
#include <QCameraDevice>
#include <QEventLoop>
#include <QImageCapture>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QTimer>
#include <QVideoWidget>

namespace {

// A camera's live picture: the widget owns the camera and its session, so deleting it lets the
// device go.
class TCameraVideo : public QVideoWidget
{
public:
    TCameraVideo(const QCameraDevice& ADevice, QWidget* AParent) : QVideoWidget(AParent), m_camera(ADevice)
    {
        m_session.setCamera(&m_camera);
        m_session.setVideoOutput(this);
    }
    ~TCameraVideo() override { m_camera.stop(); }
    QCamera& Camera() { return m_camera; }

private:
    // Declared before the session, so the session is destroyed first and never outlives the camera
    // it points to.
    QCamera m_camera;
    QMediaCaptureSession m_session;
};

// How long a camera may take to start and hand over a picture.
constexpr int CaptureTimeoutMs = 10000;

// The rate is rounded to a whole number, so 29.97 reads as 30. This text is also what ChooseFormat
// compares, so both sides must use this function.
QString FormatText(const QCameraFormat& AFormat)
{
    return QStringLiteral("%1 x %2, %3 fps")
        .arg(AFormat.resolution().width())
        .arg(AFormat.resolution().height())
        .arg(AFormat.maxFrameRate(), 0, 'f', 0);
}

// The first of several cameras with the same description wins; an unknown name gives a null
// device.
QCameraDevice Find(const QString& ADevice)
{
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        if (device.description() == ADevice)
            return device;
    return QCameraDevice();
}

// A text that matches no format, such as an empty one, leaves the camera on its own default.
void ChooseFormat(QCamera& ACamera, const QCameraDevice& ADevice, const QString& AFormat)
{
    for (const QCameraFormat& format : ADevice.videoFormats())
        if (FormatText(format) == AFormat) {
            ACamera.setCameraFormat(format);
            return;
        }
}

} // namespace

QStringList TCameraDevices::DeviceNames()
{
    QStringList names;
    for (const QCameraDevice& device : QMediaDevices::videoInputs())
        names << device.description();
    return names;
}

QStringList TCameraDevices::Formats(const QString& ADevice)
{
    QStringList formats;
    for (const QCameraFormat& format : Find(ADevice).videoFormats())
        formats << FormatText(format);
    // Formats that differ only in ways the text does not show, such as the pixel format, would
    // otherwise appear twice.
    formats.removeDuplicates();
    return formats;
}

QImage TCameraDevices::Capture(const QString& ADevice, const QString& AFormat, QString& AError)
{
    const QCameraDevice device = Find(ADevice);
    if (device.isNull()) {
        AError = QStringLiteral("The camera \"%1\" is not connected").arg(ADevice);
        return QImage();
    }
    QCamera camera(device);
    ChooseFormat(camera, device, AFormat);
    QMediaCaptureSession session;
    QImageCapture capture;
    session.setCamera(&camera);
    session.setImageCapture(&capture);
    QImage image;
    QEventLoop loop;
    // The handlers write to locals of this call, which stay valid because the call does not return
    // before the loop ends.
    QObject::connect(&capture, &QImageCapture::imageCaptured, &loop, [&](int, const QImage& AImage) {
        image = AImage;
        loop.quit();
    });
    QObject::connect(&capture, &QImageCapture::errorOccurred, &loop,
                     [&](int, QImageCapture::Error, const QString& AText) {
                         AError = AText;
                         loop.quit();
                     });
    QObject::connect(&camera, &QCamera::errorOccurred, &loop, [&](QCamera::Error, const QString& AText) {
        AError = AText;
        loop.quit();
    });
    QObject::connect(&capture, &QImageCapture::readyForCaptureChanged, &loop, [&](bool AReady) {
        if (AReady)
            capture.capture();
    });
    // With the loop as context, the timer's handler is dropped once this call returns and cannot
    // touch dead locals.
    QTimer::singleShot(CaptureTimeoutMs, &loop, [&] {
        AError = QStringLiteral("The camera did not answer");
        loop.quit();
    });
    camera.start();
    // The signal reports only a change, so a camera that is already ready is asked directly.
    if (capture.isReadyForCapture())
        capture.capture();
    loop.exec();
    camera.stop();
    return image;
}

QWidget* TCameraDevices::StartPreview(const QString& ADevice, const QString& AFormat, QWidget* AParent)
{
    const QCameraDevice device = Find(ADevice);
    if (device.isNull())
        return nullptr;
    auto* video = new TCameraVideo(device, AParent);
    ChooseFormat(video->Camera(), device, AFormat);
    // A camera that fails shows nothing rather than an error: the still capture reports it.
    QObject::connect(&video->Camera(), &QCamera::errorOccurred, video,
                     [video](QCamera::Error, const QString&) { video->hide(); });
    video->Camera().start();
    return video;
}
