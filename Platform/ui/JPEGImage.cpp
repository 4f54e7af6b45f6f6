/*
 * Decodes JPEG data into a 24-bit RGB picture and encodes such a picture again, using libjpeg.
 * Loading runs through DecodeJpeg and Decode, saving through SaveToBytes and Encode. In both
 * directions a TJpegErrors carries the jump target and the message, and a library error comes back
 * as a false result that the public methods turn into an exception. A failed load leaves the
 * previous picture in place.
 */
#include "ui/JPEGImage.h"

#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return: it jumps
// back to the call that set up the decoder, with the message kept.
struct TJpegErrors
{
    // Must stay the first member: libjpeg hands back a pointer to Base, and the handlers cast it
    // to the whole structure.
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
    bool Truncated;
};

void ErrorExit(j_common_ptr info)
{
    auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->Message);
    std::longjmp(errors->Jump, 1);
}

// Warnings are not printed; the end of the data before the end of the picture is kept,
// because libjpeg then fills the rest in grey and reports success.
void EmitMessage(j_common_ptr info, int level)
{
    auto* errors = reinterpret_cast<TJpegErrors*>(info->err);
    // Warnings have a negative level, trace messages zero or more.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) {
        errors->Truncated = true;
        (*info->err->format_message)(info, errors->Message);
    }
}

void InitErrors(TJpegErrors& errors)
{
    // Fills in the library's default handlers, so the two replacements have to come after it.
    jpeg_std_error(&errors.Base);
    errors.Base.error_exit = ErrorExit;
    errors.Base.emit_message = EmitMessage;
    errors.Message[0] = '\0';
    errors.Truncated = false;
}

// Nothing with a destructor lives in these two frames after setjmp, so the jump skips none.
bool Decode(const QByteArray& data, QImage& out, TJpegErrors& errors)
{
    jpeg_decompress_struct info;
    // Set before the create call, which can already report an error through it.
    info.err = &errors.Base;
    // Returns 0 when set up and 1 when ErrorExit jumps back, so this branch is the failure path
    // for every library call below.
    if (setjmp(errors.Jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    // The library reads straight from data, which must stay unchanged until decoding ends.
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    // Has to stand between reading the header, which picks a default colour space, and the start,
    // which fixes it. Grey pictures thus come out as RGB too.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output size is known only after the start. RGB888 has the three bytes per pixel that
    // JCS_RGB delivers.
    out = QImage(int(info.output_width), int(info.output_height), QImage::Format_RGB888);
    if (out.isNull()) {
        std::snprintf(errors.Message, sizeof errors.Message, "Picture of %u x %u is too large", info.output_width,
                      info.output_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        // Rows are fetched one by one because QImage pads them to four bytes: 5 pixels take 15
        // bytes but occupy 16.
        JSAMPROW row = out.scanLine(int(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // A cut-off file has filled out by now but still counts as a failure.
    return !errors.Truncated;
}

bool Encode(const QImage& bitmap, int quality, unsigned char*& buffer, unsigned long& size, TJpegErrors& errors)
{
    jpeg_compress_struct info;
    info.err = &errors.Base;
    if (setjmp(errors.Jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(bitmap.width());
    info.image_height = JDIMENSION(bitmap.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space and reset the quantisation tables, so this
    // goes after the one and before the quality.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // The library's row type is not const, though compression just reads the row. Rows must be
        // RGB888, the format that Decode and Assign produce.
        JSAMPROW row = const_cast<uchar*>(bitmap.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

namespace {

// The reason the data does not make a picture, or an empty text with the picture in out.
QString DecodeJpeg(const QByteArray& data, QImage& out)
{
    if (data.isEmpty())
        return QStringLiteral("The JPEG data is empty");
    TJpegErrors errors;
    InitErrors(errors);
    if (!Decode(data, out, errors))
        return QStringLiteral("Invalid JPEG data: %1").arg(QString::fromLocal8Bit(errors.Message));
    return QString();
}

} // namespace

void TJPEGImage::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EJPEG(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, file.errorString()));
    QImage decoded;
    const QString error = DecodeJpeg(file.readAll(), decoded);
    if (!error.isEmpty())
        throw EJPEG(QStringLiteral("\"%1\": %2").arg(fileName, error));
    m_bitmap = decoded;
}

void TJPEGImage::LoadFromBytes(const QByteArray& data)
{
    QImage decoded;
    const QString error = DecodeJpeg(data, decoded);
    if (!error.isEmpty())
        throw EJPEG(error);
    m_bitmap = decoded;
}

QByteArray TJPEGImage::SaveToBytes() const
{
    if (m_bitmap.isNull())
        throw EJPEG(QStringLiteral("An empty picture cannot be written as JPEG"));
    TJpegErrors errors;
    InitErrors(errors);
    // Starting from null makes jpeg_mem_dest allocate the buffer with malloc, hence the std::free
    // after the bytes are copied.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = Encode(m_bitmap, m_quality, buffer, size, errors);
    QByteArray result;
    if (ok)
        result = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    if (!ok)
        throw EJPEG(QStringLiteral("Cannot write JPEG data: %1").arg(QString::fromLocal8Bit(errors.Message)));
    return result;
}

void TJPEGImage::SaveToFile(const QString& fileName) const
{
    // Encoding comes before opening, so a picture that cannot be encoded does not truncate an
    // existing file.
    const QByteArray data = SaveToBytes();
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size())
        throw EFileStreamError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
}

void TJPEGImage::Assign(const QImage& bitmap)
{
    // Converted here because Encode takes three bytes per pixel for granted.
    m_bitmap = bitmap.isNull() ? QImage() : bitmap.convertToFormat(QImage::Format_RGB888);
}

void TJPEGImage::SetCompressionQuality(int quality)
{
    // Out-of-range values are pulled in: 0 becomes 1 and 150 becomes 100.
    m_quality = std::clamp(quality, 1, 100);
}
