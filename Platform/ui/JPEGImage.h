#pragma once

#include "vcl/Exceptions.h"

#include <QByteArray>
#include <QImage>
#include <QString>

VCL_DECLARE_EXCEPTION(EInvalidGraphic, Exception)
VCL_DECLARE_EXCEPTION(EJPEG, EInvalidGraphic)

// A JPEG picture read and written through libjpeg. The pixels are held decoded, 24 bits
// per pixel; an empty, truncated or otherwise unreadable file raises EJPEG with the reason.
class TJPEGImage
{
public:
    void LoadFromFile(const QString& fileName);
    void LoadFromBytes(const QByteArray& data);
    void SaveToFile(const QString& fileName) const;
    QByteArray SaveToBytes() const;

    // Takes the pixels of a bitmap (converted to 24 bits per pixel).
    void Assign(const QImage& bitmap);
    const QImage& Bitmap() const { return m_bitmap; }
    int Width() const { return m_bitmap.width(); }
    int Height() const { return m_bitmap.height(); }
    bool Empty() const { return m_bitmap.isNull(); }

    // 1..100; 90 as the platform's default.
    int CompressionQuality() const { return m_quality; }
    void SetCompressionQuality(int quality);

private:
    QImage m_bitmap;
    int m_quality = 90;
};
