/*
 * Maps the insurance scheme's XML messages to typed values and back on top of Qt's DOM. Reads and
 * writes by name both go through Child, which creates a missing element; the converters then turn
 * its text into a value or raise EConvertError. QDom objects are shared handles, so the const
 * setters still change the one underlying document.
 */
#include "uVISXMLNode.h"

#include "Common/qmUtils.h"
#include "vcl/Exceptions.h"

#include <QDate>
#include <QDateTime>
#include <QTextStream>

#include <cmath>

namespace {

// Being noreturn, it lets ToBoolean end in this call without a return value.
[[noreturn]] void NotASchemeValue(const char* AKind, const QString& AText)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(AText, QLatin1String(AKind)));
}

// A missing or malformed part of a scheme moment counts as 0.
int SchemeMomentPart(const QString& AText, int AFrom, int ALength)
{
    bool ok = false;
    // Positions count from 1: AFrom 6 with length 2 reads 03 from 2024-03-05.
    const int value = AText.mid(AFrom - 1, ALength).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

QString TVISXMLNode::XML() const
{
    QString text;
    QTextStream out(&text);
    m_element.save(out, -1);
    return text;
}

QString TVISXMLNode::DateTimeText(TDateTime AValue)
{
    return DateTimeToISO8601(AValue, QStringLiteral("T"));
}

int TVISXMLNode::ToInteger(const QString& AText)
{
    bool ok = false;
    const int value = AText.trimmed().toInt(&ok);
    if (!ok)
        NotASchemeValue("integer value", AText);
    return value;
}

Currency TVISXMLNode::ToMoney(const QString& AText)
{
    const QString text = AText.trimmed();
    Currency exact;
    // Amounts that parse exactly never pass through a double and its rounding.
    if (Currency::TryParse(text, exact))
        return exact;
    // More than four places: to the nearest 1/10000.
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || text.contains(u',') || text.contains(u'e', Qt::CaseInsensitive))
        NotASchemeValue("floating point value", AText);
    return Currency(value);
}

bool TVISXMLNode::ToBoolean(const QString& AText)
{
    const QString text = AText.trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    NotASchemeValue("boolean value", AText);
}

TDateTime TVISXMLNode::ToDateTime(const QString& AText)
{
    const QString text = AText.trimmed();
    // A missing month or day becomes 0, which QDate rejects, so 2024-03 raises instead of falling
    // back to a default day.
    const QDate date(SchemeMomentPart(text, 1, 4), SchemeMomentPart(text, 6, 2), SchemeMomentPart(text, 9, 2));
    if (!date.isValid())
        NotASchemeValue("date and time", AText);
    // 2024-03-05T14:30 has 16 characters and gives 14:30:00. Nothing after position 19 is read, so
    // fractions of a second and a zone offset are dropped.
    const int hour = text.size() > 10 ? SchemeMomentPart(text, 12, 2) : 0;
    const int minute = text.size() > 10 ? SchemeMomentPart(text, 15, 2) : 0;
    const int second = text.size() >= 19 ? SchemeMomentPart(text, 18, 2) : 0;
    const QTime time(hour, minute, second);
    if (!time.isValid())
        NotASchemeValue("date and time", AText);
    return TDateTime::FromQDateTime(QDateTime(date, time));
}

QDomElement TVISXMLNode::Child(const QString& AName) const
{
    // The copy refers to the same node; it is needed because appendChild cannot be called on a
    // member of a const method.
    QDomElement parent = m_element;
    QDomElement child = parent.firstChildElement(AName);
    if (child.isNull()) {
        child = parent.ownerDocument().createElement(AName);
        parent.appendChild(child);
    }
    return child;
}

QString TVISXMLNode::Text(const QString& AName) const
{
    return Child(AName).text();
}

void TVISXMLNode::SetText(const QString& AName, const QString& AValue) const
{
    QDomElement child = Child(AName);
    // Old content goes first, nested elements included, so a second call replaces the text instead
    // of adding to it.
    while (!child.firstChild().isNull())
        child.removeChild(child.firstChild());
    child.appendChild(m_element.ownerDocument().createTextNode(AValue));
}

TVISXMLDocumentNode::TVISXMLDocumentNode(const QString& ARoot)
{
    m_element = m_document.createElement(ARoot);
    // Without this the element would belong to no tree and Document() would have no root.
    m_document.appendChild(m_element);
}

TVISXMLDocumentNode::TVISXMLDocumentNode(const QDomDocument& ADocument) : m_document(ADocument)
{
    m_element = m_document.documentElement();
}

QDomDocument TVISXMLDocumentNode::Parse(const QString& AText)
{
    QDomDocument document;
    QString error;
    // Only well-formed XML is required here; the root's name and its elements are not checked.
    if (!document.setContent(AText, &error))
        throw EConvertError(QStringLiteral("The insurance scheme's answer is not XML: %1").arg(error));
    return document;
}
