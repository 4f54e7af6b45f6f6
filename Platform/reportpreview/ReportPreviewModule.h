#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QtPlugin>

class QWidget;

// A view of a PDF's pages: the prepared pages of a report as they print. The widget belongs
// to its parent; deleting it ends the view.
class IReportPreview
{
public:
    virtual ~IReportPreview() = default;
    virtual QWidget* Widget() = 0;
    // Shows the document's pages one under another; false (and nothing shown) when the bytes
    // are no PDF.
    virtual bool Load(const QByteArray& APdf) = 0;
    virtual int PageCount() const = 0;
    virtual int CurrentPage() const = 0; // 0-based
    virtual void GoToPage(int APage) = 0;
    // 1 is 100 %: a page as large as on paper.
    virtual void SetZoom(double AFactor) = 0;
    virtual double Zoom() const = 0;
};

// What the report preview module offers.
class IReportPreviewModule
{
public:
    virtual ~IReportPreviewModule() = default;
    virtual IReportPreview* NewPreview(QWidget* AParent) = 0;
    // The pages of a PDF as pictures at ADpi, white behind, with each page's size in
    // millimetres; nothing when the bytes are no PDF.
    virtual QList<QImage> RenderPdfPages(const QByteArray& APdf, int ADpi, QList<QSizeF>& APageSizesMm) = 0;
};

#define IReportPreviewModule_iid "org.quorvel.ReportPreviewModule/1"
Q_DECLARE_INTERFACE(IReportPreviewModule, IReportPreviewModule_iid)
