/*
 * Supplies the camera source used by the photo windows, either the multimedia module's devices or
 * one set through SetCameras. Every call to the real source goes through Devices(), which loads
 * the module on first use and remembers the outcome. Without the module the queries return empty
 * results and StartPreview null, while Capture throws the remembered reason.
 */
#include "uCaptureSource.h"

#include "ClientCommon/uLateModule.h"
#include "Common/quorvel.common.logging.h"
#include "multimedia/MultimediaModule.h"
#include "vcl/Exceptions.h"

namespace {

// The cameras of the multimedia module, loaded when a photo window first asks for cameras.
class TCameraCapture : public ICaptureSource
{
public:
    // False, with the reason logged, when the module cannot be loaded.
    bool Available() override { return Devices() != nullptr; }

    QStringList DeviceNames() override { return Devices() ? Devices()->DeviceNames() : QStringList(); }

    QStringList Formats(const QString& ADevice) override
    {
        return Devices() ? Devices()->Formats(ADevice) : QStringList();
    }

    QImage Capture(const TCaptureRequest& ARequest) override
    {
        if (!Devices())
            throw Exception(m_reason);
        QString error;
        const QImage image = Devices()->Capture(ARequest.Device, ARequest.Format, error);
        // A null image without an error text is handed back as it is, so callers must be ready for
        // one.
        if (image.isNull() && !error.isEmpty())
            throw Exception(error);
        return image;
    }

    QWidget* StartPreview(const TCaptureRequest& ARequest, QWidget* AParent) override
    {
        return Devices() ? Devices()->StartPreview(ARequest.Device, ARequest.Format, AParent) : nullptr;
    }

private:
    ICameraDevices* Devices()
    {
        // A stored pointer means loaded and a stored reason means failed; either one stops another
        // attempt, so the error is logged once.
        if (!m_devices && m_reason.isEmpty()) {
            try {
                m_devices = TLateModule::Interface<IMultimediaModule>(QStringLiteral("multimedia"),
                                                                      QStringLiteral("The camera support"))
                                ->Cameras();
            } catch (const Exception& e) {
                m_reason = e.Message();
                TQuorvelLogger::GetLogger()->Error(m_reason);
            }
        }
        return m_devices;
    }

    ICameraDevices* m_devices = nullptr;
    // Why the module could not be loaded; it is not tried again.
    QString m_reason;
};

// Returns a reference so that the same function serves for reading and setting the pointer.
ICaptureSource*& CameraOverride()
{
    static ICaptureSource* source = nullptr;
    return source;
}

} // namespace

ICaptureSource* TCaptureSources::Cameras()
{
    static TCameraCapture cameras;
    // Looked up on each call, so a change takes effect at the next one, and null brings back the
    // real cameras. The source set is not owned and must outlive its use.
    return CameraOverride() ? CameraOverride() : &cameras;
}

void TCaptureSources::SetCameras(ICaptureSource* ASource)
{
    CameraOverride() = ASource;
}
