/*
 * Writes the PDF by hand: the lines are cut into pages, the numbered objects are built in memory,
 * and joining them records each one's byte offset for the cross-reference table. References are
 * computed before the objects exist, so the order in which objects are added must match their
 * numbers.
 */
#include "AppServer/PdfDocument.h"

#include "vcl/CodePage1252.h"

#include <QList>

namespace {

// A text for a PDF string in the font's WinAnsi encoding: the three characters the syntax
// reserves are escaped.
QByteArray PdfText(const QString& AText)
{
    QByteArray out;
    // An unescaped bracket could end the string early or leave it open: "a(b)" is written as
    // "a\(b\)".
    for (const char ch : ToCodePage1252(AText)) {
        if (ch == '\\' || ch == '(' || ch == ')')
            out += '\\';
        out += ch;
    }
    return out;
}

} // namespace

QByteArray TPdfDocument::ToPdf() const
{
    QList<QStringList> pages;
    // mid stops at the end of the list, so 130 lines give pages of 60, 60 and 10.
    for (qsizetype i = 0; i < m_lines.size(); i += LinesPerPage)
        pages << m_lines.mid(i, LinesPerPage);
    // A document without lines still gets one blank page.
    if (pages.isEmpty())
        pages << QStringList();

    // Objects: 1 catalogue, 2 page tree, 3 font, then a page and its content per page.
    QList<QByteArray> objects;
    QByteArray kids;
    // Page p is object 4 + 2p and its content 5 + 2p: three pages are 4, 6 and 8.
    for (qsizetype p = 0; p < pages.size(); ++p)
        kids += QByteArray::number(4 + 2 * p) + " 0 R ";
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pages.size()) + " >>";
    objects << "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>";
    for (qsizetype p = 0; p < pages.size(); ++p) {
        // Lines are 12 points apart from a height of 800, so the sixtieth stands at 800 - 59 * 12
        // = 92, still on the page.
        QByteArray stream = "BT /F1 10 Tf 12 TL 40 800 Td\n";
        for (const QString& line : pages[p])
            stream += "(" + PdfText(line) + ") Tj T*\n";
        stream += "ET\n";
        objects
            << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> /Contents "
                   + QByteArray::number(5 + 2 * p) + " 0 R >>";
        objects << "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "endstream";
    }

    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The count includes the free entry 0. Each entry must be exactly 20 bytes, hence the padded
    // offsets and the blank before the line end.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
