#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QImage;

// The crop box of the webcam photo: a fixed 130 x 146 box whose centre stays far enough
// from the edges that the whole box lies inside the image.
class TDragBox
{
public:
    static constexpr int Width = 130;
    static constexpr int Height = 146;

    explicit TDragBox(QSize AImageSize);

    // No box drawn: the rectangle and the centre are all -1.
    void Reset();
    // Centres the box on the point, clamped into its range; false when the clamped centre is
    // where it was, so that nothing needs redrawing.
    bool MoveTo(int AX, int AY);
    // The box's part of the photo, put on the clipboard as a picture.
    void CopyToClipboard(const QImage& APhoto) const;

    QRect Rect() const { return m_rect; }
    QPoint Centre() const { return m_centre; }

private:
    QSize m_image;
    QRect m_rect;
    QPoint m_centre;
};

// The free selection of the newer grabber: from the press point to the mouse's x and
// downwards by 12/11 of the width, normalised so that it reads left to right, top to bottom.
class TGrabberSelection
{
public:
    void Start(QPoint APoint);
    void MoveTo(QPoint APoint, QSize AVideoSize);
    void Clear()
    {
        m_rect = QRect();
        m_selecting = false;
    }
    void Finish() { m_selecting = false; }
    bool Selecting() const { return m_selecting; }
    QRect Rect() const { return m_rect; }

private:
    QPoint m_start;
    QRect m_rect;
    bool m_selecting = false;
};
