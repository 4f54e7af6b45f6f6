#pragma once

#include <QString>
#include <QStringList>

class TPreparedReport;

// The file formats prepared pages are exported to.
enum class TReportExportFormat { Pdf, Html, Csv, Text, Jpeg, Png, Bmp, Tiff, Odt, Xml, Xlsx, Rtf, Gif, Ods, DotMatrix };

struct TReportExportKind
{
    TReportExportFormat Format;
    QString Name;      // "PDF file"
    QString Extension; // "pdf"
    bool Built;
};

// Every format, in the order a menu lists them; the unbuilt ones say so when chosen.
const QList<TReportExportKind>& ReportExportKinds();
const TReportExportKind& ReportExportKind(TReportExportFormat AFormat);

// Writes the pages to AFileName in the format and returns the files written. A picture
// format writes one file per page: the first as named, the next with "_2", "_3" … before the
// extension. Texts, CSV, HTML, XML, ODT and XLSX read the pages' texts row by row (texts whose
// tops lie within a millimetre share a row), left to right. EReport "<name> export is not
// built" for RTF, GIF, ODS and dot matrix, and for a file that cannot be written.
QStringList ExportReport(const TPreparedReport& AReport, TReportExportFormat AFormat, const QString& AFileName);
