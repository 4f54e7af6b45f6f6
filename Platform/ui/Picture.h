#pragma once

#include <QImage>

class TJPEGImage;

// What a picture holds: nothing, a bitmap or a JPEG image.
enum TGraphicKind { gkNone, gkBitmap, gkJPEG };

// A picture as a window holds it: one graphic of a kind, shown from its pixels.
class TPicture
{
public:
    TGraphicKind GraphicKind() const { return m_kind; }
    const QImage& Image() const { return m_image; }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    bool Empty() const { return m_kind == gkNone; }

    void AssignBitmap(const QImage& bitmap);
    void AssignJPEG(const TJPEGImage& jpeg);
    void Clear();

private:
    TGraphicKind m_kind = gkNone;
    QImage m_image;
};
