#pragma once

#include <QString>

class QTextDocument;
class QWidget;
class TDataGrid;

// Prints a laid-out document to a printer the user picks in the print dialog; false when the
// user cancels.
bool PrintDocumentWithDialog(QTextDocument& ADocument, const QString& ATitle);

// The print preview of a grid's rows as it shows them, under a heading of ATitle.
void PreviewGridPrint(TDataGrid& AGrid, const QString& ATitle, bool ALandscape, QWidget* AParent);
