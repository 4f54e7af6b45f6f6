/*
 * Converts a template between its stored UTF-8 HTML and a QTextDocument, and reduces a document to
 * plain text.
 */
#include "texttemplates/TextTemplateDocument.h"

#include <QTextDocument>

namespace TextTemplateDocument {

void Load(QTextDocument& ADocument, const QByteArray& AStored)
{
    ADocument.clear();
    if (AStored.isEmpty())
        return;
    ADocument.setHtml(QString::fromUtf8(AStored));
}

QByteArray Save(const QTextDocument& ADocument)
{
    return ADocument.toHtml().toUtf8();
}

QString PlainText(const QTextDocument& ADocument)
{
    QString text = ADocument.toPlainText();
    // toPlainText leaves U+FFFC where a picture stands.
    text.remove(QChar::ObjectReplacementCharacter);
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

} // namespace TextTemplateDocument
