#include "CameraDevices.h"
#include "VideoPane.h"

#include <QObject>

// The module's entry: Qt's plugin loader makes one of these.
class TMultimediaPlugin : public QObject, public IMultimediaModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IMultimediaModule_iid)
    Q_INTERFACES(IMultimediaModule)
public:
    ICameraDevices* Cameras() override { return &m_cameras; }
    IVideoPlayer* NewVideoPlayer(QWidget* AParent) override { return new TVideoPane(AParent); }

private:
    TCameraDevices m_cameras;
};

#include "MultimediaPlugin.moc"
