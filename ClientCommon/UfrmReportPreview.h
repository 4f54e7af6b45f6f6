#pragma once

#include "report/PreparedReport.h"
#include "report/ReportExport.h"
#include "ui/Forms.h"

#include <functional>

class IReportPreview;
class QLabel;
class QPrinter;

// "Report Preview": the prepared pages at 100 %, maximised, with print, export and mail. The
// pages are shown by the report preview module (loaded at the first preview).
class TfrmReportPreview : public TForm
{
    Q_OBJECT
public:
    // Exception when the preview module cannot be loaded.
    explicit TfrmReportPreview(const TPreparedReport& AReport, QWidget* AParent = nullptr);

    IReportPreview* Preview() const { return m_preview; }
    const TPreparedReport& Report() const { return m_report; }

    // The printer dialog, then the pages on the chosen printer; false when it was cancelled.
    bool PrintPages();
    // Asks where to (the save dialog), then writes the pages; a format not built says so.
    void ExportPages(TReportExportFormat AFormat);
    // Asks for the recipient, pre-filled with the export module's, then mails the PDF.
    void MailPages();

    // The printer dialog the print command shows; tests answer it. True: print.
    static std::function<bool(QPrinter& APrinter, QWidget* AParent)>& PrinterDialog();

private:
    void ShowPosition();

    TPreparedReport m_report;
    IReportPreview* m_preview = nullptr;
    QLabel* m_position = nullptr;
};

// Shows the pages modally in the preview.
void ShowReportPreview(const TPreparedReport& AReport, QWidget* AParent = nullptr);

// Pages another renderer made as PDF (the server's): the bytes kept as they are, each page as
// one picture for printing. Exception when the preview module cannot be loaded or the bytes
// are no PDF.
TPreparedReport PreparedReportFromPdf(const QByteArray& APdf, const QString& ATitle);
