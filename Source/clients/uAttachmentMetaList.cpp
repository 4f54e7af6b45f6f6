/*
 * Converts attachment metadata between a list of items in memory and its XML text. XML writes the
 * list, Parse reads it back, and FromPairs builds a list from "name=value" lines and returns it
 * through XML. Add and Insert return references into the list's own storage for the caller to fill
 * in, so use one before the list is changed again.
 */
#include "uAttachmentMetaList.h"

#include "vcl/Exceptions.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

TXMLAttachmentMeta& TXMLAttachmentMetaList::Add()
{
    m_items.append(TXMLAttachmentMeta());
    return m_items.last();
}

TXMLAttachmentMeta& TXMLAttachmentMetaList::Insert(int AIndex)
{
    // AIndex may run from 0 to Count(); Count() itself appends.
    m_items.insert(AIndex, TXMLAttachmentMeta());
    return m_items[AIndex];
}

QString TXMLAttachmentMetaList::XML() const
{
    QString text;
    // No document start is written, so the text begins at the list element without an XML
    // declaration.
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("AttachmentMetaList"));
    for (const TXMLAttachmentMeta& item : m_items) {
        writer.writeStartElement(QStringLiteral("AttachmentMeta"));
        writer.writeTextElement(QStringLiteral("Name"), item.GetName());
        writer.writeTextElement(QStringLiteral("Type"), item.GetType());
        writer.writeTextElement(QStringLiteral("Value"), item.GetValue());
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return text;
}

TXMLAttachmentMetaList TXMLAttachmentMetaList::Parse(const QString& AXml)
{
    TXMLAttachmentMetaList list;
    QXmlStreamReader reader(AXml);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("AttachmentMetaList"))
        throw Exception(QStringLiteral("Invalid attachment metadata: no AttachmentMetaList element"));
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("AttachmentMeta")) {
            // Unknown elements are passed over with all their content.
            reader.skipCurrentElement();
            continue;
        }
        TXMLAttachmentMeta& item = list.Add();
        while (reader.readNextStartElement()) {
            const QString name = reader.name().toString();
            // Reads up to the closing tag, whatever the name, so an unknown field is consumed and
            // dropped. A nested element is an error, and a repeated field keeps its last value.
            const QString value = reader.readElementText();
            if (name == QLatin1String("Name"))
                item.SetName(value);
            else if (name == QLatin1String("Type"))
                item.SetType(value);
            else if (name == QLatin1String("Value"))
                item.SetValue(value);
        }
    }
    // The loops end alike on a closing tag and on malformed XML, so only this check tells them
    // apart.
    if (reader.hasError())
        throw Exception(QStringLiteral("Invalid attachment metadata: ") + reader.errorString());
    return list;
}

QString TXMLAttachmentMetaList::FromPairs(const QStringList& APairs)
{
    if (APairs.isEmpty())
        return QString();
    TXMLAttachmentMetaList list;
    for (const QString& pair : APairs) {
        TXMLAttachmentMeta& item = list.Add();
        // Splits at the first equals sign: "a=b=c" gives name "a" and value "b=c", while "flag"
        // gives name "flag" and an empty value.
        const qsizetype equals = pair.indexOf(u'=');
        item.SetName(equals < 0 ? pair : pair.left(equals));
        item.SetValue(equals < 0 ? QString() : pair.mid(equals + 1));
    }
    return list.XML();
}
