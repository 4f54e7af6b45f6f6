#pragma once

#include <QString>

class QTextDocument;

// Prints a laid-out document to a printer the user picks in the print dialog; false when the
// user cancels.
bool PrintDocumentWithDialog(QTextDocument& ADocument, const QString& ATitle);
