/*
 * Switches a stacked layout between a fixed label and the video widget that the camera source
 * creates as a child. Start always stops the previous picture first, so at most one is held.
 */
#include "uCameraPreview.h"

#include <QLabel>
#include <QStackedLayout>

TCameraPreview::TCameraPreview(QSize ASize, QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("pnlPreview"));
    setFixedSize(ASize);
    lblNoPreview = new QLabel(QStringLiteral("No live picture"), this);
    lblNoPreview->setObjectName(QStringLiteral("lblNoPreview"));
    lblNoPreview->setAlignment(Qt::AlignCenter);
    lblNoPreview->setFrameShape(QFrame::Box);
    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(lblNoPreview);
}

TCameraPreview::~TCameraPreview()
{
    Stop();
}

bool TCameraPreview::Start(const TCaptureRequest& ARequest)
{
    Stop();
    if (ARequest.Device.isEmpty())
        return false;
    QWidget* video = TCaptureSources::Cameras()->StartPreview(ARequest, this);
    if (!video)
        return false;
    m_video = video;
    m_pages->addWidget(video);
    m_pages->setCurrentWidget(video);
    return true;
}

void TCameraPreview::Stop()
{
    // The guarded pointer turns null when the widget is deleted, here or elsewhere, so Stop can be
    // repeated and Running() stays true to the facts.
    if (m_video) {
        m_pages->removeWidget(m_video);
        delete m_video.data();
    }
    m_pages->setCurrentWidget(lblNoPreview);
}
