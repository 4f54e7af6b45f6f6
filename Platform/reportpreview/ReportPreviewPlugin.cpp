/*
 * Makes preview widgets for a host that loads this as a Qt plugin, and turns PDF bytes into page
 * images without any widget. Both work on their own and share no state.
 */
#include "ReportPreviewView.h"

#include <QBuffer>
#include <QObject>
#include <QPainter>
#include <QPdfDocument>

// The module's entry: Qt's plugin loader makes one of these.
class TReportPreviewPlugin : public QObject, public IReportPreviewModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IReportPreviewModule_iid)
    Q_INTERFACES(IReportPreviewModule)
public:
    IReportPreview* NewPreview(QWidget* AParent) override { return new TReportPreviewView(AParent); }

    QList<QImage> RenderPdfPages(const QByteArray& APdf, int ADpi, QList<QSizeF>& APageSizesMm) override
    {
        APageSizesMm.clear();
        // QBuffer needs an array it can point to. Bytes and buffer are declared before the
        // document, so they outlive it while it reads from them.
        QByteArray bytes = APdf;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument document;
        document.load(&buffer);
        QList<QImage> pages;
        if (document.status() != QPdfDocument::Status::Ready)
            return pages;
        for (int i = 0; i < document.pageCount(); ++i) {
            const QSizeF points = document.pagePointSize(i);
            // A point is 1/72 inch: a page 720 points wide at 100 dpi becomes 1000 pixels.
            const QSize pixels = (points * ADpi / 72.0).toSize();
            QImage image(pixels, QImage::Format_ARGB32);
            image.fill(Qt::white);
            QPdfDocumentRenderOptions options;
            const QImage drawn = document.render(i, pixels, options);
            // The rendered page may be transparent where nothing is printed, so it is drawn over
            // the white image.
            QPainter painter(&image);
            painter.drawImage(0, 0, drawn);
            painter.end();
            pages.append(image);
            APageSizesMm.append(points * 25.4 / 72.0);
        }
        return pages;
    }
};

#include "ReportPreviewPlugin.moc"
