/*
 * Works out two kinds of selection rectangle: a fixed-size box kept inside an image, and a dragged
 * one whose height follows from its width. The box can then be copied from a photo to the
 * clipboard.
 */
#include "uDragBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>

TDragBox::TDragBox(QSize AImageSize) : m_image(AImageSize)
{
    Reset();
}

void TDragBox::Reset()
{
    // A centre of -1 marks a box not yet placed, which CopyToClipboard tests for.
    m_rect = QRect(QPoint(-1, -1), QPoint(-1, -1));
    m_centre = QPoint(-1, -1);
}

bool TDragBox::MoveTo(int AX, int AY)
{
    const int halfW = Width / 2;
    const int halfH = Height / 2;
    // An image smaller than the box keeps the box at its top left corner.
    const int x = std::clamp(AX, halfW, std::max(halfW, m_image.width() - halfW));
    // A box 100 high in an image 300 high keeps its centre between 50 and 250.
    const int y = std::clamp(AY, halfH, std::max(halfH, m_image.height() - halfH));
    if (QPoint(x, y) == m_centre)
        return false;
    m_centre = QPoint(x, y);
    m_rect = QRect(x - halfW, y - halfH, Width, Height);
    return true;
}

void TDragBox::CopyToClipboard(const QImage& APhoto) const
{
    if (m_centre.x() < 0)
        return;
    QGuiApplication::clipboard()->setImage(APhoto.copy(m_rect).convertToFormat(QImage::Format_RGB32));
}

void TGrabberSelection::Start(QPoint APoint)
{
    m_start = APoint;
    m_rect = QRect();
    m_selecting = true;
}

void TGrabberSelection::MoveTo(QPoint APoint, QSize AVideoSize)
{
    if (!m_selecting || APoint.x() < 0 || APoint.y() < 0 || APoint.x() > AVideoSize.width()
        || APoint.y() > AVideoSize.height())
        return;
    const int width = std::abs(APoint.x() - m_start.x());
    // The 11 to 12 shape is kept by using only the horizontal distance: 110 across gives 120 down.
    const int height = int(std::lround(width * 12.0 / 11.0));
    const int left = std::min(m_start.x(), APoint.x());
    m_rect = QRect(left, m_start.y(), width, height);
}
