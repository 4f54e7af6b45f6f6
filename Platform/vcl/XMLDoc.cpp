/*
 * Wraps DOM elements in node objects that read and write attributes and child text as typed
 * values. Each node owns the wrappers of its children and hands out plain pointers, which last
 * until the wrapper is forgotten or the parent node is destroyed. The DOM tree holds the data: a
 * collection finds its items anew on each call and uses Bind to get the wrapper for an element.
 * Reading a child by name can change the document, because a missing one is added.
 */
#include "vcl/XMLDoc.h"

#include "vcl/NumberFormat.h"

// Destroys the child wrappers too; the DOM elements stay in their document.
TXMLNode::~TXMLNode() = default;

// Outer spaces are allowed, so " 42 " gives 42. An absent attribute reads as empty text and
// raises.
int TXMLNode::AttributeInteger(const QString& AName) const
{
    const QString text = m_element.attribute(AName);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

void TXMLNode::SetText(const QString& AValue)
{
    // Removes child elements as well as text, so the new text becomes the only content.
    while (!m_element.firstChild().isNull())
        m_element.removeChild(m_element.firstChild());
    m_element.appendChild(m_element.ownerDocument().createTextNode(AValue));
}

// Looks at direct children only; a new element goes after the existing ones.
TXMLNode* TXMLNode::ChildNodeOf(const QString& ATag)
{
    QDomElement child = m_element.firstChildElement(ATag);
    if (child.isNull())
        child = m_element.appendChild(m_element.ownerDocument().createElement(ATag)).toElement();
    return Bind(child);
}

namespace {

// Tests the text before trimming: a child of spaces only is not null, but fails later in
// ChildInteger and ChildBoolean as an invalid value.
QString nonNull(const QString& AText, const char* AType)
{
    if (AText.isEmpty())
        throw EConvertError(QStringLiteral("Could not convert variant of type (Null) into type (%1)")
                                .arg(QLatin1String(AType)));
    return AText;
}

} // namespace

int TXMLNode::ChildInteger(const QString& ATag)
{
    const QString text = nonNull(ChildText(ATag), "Integer");
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

void TXMLNode::SetChildInteger(const QString& ATag, int AValue)
{
    SetChildText(ATag, QString::number(AValue));
}

double TXMLNode::ChildFloat(const QString& ATag)
{
    return StrToFloat(nonNull(ChildText(ATag), "Double").trimmed());
}

void TXMLNode::SetChildFloat(const QString& ATag, double AValue)
{
    SetChildText(ATag, FloatToStr(AValue));
}

// The match is case-sensitive after trimming, so "True" and "1" raise.
bool TXMLNode::ChildBoolean(const QString& ATag)
{
    const QString text = nonNull(ChildText(ATag), "Boolean").trimmed();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

void TXMLNode::SetChildBoolean(const QString& ATag, bool AValue)
{
    SetChildText(ATag, AValue ? QStringLiteral("true") : QStringLiteral("false"));
}

// Gives the same wrapper for the same element each time, so callers share one object and its
// state. Elements compare by identity, not content. A tag without a registered class gets a plain
// TXMLNode.
TXMLNode* TXMLNode::Bind(const QDomElement& AElement)
{
    for (auto& [element, node] : m_bound)
        if (element == AElement)
            return node.get();
    const auto it = m_childClasses.constFind(AElement.tagName());
    TXMLNode* node = it != m_childClasses.constEnd() ? (*it)(AElement) : new TXMLNode(AElement);
    // Takes ownership. Growth of the vector moves the owning pointers, not the nodes, so pointers
    // already handed out stay valid.
    m_bound.emplace_back(AElement, std::unique_ptr<TXMLNode>(node));
    return node;
}

// Destroys the wrapper, so pointers to it must no longer be used; an element never bound is
// ignored.
void TXMLNode::Forget(const QDomElement& AElement)
{
    for (auto it = m_bound.begin(); it != m_bound.end(); ++it)
        if (it->first == AElement) {
            // Erasing invalidates the iterator, hence the immediate return.
            m_bound.erase(it);
            return;
        }
}

// Indexes count only direct children with the item tag; siblings with other tags are skipped.
QList<QDomElement> TXMLNodeCollection::Items() const
{
    QList<QDomElement> items;
    for (QDomElement e = DOMElement().firstChildElement(m_itemTag); !e.isNull(); e = e.nextSiblingElement(m_itemTag))
        items << e;
    return items;
}

int TXMLNodeCollection::Count() const
{
    return int(Items().size());
}

TXMLNode* TXMLNodeCollection::ItemAt(int AIndex)
{
    const QList<QDomElement> items = Items();
    if (AIndex < 0 || AIndex >= items.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    return Bind(items[AIndex]);
}

TXMLNode* TXMLNodeCollection::AddItem()
{
    QDomElement e = DOMElement().ownerDocument().createElement(m_itemTag);
    DOMElement().appendChild(e);
    return Bind(e);
}

// An index equal to the count is allowed and appends: with two items, 2 adds at the end and 3
// raises.
TXMLNode* TXMLNodeCollection::InsertItem(int AIndex)
{
    const QList<QDomElement> items = Items();
    if (AIndex < 0 || AIndex > items.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    QDomElement e = DOMElement().ownerDocument().createElement(m_itemTag);
    if (AIndex == items.size())
        DOMElement().appendChild(e);
    else
        DOMElement().insertBefore(e, items[AIndex]);
    return Bind(e);
}

void TXMLNodeCollection::Clear()
{
    // Items returns a separate list, so removing elements does not disturb the loop. Children with
    // other tags stay.
    for (const QDomElement& e : Items()) {
        Forget(e);
        DOMElement().removeChild(e);
    }
}

// Drops both the wrapper and the element; later items move down by one index.
void TXMLNodeCollection::Delete(int AIndex)
{
    const QList<QDomElement> items = Items();
    if (AIndex < 0 || AIndex >= items.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    Forget(items[AIndex]);
    DOMElement().removeChild(items[AIndex]);
}

// Finds the item by its element, so AItem must not be null. If this collection bound it, Delete
// destroys it and the caller's pointer is dead afterwards.
int TXMLNodeCollection::Remove(TXMLNode* AItem)
{
    const int index = int(Items().indexOf(AItem->DOMElement()));
    if (index >= 0)
        Delete(index);
    return index;
}
