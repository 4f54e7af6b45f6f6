#include "uCaptureSource.h"

#include "vcl/Exceptions.h"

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
    QCamera m_camera;
    QMediaCaptureSession m_session;
};

// How long a camera may take to start and hand over a picture.
constexpr int CaptureTimeoutMs = 10000;

QString FormatText(const QCameraFormat& AFormat)
{
    return QStringLiteral("%1 x %2, %3 fps")
        .arg(AFormat.resolution().width())
        .arg(AFormat.resolution().height())
        .arg(AFormat.maxFrameRate(), 0, 'f', 0);
}

class TCameraCapture : public ICaptureSource
{
public:
    bool Available() override { return true; }

    QStringList DeviceNames() override
    {
        QStringList names;
        for (const QCameraDevice& device : QMediaDevices::videoInputs())
            names << device.description();
        return names;
    }

    QStringList Formats(const QString& ADevice) override
    {
        QStringList formats;
        for (const QCameraFormat& format : Find(ADevice).videoFormats())
            formats << FormatText(format);
        formats.removeDuplicates();
        return formats;
    }

    QImage Capture(const TCaptureRequest& ARequest) override
    {
        const QCameraDevice device = Find(ARequest.Device);
        if (device.isNull())
            throw Exception(QStringLiteral("The camera \"%1\" is not connected").arg(ARequest.Device));
        QCamera camera(device);
        for (const QCameraFormat& format : device.videoFormats())
            if (FormatText(format) == ARequest.Format) {
                camera.setCameraFormat(format);
                break;
            }
        QMediaCaptureSession session;
        QImageCapture capture;
        session.setCamera(&camera);
        session.setImageCapture(&capture);
        QImage image;
        QString error;
        QEventLoop loop;
        QObject::connect(&capture, &QImageCapture::imageCaptured, &loop, [&](int, const QImage& AImage) {
            image = AImage;
            loop.quit();
        });
        QObject::connect(&capture, &QImageCapture::errorOccurred, &loop, [&](int, QImageCapture::Error, const QString& AText) {
            error = AText;
            loop.quit();
        });
        QObject::connect(&camera, &QCamera::errorOccurred, &loop, [&](QCamera::Error, const QString& AText) {
            error = AText;
            loop.quit();
        });
        QObject::connect(&capture, &QImageCapture::readyForCaptureChanged, &loop, [&](bool AReady) {
            if (AReady)
                capture.capture();
        });
        QTimer::singleShot(CaptureTimeoutMs, &loop, [&] {
            error = QStringLiteral("The camera did not answer");
            loop.quit();
        });
        camera.start();
        if (capture.isReadyForCapture())
            capture.capture();
        loop.exec();
        camera.stop();
        if (image.isNull() && !error.isEmpty())
            throw Exception(error);
        return image;
    }

    QWidget* StartPreview(const TCaptureRequest& ARequest, QWidget* AParent) override
    {
        const QCameraDevice device = Find(ARequest.Device);
        if (device.isNull())
            return nullptr;
        auto* video = new TCameraVideo(device, AParent);
        for (const QCameraFormat& format : device.videoFormats())
            if (FormatText(format) == ARequest.Format) {
                video->Camera().setCameraFormat(format);
                break;
            }
        // A camera that fails shows nothing rather than an error: the still capture reports it.
        QObject::connect(&video->Camera(), &QCamera::errorOccurred, video, [video](QCamera::Error, const QString&) { video->hide(); });
        video->Camera().start();
        return video;
    }

private:
    static QCameraDevice Find(const QString& ADevice)
    {
        for (const QCameraDevice& device : QMediaDevices::videoInputs())
            if (device.description() == ADevice)
                return device;
        return QCameraDevice();
    }
};

ICaptureSource*& CameraOverride()
{
    static ICaptureSource* source = nullptr;
    return source;
}

} // namespace

ICaptureSource* TCaptureSources::Cameras()
{
    static TCameraCapture cameras;
    return CameraOverride() ? CameraOverride() : &cameras;
}

void TCaptureSources::SetCameras(ICaptureSource* ASource)
{
    CameraOverride() = ASource;
}
