#pragma once

#include "uCaptureSource.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedLayout;

// Where a photo window shows the camera's live picture: the source's preview while it runs,
// otherwise a line saying that there is none (no camera, or a source without previews).
class TCameraPreview : public QWidget
{
    Q_OBJECT
public:
    TCameraPreview(QSize ASize, QWidget* AParent = nullptr);
    ~TCameraPreview() override;

    // Starts the live picture of the device; false when the source gives none.
    bool Start(const TCaptureRequest& ARequest);
    // The device is let go, so that a still picture can be taken from it.
    void Stop();
    bool Running() const { return !m_video.isNull(); }
    QLabel* lblNoPreview = nullptr;

private:
    QStackedLayout* m_pages;
    QPointer<QWidget> m_video;
};
