#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

// The photo of the grabber windows: shows a picture at its top left with the crop or
// selection rectangle drawn over it, and reports the mouse in picture coordinates.
class TCapturePhoto : public QWidget
{
    Q_OBJECT
public:
    explicit TCapturePhoto(QSize ASize, QWidget* AParent = nullptr);

    void SetPicture(const QImage& APicture);
    QImage Picture() const { return m_picture; }
    // The rectangle drawn over the picture; an empty one draws nothing.
    void SetMark(const QRect& AMark);
    QRect Mark() const { return m_mark; }

signals:
    void Pressed(QPoint APoint);
    void Moved(QPoint APoint);
    void Released(QPoint APoint);

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;

private:
    QImage m_picture;
    QRect m_mark;
};

// The picture as JPEG bytes of the given quality.
QByteArray JpegBytes(const QImage& APicture, int AQuality);
// Puts the picture on the clipboard, with its JPEG form of the given quality beside it.
void PutPictureOnClipboard(const QImage& APicture, int AJpegQuality);
