/*
 * Turns prepared pages into files of the chosen format and returns the names of the files written.
 * ExportReport looks up the format's row in the kinds table, refuses a format that is not built or
 * that needs texts the pages lack, and then passes the pages on. PDF, HTML, CSV, text and XML are
 * made as bytes in memory and saved through WriteBytes; the workbook and the ODT are written to
 * disk by their own libraries; pictures give one file per page. A failed write is thrown as
 * EReport.
 */
#include "report/ReportExport.h"

#include "memtable/CsvWriter.h"
#include "report/PreparedReport.h"
#include "report/ReportLayout.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <zip.h>
#include <xlsxwriter.h>

#include <cmath>

namespace {

using TFormat = TReportExportFormat;

// QSaveFile gathers the bytes in a temporary file and puts it in the place of AFileName only at
// commit(), so a failed or short write leaves an existing file as it was. The chain stops at the
// first step that fails, and errorString() then tells of that step.
void WriteBytes(const QString& AFileName, const QByteArray& ABytes)
{
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(ABytes) != ABytes.size() || !file.commit())
        throw EReport(QStringLiteral("Unable to write \"%1\": %2").arg(AFileName, file.errorString()));
}

// Money and numbers as a report shows them ("1,234.50", "-3") are numbers for a spreadsheet.
bool NumberOf(const QString& AText, double& AValue)
{
    // The cell must hold one number and nothing else: "1,234.50" gives 1234.5, while "12 pcs"
    // fails on its inner space and an empty cell fails at once.
    QString t = AText.trimmed();
    if (t.isEmpty() || t.contains(QLatin1Char(' ')))
        return false;
    t.remove(QLatin1Char(','));
    bool ok = false;
    AValue = t.toDouble(&ok);
    return ok && std::isfinite(AValue);
}

// Report text put between HTML tags has to go through here, or a "<" or "&" in it would be read as
// markup.
QString Escaped(const QString& AText)
{
    return AText.toHtmlEscaped();
}

// CSS takes millimetres directly, so page geometry needs no conversion. QString::number writes a
// decimal point in any locale, as CSS requires: 12.5 becomes "12.50mm".
QString Mm(double AValue)
{
    return QString::number(AValue, 'f', 2) + QStringLiteral("mm");
}

// Each page becomes a relative box and each item an absolute div inside it, so an item's own
// coordinates serve as they are. Divs follow the order of the items, and a later one paints over
// an earlier one, so reordering them would change what covers what.
QByteArray Html(const TPreparedReport& AReport)
{
    QString out;
    out += QStringLiteral(
               "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
               "<style>body{background:#888;margin:0;padding:8px}"
               ".page{position:relative;background:#fff;margin:0 auto 8px auto;overflow:hidden}"
               ".page div{position:absolute;box-sizing:border-box;white-space:pre;overflow:hidden}"
               ".page div.wrap{white-space:pre-wrap}</style></head><body>\n")
               .arg(Escaped(AReport.Title));
    for (const TPreparedPage& page : AReport.Pages) {
        out += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                   .arg(Mm(page.Size.width()), Mm(page.Size.height()));
        for (const TPreparedItem& item : page.Items) {
            // The part of the style that the cases share. CSS ignores a negative width or height,
            // so such a size becomes 0. The string ends in a semicolon so that more properties can
            // be appended.
            const QString box = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                                    .arg(Mm(item.Rect.left()), Mm(item.Rect.top()), Mm(qMax(0.0, item.Rect.width())),
                                         Mm(qMax(0.0, item.Rect.height())));
            switch (item.Kind) {
            case TPreparedItem::TKind::Text: {
                QString style = box
                                + QStringLiteral("font-family:'%1';font-size:%2pt;color:%3;")
                                      .arg(item.FontFamily, QString::number(item.FontSize), item.Color.name());
                if (item.Bold)
                    style += QStringLiteral("font-weight:bold;");
                if (item.Italic)
                    style += QStringLiteral("font-style:italic;");
                if (item.Underline)
                    style += QStringLiteral("text-decoration:underline;");
                // Left alignment adds nothing, being the default for left-to-right text.
                if (item.Alignment & Qt::AlignRight)
                    style += QStringLiteral("text-align:right;");
                else if (item.Alignment & Qt::AlignHCenter)
                    style += QStringLiteral("text-align:center;");
                // An invalid colour stands for no fill, and whatever lies beneath then shows
                // through.
                if (item.Fill.isValid())
                    style += QStringLiteral("background:%1;").arg(item.Fill.name());
                if (item.Frame)
                    style += QStringLiteral("border:%1 solid %2;").arg(Mm(item.LineWidth), item.Color.name());
                // One arg() call with several strings fills all the places in a single pass, so a
                // "%1" in the report's own text is not taken for a place marker. Without the wrap
                // class the text keeps to its own line breaks and is cut at the edge of the box.
                out +=
                    QStringLiteral("<div%1 style=\"%2\">%3</div>\n")
                        .arg(item.WordWrap ? QStringLiteral(" class=\"wrap\"") : QString(), style, Escaped(item.Text));
                break;
            }
            case TPreparedItem::TKind::Line: {
                // A line as the thin box it spans.
                const QRectF r = item.Rect.normalized();
                out += QStringLiteral("<div style=\"left:%1;top:%2;width:%3;height:%4;background:%5\"></div>\n")
                           .arg(Mm(r.left()), Mm(r.top()), Mm(qMax(item.LineWidth, r.width())),
                                Mm(qMax(item.LineWidth, r.height())), item.Color.name());
                break;
            }
            case TPreparedItem::TKind::Rect:
                out +=
                    QStringLiteral("<div style=\"%1border:%2 solid %3;%4\"></div>\n")
                        .arg(box, Mm(item.LineWidth), item.Color.name(),
                             item.Fill.isValid() ? QStringLiteral("background:%1").arg(item.Fill.name()) : QString());
                break;
            case TPreparedItem::TKind::Image:
            case TPreparedItem::TKind::Barcode: {
                // Pictures and bar codes as pictures of themselves.
                TPreparedReport one;
                // The item is copied, moved to the corner and put alone on a page of its own size,
                // so PageImage draws just this item and the image fills the box exactly.
                TPreparedItem at = item;
                at.Rect.moveTopLeft(QPointF(0, 0));
                one.Pages.append(TPreparedPage{item.Rect.size(), {at}});
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                one.PageImage(0, 300).save(&buffer, "PNG");
                // The PNG is embedded as base64, which keeps the HTML a single file with no
                // pictures beside it.
                out += QStringLiteral(
                           "<div style=\"%1\"><img style=\"width:100%;height:100%\" "
                           "src=\"data:image/png;base64,%2\"></div>\n")
                           .arg(box, QString::fromLatin1(png.toBase64()));
                break;
            }
            }
        }
        out += QStringLiteral("</div>\n");
    }
    out += QStringLiteral("</body></html>\n");
    return out.toUtf8();
}

// The rows of all pages run on as one table, with no mark where a page ends.
QByteArray Csv(const TPreparedReport& AReport)
{
    TCsvWriter csv;
    for (int p = 0; p < AReport.PageCount(); ++p)
        for (const QStringList& row : AReport.PageRows(p)) {
            // One flag per cell, in step with the row: true for a cell that is text, false for one
            // NumberOf can read. The writer gets the cell itself unchanged, commas included.
            QList<bool> text;
            for (const QString& cell : row) {
                double number = 0;
                text << !NumberOf(cell, number);
            }
            csv.AddLine(row, text);
        }
    return csv.Bytes();
}

// Two pages holding "A" and "B" give "A", CR LF, form feed, "B", CR LF. The last page ends in a
// line break but has no form feed after it.
QByteArray Text(const TPreparedReport& AReport)
{
    QStringList pages;
    for (int p = 0; p < AReport.PageCount(); ++p)
        pages << AReport.PageTexts(p).join(QStringLiteral("\r\n"));
    // Pages apart by a form feed, as a printer takes them.
    return (pages.join(QStringLiteral("\r\n\f")) + QStringLiteral("\r\n")).toUtf8();
}

// Nests report, page, row and cell. Page numbers count from 1, while the loop counts from 0. The
// stream writer escapes the title and the cells itself, so they must not pass through Escaped.
QByteArray Xml(const TPreparedReport& AReport)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("report"));
    xml.writeAttribute(QStringLiteral("title"), AReport.Title);
    xml.writeAttribute(QStringLiteral("pages"), QString::number(AReport.PageCount()));
    for (int p = 0; p < AReport.PageCount(); ++p) {
        xml.writeStartElement(QStringLiteral("page"));
        xml.writeAttribute(QStringLiteral("number"), QString::number(p + 1));
        for (const QStringList& row : AReport.PageRows(p)) {
            xml.writeStartElement(QStringLiteral("row"));
            for (const QString& cell : row)
                xml.writeTextElement(QStringLiteral("cell"), cell);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

// Puts all pages on a single sheet, one below the other. The library builds the workbook behind
// the book pointer, and workbook_close both writes the file and frees the book, so nothing may use
// book, sheet or number after it.
void Xlsx(const TPreparedReport& AReport, const QString& AFileName)
{
    const QByteArray path = QFile::encodeName(AFileName);
    lxw_workbook* book = workbook_new(path.constData());
    if (!book)
        throw EReport(QStringLiteral("Unable to write \"%1\"").arg(AFileName));
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* number = workbook_add_format(book);
    format_set_num_format(number, "#,##0.00");
    // Counts on across pages; starting again at 0 for each page would overwrite the rows of the
    // page before.
    lxw_row_t r = 0;
    for (int p = 0; p < AReport.PageCount(); ++p)
        for (const QStringList& row : AReport.PageRows(p)) {
            for (int c = 0; c < row.size(); ++c) {
                double value = 0;
                // A cell that reads as a number is stored as one, so formulas can use it. The
                // two-decimal format is given only to text with a point: "1,234.50" is stored as
                // 1234.5 and shown as 1,234.50, while "3" stays 3.
                if (NumberOf(row[c], value))
                    worksheet_write_number(sheet, r, lxw_col_t(c), value,
                                           row[c].contains(QLatin1Char('.')) ? number : nullptr);
                else
                    worksheet_write_string(sheet, r, lxw_col_t(c), row[c].toUtf8().constData(), nullptr);
            }
            ++r;
        }
    if (workbook_close(book) != LXW_NO_ERROR)
        throw EReport(QStringLiteral("Unable to write \"%1\"").arg(AFileName));
}

// Writes one whole entry: open, write, close. The steps are joined by ||, so the first failure
// skips the rest and throws; the archive stays open then, and the caller has to close it. AStored
// picks method 0, no compression, over deflate.
void AddToZip(zipFile AZip, const char* AName, const QByteArray& AData, bool AStored, const QString& AFileName)
{
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(AZip, AName, &info, nullptr, 0, nullptr, 0, nullptr, AStored ? 0 : Z_DEFLATED,
                            AStored ? 0 : Z_DEFAULT_COMPRESSION)
            != ZIP_OK
        || zipWriteInFileInZip(AZip, AData.constData(), unsigned(AData.size())) != ZIP_OK
        || zipCloseFileInZip(AZip) != ZIP_OK)
        throw EReport(QStringLiteral("Unable to write \"%1\"").arg(AFileName));
}

// Builds content.xml in memory, packs it with the media type and the manifest into a ".part" file,
// and gives that file its final name only once the archive has closed without error.
void Odt(const TPreparedReport& AReport, const QString& AFileName)
{
    QByteArray content;
    {
        // No auto formatting here, unlike in Xml: the line breaks and indents it adds could end up
        // as blanks inside the document's paragraphs.
        QXmlStreamWriter xml(&content);
        xml.writeStartDocument();
        const QString office = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
        const QString text = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
        // A namespace declared before the first start element is written on that element, so the
        // whole document can use the prefixes.
        xml.writeNamespace(office, QStringLiteral("office"));
        xml.writeNamespace(text, QStringLiteral("text"));
        xml.writeStartElement(office, QStringLiteral("document-content"));
        xml.writeAttribute(office, QStringLiteral("version"), QStringLiteral("1.2"));
        xml.writeStartElement(office, QStringLiteral("body"));
        xml.writeStartElement(office, QStringLiteral("text"));
        for (int p = 0; p < AReport.PageCount(); ++p) {
            if (p > 0)
                xml.writeEmptyElement(text, QStringLiteral("soft-page-break"));
            for (const QStringList& row : AReport.PageRows(p)) {
                xml.writeStartElement(text, QStringLiteral("p"));
                for (int c = 0; c < row.size(); ++c) {
                    // Cells of a row are parted by tab elements, because a plain tab character
                    // counts as an ordinary blank in ODF text.
                    if (c > 0)
                        xml.writeEmptyElement(text, QStringLiteral("tab"));
                    xml.writeCharacters(row[c]);
                }
                xml.writeEndElement();
            }
        }
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndDocument();
    }
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">\n"
        " <manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/"
        "vnd.oasis.opendocument.text\"/>\n"
        " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
        "</manifest:manifest>\n";
    const QString temporary = AFileName + QStringLiteral(".part");
    zipFile zip = zipOpen(QFile::encodeName(temporary).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        throw EReport(QStringLiteral("Unable to write \"%1\"").arg(AFileName));
    try {
        // The media type comes first and uncompressed, as readers look for it there.
        AddToZip(zip, "mimetype", "application/vnd.oasis.opendocument.text", true, AFileName);
        AddToZip(zip, "META-INF/manifest.xml", manifest, false, AFileName);
        AddToZip(zip, "content.xml", content, false, AFileName);
    } catch (...) {
        // The archive must be closed before the partial file is removed, as an open file cannot be
        // deleted on every platform. The error then goes on to the caller.
        zipClose(zip, nullptr);
        QFile::remove(temporary);
        throw;
    }
    if (zipClose(zip, nullptr) != ZIP_OK) {
        QFile::remove(temporary);
        throw EReport(QStringLiteral("Unable to write \"%1\"").arg(AFileName));
    }
    // QFile::rename does not replace an existing file, so the old one has to go first.
    QFile::remove(AFileName);
    if (!QFile::rename(temporary, AFileName))
        throw EReport(QStringLiteral("Unable to write \"%1\"").arg(AFileName));
}

// Renders each page to memory and saves it through WriteBytes. The kind's extension doubles as the
// name of Qt's image format, so changing it in the table changes the encoder asked for here.
QStringList Pictures(const TPreparedReport& AReport, const TReportExportKind& AKind, const QString& AFileName)
{
    const QByteArray format = AKind.Extension.toLatin1();
    // Checked before the first page is drawn, so a missing plugin leaves no files behind.
    if (!QImageWriter::supportedImageFormats().contains(format))
        throw EReport(
            QStringLiteral("%1 export needs Qt's image format plugins (qt6-image-formats-plugins)").arg(AKind.Name));
    const QFileInfo info(AFileName);
    QStringList files;
    for (int p = 0; p < AReport.PageCount(); ++p) {
        // completeBaseName keeps inner dots: for "may.v1.png" the second page goes to
        // "may.v1_2.png" in the same folder.
        const QString name =
            p == 0 ? AFileName
                   : info.dir().filePath(
                       QStringLiteral("%1_%2.%3").arg(info.completeBaseName()).arg(p + 1).arg(info.suffix()));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (!writer.write(AReport.PageImage(p, 150)))
            throw EReport(QStringLiteral("Unable to write \"%1\": %2").arg(name, writer.errorString()));
        WriteBytes(name, bytes);
        files << name;
    }
    return files;
}

} // namespace

// The list is built on first use and lives until the program ends, so references into it stay
// valid. Formats marked false are listed too, and ExportReport refuses them by name.
const QList<TReportExportKind>& ReportExportKinds()
{
    static const QList<TReportExportKind> kinds = {
        {TFormat::Pdf, QStringLiteral("PDF file"), QStringLiteral("pdf"), true},
        {TFormat::Html, QStringLiteral("HTML file"), QStringLiteral("html"), true},
        {TFormat::Csv, QStringLiteral("CSV file"), QStringLiteral("csv"), true},
        {TFormat::Text, QStringLiteral("Text file"), QStringLiteral("txt"), true},
        {TFormat::Jpeg, QStringLiteral("JPEG picture"), QStringLiteral("jpg"), true},
        {TFormat::Png, QStringLiteral("PNG picture"), QStringLiteral("png"), true},
        {TFormat::Bmp, QStringLiteral("BMP picture"), QStringLiteral("bmp"), true},
        {TFormat::Tiff, QStringLiteral("TIFF picture"), QStringLiteral("tiff"), true},
        {TFormat::Odt, QStringLiteral("OpenDocument text"), QStringLiteral("odt"), true},
        {TFormat::Xml, QStringLiteral("XML file"), QStringLiteral("xml"), true},
        {TFormat::Xlsx, QStringLiteral("Excel workbook"), QStringLiteral("xlsx"), true},
        {TFormat::Rtf, QStringLiteral("RTF file"), QStringLiteral("rtf"), false},
        {TFormat::Gif, QStringLiteral("GIF picture"), QStringLiteral("gif"), false},
        {TFormat::Ods, QStringLiteral("OpenDocument spreadsheet"), QStringLiteral("ods"), false},
        {TFormat::DotMatrix, QStringLiteral("Dot matrix printer"), QStringLiteral("prn"), false},
    };
    return kinds;
}

// A format without a row would fall back to the first one, PDF, so a new enum value needs its row
// in the table.
const TReportExportKind& ReportExportKind(TReportExportFormat AFormat)
{
    for (const TReportExportKind& k : ReportExportKinds())
        if (k.Format == AFormat)
            return k;
    return ReportExportKinds().first();
}

QStringList ExportReport(const TPreparedReport& AReport, TReportExportFormat AFormat, const QString& AFileName)
{
    const TReportExportKind& kind = ReportExportKind(AFormat);
    if (!kind.Built)
        throw EReport(QStringLiteral("%1 export is not built").arg(kind.Name));
    // Pages that came as pictures hold no texts to export.
    const bool pictures = AFormat == TFormat::Pdf || AFormat == TFormat::Jpeg || AFormat == TFormat::Png
                          || AFormat == TFormat::Bmp || AFormat == TFormat::Tiff;
    if (!AReport.SourcePdf.isEmpty() && !pictures)
        throw EReport(QStringLiteral("%1 export is not built for pages the server made").arg(kind.Name));
    // Unbuilt formats were turned away above, so default is not reached for them. A format
    // switched to built also needs a case here, or the call would return a file name with nothing
    // written.
    switch (AFormat) {
    case TFormat::Pdf: {
        const QByteArray pdf = AReport.ToPdf();
        if (pdf.isEmpty())
            throw EReport(QStringLiteral("Unable to write \"%1\"").arg(AFileName));
        WriteBytes(AFileName, pdf);
        break;
    }
    case TFormat::Html: WriteBytes(AFileName, Html(AReport)); break;
    case TFormat::Csv: WriteBytes(AFileName, Csv(AReport)); break;
    case TFormat::Text: WriteBytes(AFileName, Text(AReport)); break;
    case TFormat::Xml: WriteBytes(AFileName, Xml(AReport)); break;
    case TFormat::Xlsx: Xlsx(AReport, AFileName); break;
    case TFormat::Odt: Odt(AReport, AFileName); break;
    case TFormat::Jpeg:
    case TFormat::Png:
    case TFormat::Bmp:
    // Returns its own list, since there can be several files; the other formats write just
    // AFileName.
    case TFormat::Tiff: return Pictures(AReport, kind, AFileName);
    default: break;
    }
    return {AFileName};
}
