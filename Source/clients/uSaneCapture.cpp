/*
 * Supplies scanners as a capture source, through the SANE library or, in a build without it,
 * through a class that offers none. Available loads and initialises the library once, and the
 * other calls that reach SANE depend on it. DeviceNames maps the names shown to users to SANE's
 * own, and Capture uses that map to open a device, read its data to the end and hand it to
 * ToImage. A source given to SetScanners takes the place of the built-in one.
 */
#include "uCaptureSource.h"

#include "vcl/Exceptions.h"

#include <QHash>

#ifdef QUORVEL_HAVE_SANE
#include "ClientCommon/uLateLibrary.h"
#include "Common/quorvel.common.logging.h"

#include <sane/sane.h>
#endif

namespace {

#ifdef QUORVEL_HAVE_SANE

// The SANE calls the scanners use, from the library loaded on first use: it and the USB, udev
// and XML libraries it brings are not needed before a scanner window opens.
struct TSaneLibrary
{
    // decltype does not evaluate its operand, so the SANE header supplies the exact function types
    // without the program being linked to the library.
    decltype(&::sane_init) init;
    decltype(&::sane_exit) exit;
    decltype(&::sane_get_devices) get_devices;
    decltype(&::sane_open) open;
    decltype(&::sane_close) close;
    decltype(&::sane_start) start;
    decltype(&::sane_get_parameters) get_parameters;
    decltype(&::sane_read) read;
    decltype(&::sane_cancel) cancel;
    decltype(&::sane_strstatus) strstatus;

    // Raises Exception with the loader's reason when the library or a call is missing.
    static TSaneLibrary Load()
    {
        // This object ends with Load while the bound pointers live on in the result, so they rely
        // on the library staying loaded.
        const TLateLibrary library("libsane.so.1", QStringLiteral("The scanner library"));
        TSaneLibrary api{};
        library.Bind(api.init, "sane_init");
        library.Bind(api.exit, "sane_exit");
        library.Bind(api.get_devices, "sane_get_devices");
        library.Bind(api.open, "sane_open");
        library.Bind(api.close, "sane_close");
        library.Bind(api.start, "sane_start");
        library.Bind(api.get_parameters, "sane_get_parameters");
        library.Bind(api.read, "sane_read");
        library.Bind(api.cancel, "sane_cancel");
        library.Bind(api.strstatus, "sane_strstatus");
        return api;
    }
};

// Scanners through the SANE library: the library is opened on first use and stays open for
// the program's life; each capture opens the device, reads one page and closes it again.
class TSaneCapture : public ICaptureSource
{
public:
    ~TSaneCapture() override
    {
        // sane_exit is paired with a successful sane_init; when loading failed, the pointer may be
        // null.
        if (m_initialised)
            m_sane.exit();
    }

    // False, with the reason logged, when the library cannot be loaded or set up.
    bool Available() override
    {
        if (!m_tried) {
            // Set before the attempt, so a failed load is not repeated: later calls just return
            // false.
            m_tried = true;
            try {
                m_sane = TSaneLibrary::Load();
                SANE_Int version = 0;
                m_initialised = m_sane.init(&version, nullptr) == SANE_STATUS_GOOD;
            } catch (const Exception& e) {
                TQuorvelLogger::GetLogger()->Error(e.Message());
            }
        }
        return m_initialised;
    }

    QStringList DeviceNames() override
    {
        m_devices.clear();
        QStringList names;
        const SANE_Device** list = nullptr;
        // SANE_FALSE asks for network scanners as well as local ones.
        if (!Available() || m_sane.get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
            return names;
        // The array belongs to SANE and ends with a null entry. Its strings are copied, because
        // the next sane_get_devices call may replace them.
        for (int i = 0; list[i]; ++i) {
            // Vendor Acme and model S10 give "Acme S10"; trimming removes the stray space when one
            // of them is empty.
            const QString product = QStringLiteral("%1 %2")
                                        .arg(QString::fromUtf8(list[i]->vendor), QString::fromUtf8(list[i]->model))
                                        .trimmed();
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
        // A capture may come before any listing, and with an empty map every scanner would seem
        // disconnected. A filled map is used as it is.
        if (m_devices.isEmpty())
            DeviceNames();
        const QByteArray name = m_devices.value(ARequest.Device).toUtf8();
        if (name.isEmpty())
            throw Exception(QStringLiteral("The scanner \"%1\" is not connected").arg(ARequest.Device));
        SANE_Handle handle = nullptr;
        Check(m_sane.open(name.constData(), &handle));
        // Made only after a successful open; its destructor runs on every way out, also when Check
        // raises, so the device is released for the next capture. The scan is cancelled before the
        // handle is closed.
        struct TClose
        {
            const TSaneLibrary& Sane;
            SANE_Handle Handle;
            ~TClose()
            {
                Sane.cancel(Handle);
                Sane.close(Handle);
            }
        } close{m_sane, handle};
        Check(m_sane.start(handle));
        SANE_Parameters parameters{};
        // Asked for after the start, because SANE guarantees exact values only once the scan is
        // running.
        Check(m_sane.get_parameters(handle, &parameters));
        QByteArray data;
        QByteArray buffer(64 * 1024, Qt::Uninitialized);
        for (;;) {
            SANE_Int length = 0;
            const SANE_Status status =
                m_sane.read(handle, reinterpret_cast<SANE_Byte*>(buffer.data()), buffer.size(), &length);
            // The end of the data is a status of its own and must be tested before Check, which
            // would raise on it. Each read brings up to 65536 bytes without regard to line ends,
            // so the pieces are joined first and split into lines in ToImage.
            if (status == SANE_STATUS_EOF)
                break;
            Check(status);
            data.append(buffer.constData(), length);
        }
        return ToImage(parameters, data);
    }

private:
    void Check(SANE_Status AStatus) const
    {
        if (AStatus != SANE_STATUS_GOOD)
            throw Exception(QStringLiteral("Scanner error: %1").arg(QString::fromUtf8(m_sane.strstatus(AStatus))));
    }

    // One frame of grey or RGB samples of 8 bits, or of 1 bit (set bits black).
    static QImage ToImage(const SANE_Parameters& AParameters, const QByteArray& AData)
    {
        const int width = AParameters.pixels_per_line;
        const int stride = AParameters.bytes_per_line;
        if (width <= 0 || stride <= 0)
            return QImage();
        // SANE reports -1 lines when the height is not known beforehand; the count then comes from
        // the data, so 250000 bytes at 2500 per line make 100 lines.
        const int lines = AParameters.lines > 0 ? AParameters.lines : int(AData.size() / stride);
        const bool rgb = AParameters.format == SANE_FRAME_RGB;
        // RGB passes at 8 bits and grey at 8 or 1; separate colour frames and 16-bit samples
        // raise.
        if ((!rgb && AParameters.format != SANE_FRAME_GRAY) || (AParameters.depth != 8 && AParameters.depth != 1)
            || (rgb && AParameters.depth != 8))
            throw Exception(QStringLiteral("The scanner sent a picture format that is not supported"));
        QImage image(width, lines, QImage::Format_RGB32);
        // Lines are stepped by the stride, as SANE may pad them beyond the pixels. A line cut off
        // at the end of the data is not read.
        for (int y = 0; y < lines && (y + 1) * stride <= AData.size(); ++y) {
            const auto* line = reinterpret_cast<const uchar*>(AData.constData()) + y * stride;
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                // One-bit pixels are packed eight to a byte with the leftmost in the top bit: x =
                // 10 is in byte 1 under mask 0x80 >> 2, which is 0x20.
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

    TSaneLibrary m_sane{};
    bool m_tried = false;
    bool m_initialised = false;
    // Shown name to SANE device name, refilled by each DeviceNames call.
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

// Returns a reference, so SetScanners can assign through it; null means that the built-in scanners
// are used.
ICaptureSource*& ScannerOverride()
{
    static ICaptureSource* source = nullptr;
    return source;
}

} // namespace

ICaptureSource* TCaptureSources::Scanners()
{
    // Made on the first call and destroyed at program exit, which is when sane_exit runs.
    static TSaneCapture scanners;
    return ScannerOverride() ? ScannerOverride() : &scanners;
}

void TCaptureSources::SetScanners(ICaptureSource* ASource)
{
    // The source is not owned: it must stay alive while it is set, and passing null brings the
    // built-in scanners back.
    ScannerOverride() = ASource;
}
