/*
 * Paints a picture with a marked rectangle over it and passes mouse positions on as signals. The
 * picture is drawn unscaled at the origin, so widget and picture coordinates are the same. The
 * free functions encode pictures as JPEG for storage or the clipboard.
 */
#include "uCapturePhoto.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

TCapturePhoto::TCapturePhoto(QSize ASize, QWidget* AParent) : QWidget(AParent)
{
    setFixedSize(ASize);
    // Moves are reported only while a button is held, which suits dragging.
    setMouseTracking(false);
}

void TCapturePhoto::SetPicture(const QImage& APicture)
{
    m_picture = APicture;
    update();
}

void TCapturePhoto::SetMark(const QRect& AMark)
{
    m_mark = AMark;
    update();
}

void TCapturePhoto::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!m_picture.isNull())
        painter.drawImage(QPoint(0, 0), m_picture);
    if (m_mark.isValid() && !m_mark.isEmpty()) {
        // Drawn inverted so that the box shows on dark and light parts alike.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter.setPen(QPen(Qt::white, 1));
        painter.setBrush(Qt::NoBrush);
        // A one-pixel pen paints one pixel beyond the given width and height, so a 10 by 10 mark
        // is drawn as 9 by 9 to cover exactly its own pixels.
        painter.drawRect(m_mark.adjusted(0, 0, -1, -1));
    }
}

void TCapturePhoto::mousePressEvent(QMouseEvent* AEvent)
{
    emit Pressed(AEvent->position().toPoint());
}

void TCapturePhoto::mouseMoveEvent(QMouseEvent* AEvent)
{
    emit Moved(AEvent->position().toPoint());
}

void TCapturePhoto::mouseReleaseEvent(QMouseEvent* AEvent)
{
    emit Released(AEvent->position().toPoint());
}

QByteArray JpegBytes(const QImage& APicture, int AQuality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    APicture.save(&buffer, "JPG", AQuality);
    return bytes;
}

void PutPictureOnClipboard(const QImage& APicture, int AJpegQuality)
{
    auto* data = new QMimeData;
    data->setImageData(APicture);
    data->setData(QStringLiteral("image/jpeg"), JpegBytes(APicture, AJpegQuality));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}
