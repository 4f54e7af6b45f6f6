/*
 * Prints a text document through the print dialog, or previews a grid by exporting it to HTML in a
 * temporary folder, loading that into a text document and painting it on request.
 */
#include "PrintDocument.h"

#include "DataGrid.h"

#include <QFile>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QTemporaryDir>
#include <QPrinter>
#include <QTextDocument>

bool PrintDocumentWithDialog(QTextDocument& ADocument, const QString& ATitle)
{
    QPrinter printer;
    printer.setDocName(ATitle);
    QPrintDialog dialog(&printer);
    dialog.setWindowTitle(ATitle);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ADocument.print(&printer);
    return true;
}

void PreviewGridPrint(TDataGrid& AGrid, const QString& ATitle, bool ALandscape, QWidget* AParent)
{
    QPrintPreviewDialog preview(AParent);
    preview.setWindowTitle(ATitle);
    if (ALandscape)
        preview.printer()->setPageOrientation(QPageLayout::Landscape);
    // The folder and the exported file are removed when this goes out of scope; the text has been
    // read into the document by then.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("grid.html"));
    AGrid.ExportToHtml(file);
    QFile html(file);
    html.open(QIODevice::ReadOnly);
    QTextDocument document;
    document.setHtml(QStringLiteral("<h2>") + ATitle.toHtmlEscaped() + QStringLiteral("</h2>")
                     + QString::fromUtf8(html.readAll()));
    // The preview can ask for painting again, for instance after a page setup change. The captured
    // document outlives exec, which blocks until the window closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&document](QPrinter* APrinter) { document.print(APrinter); });
    preview.exec();
}
