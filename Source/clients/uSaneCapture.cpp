#include "uCaptureSource.h"

#include "vcl/Exceptions.h"

#include <QHash>

#ifdef QUORVEL_HAVE_SANE
#include <sane/sane.h>
#endif

namespace {

#ifdef QUORVEL_HAVE_SANE

// Scanners through the SANE library: the library is opened on first use and stays open for
// the program's life; each capture opens the device, reads one page and closes it again.
class TSaneCapture : public ICaptureSource
{
public:
    ~TSaneCapture() override
    {
        if (m_initialised)
            sane_exit();
    }

    bool Available() override
    {
        if (!m_tried) {
            m_tried = true;
            SANE_Int version = 0;
            m_initialised = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
        }
        return m_initialised;
    }

    QStringList DeviceNames() override
    {
        m_devices.clear();
        QStringList names;
        const SANE_Device** list = nullptr;
        if (!Available() || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
            return names;
        for (int i = 0; list[i]; ++i) {
            const QString product = QStringLiteral("%1 %2").arg(QString::fromUtf8(list[i]->vendor), QString::fromUtf8(list[i]->model)).trimmed();
            m_devices.insert(product, QString::fromUtf8(list[i]->name));
            names << product;
        }
        return names;
    }

    QStringList Formats(const QString&) override { return {}; }

    QImage Capture(const TCaptureRequest& ARequest) override
    {
        if (!Available())
            return QImage();
        if (m_devices.isEmpty())
            DeviceNames();
        const QByteArray name = m_devices.value(ARequest.Device).toUtf8();
        if (name.isEmpty())
            throw Exception(QStringLiteral("The scanner \"%1\" is not connected").arg(ARequest.Device));
        SANE_Handle handle = nullptr;
        Check(sane_open(name.constData(), &handle));
        struct TClose
        {
            SANE_Handle Handle;
            ~TClose()
            {
                sane_cancel(Handle);
                sane_close(Handle);
            }
        } close{handle};
        Check(sane_start(handle));
        SANE_Parameters parameters{};
        Check(sane_get_parameters(handle, &parameters));
        QByteArray data;
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        for (;;) {
            SANE_Int length = 0;
            const SANE_Status status = sane_read(handle, reinterpret_cast<SANE_Byte*>(buffer.data()), buffer.size(), &length);
            if (status == SANE_STATUS_EOF)
                break;
            Check(status);
            data.append(buffer.constData(), length);
        }
        return ToImage(parameters, data);
    }

private:
    static void Check(SANE_Status AStatus)
    {
        if (AStatus != SANE_STATUS_GOOD)
            throw Exception(QStringLiteral("Scanner error: %1").arg(QString::fromUtf8(sane_strstatus(AStatus))));
    }

    // One frame of grey or RGB samples of 8 bits, or of 1 bit (set bits black).
    static QImage ToImage(const SANE_Parameters& AParameters, const QByteArray& AData)
    {
        const int width = AParameters.pixels_per_line;
        const int stride = AParameters.bytes_per_line;
        if (width <= 0 || stride <= 0)
            return QImage();
        const int lines = AParameters.lines > 0 ? AParameters.lines : int(AData.size() / stride);
        const bool rgb = AParameters.format == SANE_FRAME_RGB;
        if ((!rgb && AParameters.format != SANE_FRAME_GRAY) || (AParameters.depth != 8 && AParameters.depth != 1)
            || (rgb && AParameters.depth != 8))
            throw Exception(QStringLiteral("The scanner sent a picture format that is not supported"));
        QImage image(width, lines, QImage::Format_RGB32);
        for (int y = 0; y < lines && (y + 1) * stride <= AData.size(); ++y) {
            const auto* line = reinterpret_cast<const uchar*>(AData.constData()) + y * stride;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                if (rgb)
                    out[x] = qRgb(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
                else if (AParameters.depth == 8)
                    out[x] = qRgb(line[x], line[x], line[x]);
                else
                    out[x] = (line[x / 8] & (0x80 >> (x % 8))) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            }
        }
        return image;
    }

    bool m_tried = false;
    bool m_initialised = false;
    QHash<QString, QString> m_devices;
};

#else

// Built without the SANE library: no scanner can be used.
class TSaneCapture : public ICaptureSource
{
public:
    bool Available() override { return false; }
    QStringList DeviceNames() override { return {}; }
    QStringList Formats(const QString&) override { return {}; }
    QImage Capture(const TCaptureRequest&) override { return QImage(); }
};

#endif

ICaptureSource*& ScannerOverride()
{
    static ICaptureSource* source = nullptr;
    return source;
}

} // namespace

ICaptureSource* TCaptureSources::Scanners()
{
    static TSaneCapture scanners;
    return ScannerOverride() ? ScannerOverride() : &scanners;
}

void TCaptureSources::SetScanners(ICaptureSource* ASource)
{
    ScannerOverride() = ASource;
}
