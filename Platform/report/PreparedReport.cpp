/*
 * Draws prepared pages, whose items are already placed in millimetres, onto a PDF, a paged device
 * or a picture. All three ways end in PaintPage, which scales the painter to millimetres and hands
 * the items to PaintItem in list order, so later items cover earlier ones. PDF and printer also
 * share Output, which sets page sizes, starts new pages and asks the callback whether to go on.
 * Reading a page back as rows of text works on the same items without painting.
 */
#include "report/PreparedReport.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace {

// Points are converted by the device's resolution; the painter draws in millimetres.
QFont FontFor(const TPreparedItem& AItem, const QPaintDevice& ADevice)
{
    QFont font(AItem.FontFamily);
    // The painter's scale enlarges the font again, so the size is divided by the resolution first.
    // 10 points at 600 dpi become 0.423, which the scale brings back to about 3.53 mm, the true
    // height of 10 points.
    font.setPointSizeF(AItem.FontSize * 25.4 / ADevice.logicalDpiY());
    font.setBold(AItem.Bold);
    font.setItalic(AItem.Italic);
    font.setUnderline(AItem.Underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The items of a page share one painter and nothing is reset between them, so each case has to set
// the pen, brush or font it draws with.
void PaintItem(const TPreparedItem& AItem, QPainter& APainter)
{
    QPen pen(AItem.Color);
    pen.setWidthF(AItem.LineWidth);
    switch (AItem.Kind) {
    case TPreparedItem::TKind::Text: {
        // The fill comes first, or it would cover the frame and the text.
        if (AItem.Fill.isValid())
            APainter.fillRect(AItem.Rect, AItem.Fill);
        if (AItem.Frame) {
            APainter.setPen(pen);
            APainter.setBrush(Qt::NoBrush);
            APainter.drawRect(AItem.Rect);
        }
        APainter.setFont(FontFor(AItem, *APainter.device()));
        APainter.setPen(AItem.Color);
        // A hair inside the frame, as a typed text keeps off its border.
        const QRectF inner = AItem.Rect.adjusted(0.5, 0.2, -0.5, -0.2);
        APainter.drawText(inner, int(AItem.Alignment) | (AItem.WordWrap ? Qt::TextWordWrap : 0), AItem.Text);
        break;
    }
    case TPreparedItem::TKind::Line:
        APainter.setPen(pen);
        APainter.drawLine(AItem.Rect.topLeft(), AItem.Rect.bottomRight());
        break;
    case TPreparedItem::TKind::Rect:
        // A rectangle with neither frame nor fill still gets its outline. Only a filled one
        // without a frame is drawn with no pen.
        APainter.setPen(AItem.Frame || !AItem.Fill.isValid() ? pen : QPen(Qt::NoPen));
        APainter.setBrush(AItem.Fill.isValid() ? QBrush(AItem.Fill) : QBrush(Qt::NoBrush));
        APainter.drawRect(AItem.Rect);
        break;
    case TPreparedItem::TKind::Image:
        if (!AItem.Image.isNull()) {
            // The picture keeps its proportions and sits at the top left: 100 x 50 pixels in a 40
            // x 40 mm box are drawn 40 x 20 mm.
            const QSizeF fitted = QSizeF(AItem.Image.size()).scaled(AItem.Rect.size(), Qt::KeepAspectRatio);
            APainter.drawImage(QRectF(AItem.Rect.topLeft(), fitted), AItem.Image);
        }
        break;
    case TPreparedItem::TKind::Barcode: {
        int modules = 0;
        for (const int w : AItem.Bars)
            modules += w;
        // Without widths there is nothing to divide by, so the text is printed in the middle of
        // the box instead.
        if (modules == 0) {
            APainter.setFont(FontFor(AItem, *APainter.device()));
            APainter.setPen(AItem.Color);
            APainter.drawText(AItem.Rect, Qt::AlignCenter, AItem.Text);
            break;
        }
        // The bars are stretched to the full width of the box: 80 modules in 40 mm make each
        // module 0.5 mm wide.
        const double module = AItem.Rect.width() / modules;
        double x = AItem.Rect.left();
        bool bar = true;
        for (const int w : AItem.Bars) {
            if (bar)
                APainter.fillRect(QRectF(x, AItem.Rect.top(), w * module, AItem.Rect.height()), AItem.Color);
            // Spaces move x on as well, although nothing is painted for them.
            x += w * module;
            bar = !bar;
        }
        break;
    }
    }
}

// Writes the pages in order on one painter. A report without pages counts as success and leaves
// the device untouched.
bool Output(const TPreparedReport& AReport, QPagedPaintDevice& ADevice, const std::function<bool(int)>& APageDone)
{
    if (AReport.Pages.isEmpty())
        return true;
    // Item positions already include the report's margins, so margins of the device would shift
    // everything a second time. Margins and the first size must be set before begin, which opens
    // page one.
    ADevice.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    ADevice.setPageSize(QPageSize(AReport.Pages.first().Size, QPageSize::Millimeter));
    QPainter painter;
    if (!painter.begin(&ADevice))
        return false;
    for (int i = 0; i < AReport.PageCount(); ++i) {
        if (i > 0) {
            // The size applies to the page that newPage starts, so it has to be set before that
            // call.
            ADevice.setPageSize(QPageSize(AReport.Pages[i].Size, QPageSize::Millimeter));
            ADevice.newPage();
        }
        AReport.PaintPage(i, painter);
        // The callback hears of a page after it is painted. On false the pages painted so far stay
        // on the device.
        if (APageDone && !APageDone(i + 1)) {
            painter.end();
            return false;
        }
    }
    painter.end();
    return true;
}

} // namespace

// save and restore keep the scale from piling up when Output paints several pages with one
// painter. AIndex must be a valid index.
void TPreparedReport::PaintPage(int AIndex, QPainter& APainter) const
{
    const TPreparedPage& page = Pages.at(AIndex);
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing);
    APainter.setRenderHint(QPainter::TextAntialiasing);
    // Device units per millimetre, about 23.62 at 600 dpi.
    const double perMm = APainter.device()->logicalDpiX() / 25.4;
    APainter.scale(perMm, APainter.device()->logicalDpiY() / 25.4);
    for (const TPreparedItem& item : page.Items)
        PaintItem(item, APainter);
    APainter.restore();
}

QByteArray TPreparedReport::ToPdf(const std::function<bool(int)>& APageDone) const
{
    if (!SourcePdf.isEmpty())
        return SourcePdf;
    QByteArray bytes;
    {
        // The inner block ends the writer and the buffer before bytes is returned.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(600);
        writer.setTitle(Title);
        writer.setCreator(QStringLiteral("Quorvel"));
        if (Pages.isEmpty()) {
            // A document has at least one page, however empty the report.
            QPainter painter(&writer);
        } else if (!Output(*this, writer, APageDone)) {
            // A stopped or failed output gives an empty array, not the pages written up to then.
            return {};
        }
    }
    return bytes;
}

// Draws from Pages even when SourcePdf is filled.
bool TPreparedReport::Print(QPagedPaintDevice& ADevice, const std::function<bool(int)>& APageDone) const
{
    return Output(*this, ADevice, APageDone);
}

QImage TPreparedReport::PageImage(int AIndex, int ADpi) const
{
    const QSizeF mm = Pages.at(AIndex).Size;
    // Size in pixels, at least one each way: 210 mm at 96 dpi give 210 / 25.4 * 96 = 794.
    QImage image(qMax(1, int(std::lround(mm.width() / 25.4 * ADpi))),
                 qMax(1, int(std::lround(mm.height() / 25.4 * ADpi))), QImage::Format_RGB32);
    // PaintPage takes its scale from the image's resolution, so this must be set before the
    // painter begins.
    image.setDotsPerMeterX(int(std::lround(ADpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(ADpi / 0.0254)));
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(AIndex, painter);
    return image;
}

QList<QStringList> TPreparedReport::PageRows(int AIndex) const
{
    // Pointers into Pages, good only as long as the page's items stay unchanged, which they do
    // within this method.
    QList<const TPreparedItem*> texts;
    for (const TPreparedItem& item : Pages.at(AIndex).Items)
        if (item.Kind == TPreparedItem::TKind::Text && !item.Text.trimmed().isEmpty())
            texts << &item;
    std::stable_sort(texts.begin(), texts.end(), [](const TPreparedItem* a, const TPreparedItem* b) {
        return a->Rect.top() != b->Rect.top() ? a->Rect.top() < b->Rect.top() : a->Rect.left() < b->Rect.left();
    });
    QList<QList<const TPreparedItem*>> rows;
    double rowTop = -1;
    for (const TPreparedItem* t : texts) {
        // Distance is measured from the first text of the row, not from the previous one: tops of
        // 10.0, 10.8 and 11.3 give two rows, as 11.3 lies 1.3 below 10.0.
        if (rows.isEmpty() || t->Rect.top() - rowTop > 1.0) {
            rows.append(QList<const TPreparedItem*>());
            rowTop = t->Rect.top();
        }
        rows.last() << t;
    }
    QList<QStringList> out;
    for (QList<const TPreparedItem*>& row : rows) {
        // The first sort put tops before lefts, so texts of slightly different height within a row
        // may still be out of order from left to right.
        std::stable_sort(row.begin(), row.end(), [](const TPreparedItem* a, const TPreparedItem* b) {
            return a->Rect.left() < b->Rect.left();
        });
        QStringList cells;
        // A line break inside a text becomes a blank, so that each row stays one line in
        // PageTexts.
        for (const TPreparedItem* t : row)
            cells << QString(t->Text).replace(QLatin1Char('\n'), QLatin1Char(' '));
        out << cells;
    }
    return out;
}

QStringList TPreparedReport::PageTexts(int AIndex) const
{
    QStringList lines;
    for (const QStringList& row : PageRows(AIndex))
        lines << row.join(QLatin1Char(' '));
    return lines;
}
