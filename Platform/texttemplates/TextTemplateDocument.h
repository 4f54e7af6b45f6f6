#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// The stored template document: QTextDocument HTML, pictures embedded as data URLs.
namespace TextTemplateDocument {

// An empty stream gives an empty document.
void Load(QTextDocument& ADocument, const QByteArray& AStored);
QByteArray Save(const QTextDocument& ADocument);
// The document's plain text with paragraphs joined by CR LF and pictures left out.
QString PlainText(const QTextDocument& ADocument);

} // namespace TextTemplateDocument
