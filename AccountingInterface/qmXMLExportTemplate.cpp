/*
 * Parses an export template and walks its DOM tree on behalf of the typed views. Text and file
 * input meet in Bind, which rejects bad XML and a wrong root before a view is made. The views look
 * up elements by tag on each call and cache nothing; Child() is the base of these lookups, and the
 * text, integer and boolean readers build on it.
 */
#include "AccountingInterface/qmXMLExportTemplate.h"

#include "AccountingInterface/uXMLPostingConfiguration.h"

#include <QFile>

int TXMLExportElement::ChildElementCount() const
{
    int count = 0;
    for (QDomElement e = m_element.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ++count;
    return count;
}

QDomElement TXMLExportElement::Child(const QString& ATag) const
{
    return m_element.isNull() ? QDomElement() : m_element.firstChildElement(ATag);
}

int TXMLExportElement::CountOf(const QString& ATag) const
{
    int count = 0;
    for (QDomElement e = Child(ATag); !e.isNull(); e = e.nextSiblingElement(ATag))
        ++count;
    return count;
}

QDomElement TXMLExportElement::NthChild(const QString& ATag, int AIndex) const
{
    // Steps from sibling to sibling, so the cost grows with the index. With two matching elements,
    // index 1 steps once and returns the second; index 2 steps on to null and raises.
    QDomElement e = Child(ATag);
    for (int i = 0; i < AIndex && !e.isNull(); ++i)
        e = e.nextSiblingElement(ATag);
    if (e.isNull())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    return e;
}

QString TXMLExportElement::ChildText(const QString& ATag) const
{
    return Child(ATag).text();
}

int TXMLExportElement::ChildInteger(const QString& ATag) const
{
    return TXMLPostingNode::ToInteger(ChildText(ATag));
}

bool TXMLExportElement::ChildBoolean(const QString& ATag) const
{
    return TXMLPostingNode::ToBoolean(ChildText(ATag));
}

IXMLExportField IXMLTemplatefield::Field() const
{
    // The threshold of two skips kinds that are present but nearly empty: a bare stringfield
    // beside a numericfield with name and datafield gives the numericfield.
    for (const IXMLExportField& f : {Stringfield(), Numericfield(), Datefield(), Currencyfield(), Dependentfield()})
        if (f.ChildElementCount() >= 2)
            return f;
    return IXMLExportField();
}

namespace {
IXMLExporttemplate Bind(const QByteArray& AContent)
{
    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    if (!doc.setContent(AContent, &message, &line, &column))
        throw EXMLExportTemplateError(QStringLiteral("%1 (line %2, column %3)").arg(message).arg(line).arg(column));
    if (doc.documentElement().tagName() != QLatin1String("exporttemplate"))
        throw EXMLExportTemplateError(QStringLiteral("Root element \"exporttemplate\" not found"));
    return IXMLExporttemplate(doc);
}
} // namespace

IXMLExporttemplate LoadexporttemplateText(const QString& AText)
{
    return Bind(AText.toUtf8());
}

IXMLExporttemplate Loadexporttemplate(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EXMLExportTemplateError(file.errorString());
    return Bind(file.readAll());
}
