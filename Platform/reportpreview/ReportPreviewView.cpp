#include "ReportPreviewView.h"

#include <QPdfDocument>
#include <QPdfPageNavigator>

TReportPreviewView::TReportPreviewView(QWidget* AParent) : QPdfView(AParent), m_document(new QPdfDocument(this))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setPageMode(PageMode::MultiPage);
    setZoomMode(ZoomMode::Custom);
    setZoomFactor(1.0);
    setPageSpacing(8);
    setDocument(m_document);
}

TReportPreviewView::~TReportPreviewView()
{
    // The document tells the view when it closes: it goes while the view is still whole.
    setDocument(nullptr);
    delete m_document;
}

bool TReportPreviewView::Load(const QByteArray& APdf)
{
    m_document->close();
    m_buffer.close();
    // The document reads from the buffer for as long as it is shown.
    m_bytes = APdf;
    m_buffer.setBuffer(&m_bytes);
    m_buffer.open(QIODevice::ReadOnly);
    m_document->load(&m_buffer);
    if (m_document->status() == QPdfDocument::Status::Error) {
        m_document->close();
        return false;
    }
    return true;
}

int TReportPreviewView::PageCount() const
{
    return m_document->pageCount();
}

int TReportPreviewView::CurrentPage() const
{
    return pageNavigator()->currentPage();
}

void TReportPreviewView::GoToPage(int APage)
{
    if (APage >= 0 && APage < PageCount())
        pageNavigator()->jump(APage, QPointF(), zoomFactor());
}

void TReportPreviewView::SetZoom(double AFactor)
{
    setZoomMode(ZoomMode::Custom);
    setZoomFactor(AFactor);
}
