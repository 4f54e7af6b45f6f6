#include "ReportPreviewView.h"

#include <QObject>

// The module's entry: Qt's plugin loader makes one of these.
class TReportPreviewPlugin : public QObject, public IReportPreviewModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IReportPreviewModule_iid)
    Q_INTERFACES(IReportPreviewModule)
public:
    IReportPreview* NewPreview(QWidget* AParent) override { return new TReportPreviewView(AParent); }
};

#include "ReportPreviewPlugin.moc"
