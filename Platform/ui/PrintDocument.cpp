#include "PrintDocument.h"

#include <QPrintDialog>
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
