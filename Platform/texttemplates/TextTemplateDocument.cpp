#include "texttemplates/TextTemplateDocument.h"

#include <QTextDocument>

namespace TextTemplateDocument {

void Load(QTextDocument& ADocument, const QByteArray& AStored)
{
    ADocument.clear();
    if (AStored.isEmpty())
        return;
    const QString text = QString::fromUtf8(AStored);
    if (Qt::mightBeRichText(text))
        ADocument.setHtml(text);
    else
        ADocument.setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QByteArray Save(const QTextDocument& ADocument)
{
    return ADocument.toHtml().toUtf8();
}

QString PlainText(const QTextDocument& ADocument)
{
    QString text = ADocument.toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    return text.replace(u'\n', QStringLiteral("\r\n"));
}

} // namespace TextTemplateDocument
