#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;
class QPagedPaintDevice;

// One thing drawn on a prepared page, in millimetres from the page's top left corner.
struct TPreparedItem
{
    enum class TKind { Text, Line, Rect, Image, Barcode };
    TKind Kind = TKind::Text;
    QRectF Rect; // a line runs from the top left to the bottom right corner
    QString Text;
    QString FontFamily;
    double FontSize = 10; // points
    bool Bold = false, Italic = false, Underline = false;
    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignTop;
    bool WordWrap = false;
    bool Frame = false;
    double LineWidth = 0.2;
    QColor Color = Qt::black;
    QColor Fill;
    QImage Image;
    QList<int> Bars; // bar code: widths in modules, a bar first
};

struct TPreparedPage
{
    QSizeF Size; // millimetres
    QList<TPreparedItem> Items;
};

// The pages a report run made: kept to print, export and preview without running it again.
// APageDone(page) is told each page (1-based) as it is written; false stops the output.
class TPreparedReport
{
public:
    QString Title;
    QList<TPreparedPage> Pages;
    // Pages another renderer made (the server's PDF), kept as they came: ToPdf gives these
    // bytes back unchanged, and Pages hold each page as one picture for printing and pictures.
    QByteArray SourcePdf;

    int PageCount() const { return int(Pages.size()); }
    // Draws page AIndex (0-based) on APainter, whose device is the page at the device's resolution.
    void PaintPage(int AIndex, QPainter& APainter) const;
    QByteArray ToPdf(const std::function<bool(int)>& APageDone = {}) const;
    // On a printer (a QPrinter) or any paged device; false when APageDone stopped it or the
    // device refused to start.
    bool Print(QPagedPaintDevice& ADevice, const std::function<bool(int)>& APageDone = {}) const;
    // The page as a picture, white behind, at ADpi dots per inch.
    QImage PageImage(int AIndex, int ADpi) const;
    // The texts of a page by rows, top to bottom, each row's texts left to right (texts whose
    // tops lie within a millimetre share a row).
    QList<QStringList> PageRows(int AIndex) const;
    // The same rows, each row's texts joined by a blank.
    QStringList PageTexts(int AIndex) const;
};
