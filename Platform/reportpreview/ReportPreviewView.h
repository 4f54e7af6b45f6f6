#pragma once

#include "ReportPreviewModule.h"

#include <QBuffer>
#include <QPdfView>

class QPdfDocument;

// The pages in a QPdfView, each shown in full one under the other.
class TReportPreviewView : public QPdfView, public IReportPreview
{
public:
    explicit TReportPreviewView(QWidget* AParent);
    ~TReportPreviewView() override;

    QWidget* Widget() override { return this; }
    bool Load(const QByteArray& APdf) override;
    int PageCount() const override;
    int CurrentPage() const override;
    void GoToPage(int APage) override;
    void SetZoom(double AFactor) override;
    double Zoom() const override { return zoomFactor(); }

private:
    QPdfDocument* m_document;
    QByteArray m_bytes;
    QBuffer m_buffer;
};
