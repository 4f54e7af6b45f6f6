/*
 * Each change sets pixels and kind together; a JPEG is kept as its decoded pixels.
 */
#include "ui/Picture.h"

#include "ui/JPEGImage.h"

void TPicture::AssignBitmap(const QImage& bitmap)
{
    m_image = bitmap;
    m_kind = gkBitmap;
}

void TPicture::AssignJPEG(const TJPEGImage& jpeg)
{
    m_image = jpeg.Bitmap();
    m_kind = gkJPEG;
}

void TPicture::Clear()
{
    m_image = QImage();
    m_kind = gkNone;
}
