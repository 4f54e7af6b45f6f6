/*
 * Keeps QObject pointers in a plain list and in a string list, and frees them according to each
 * class's ownership rule. In the plain list every removal ends in Delete, the one place that
 * honours the ownership flag. FindByProperty reads items through Qt's meta-object system, so only
 * declared properties can be found.
 */
#include "Common/uQuorvelList.h"

#include "vcl/Exceptions.h"
#include "vcl/Variants.h"

#include <QMetaProperty>

TQuorvelList::TQuorvelList(bool AOwnsObjects) : m_ownsObjects(AOwnsObjects) {}

TQuorvelList::~TQuorvelList()
{
    Clear();
}

QObject* TQuorvelList::Items(int Index) const
{
    if (Index < 0 || Index >= m_items.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return m_items[Index];
}

int TQuorvelList::Add(QObject* AObject)
{
    m_items.append(AObject);
    return int(m_items.size()) - 1;
}

int TQuorvelList::IndexOf(const QObject* AObject) const
{
    return int(m_items.indexOf(const_cast<QObject*>(AObject)));
}

// Items checks the range and throws before anything changes. The item leaves the list before it is
// freed, so its destructor cannot find it there.
void TQuorvelList::Delete(int Index)
{
    QObject* item = Items(Index);
    m_items.removeAt(Index);
    if (m_ownsObjects)
        delete item;
}

// Returns the index the object had before removal, or -1 when it was not in the list. Of
// duplicates only the first goes.
int TQuorvelList::Remove(QObject* AObject)
{
    const int index = IndexOf(AObject);
    if (index >= 0)
        Delete(index);
    return index;
}

void TQuorvelList::Clear()
{
    while (!m_items.isEmpty())
        Delete(int(m_items.size()) - 1);
}

namespace {

bool PropertyMatches(const QObject* item, const QString& name, const QVariant& value, bool caseInsensitive)
{
    const QMetaObject* meta = item->metaObject();
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    if (index < 0)
        return false;
    const QMetaProperty property = meta->property(index);
    const QVariant current = property.read(item);
    // Enumerations are handled before the switch because their user type is none of the listed
    // ones. A number without a member name becomes an empty text.
    if (property.isEnumType()) {
        const QMetaEnum e = property.enumerator();
        return QString::fromLatin1(e.valueToKey(current.toInt())) == VarToStr(value);
    }
    switch (property.userType()) {
    case QMetaType::Bool:
        // Compared as text with exact case, so the string "true" does not match.
        return (current.toBool() ? QStringLiteral("True") : QStringLiteral("False")) == VarToStr(value);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar: return current.toInt() == VarAsInteger(value);
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return current.toLongLong() == VarAsInt64(value);
    case QMetaType::Double:
    case QMetaType::Float: return current.toDouble() == VarAsDouble(value);
    case QMetaType::QString:
        if (caseInsensitive)
            return current.toString().toLower() == VarToStr(value).toLower();
        return VarSameValue(current, value);
    default: return false;
    }
}

} // namespace

int TQuorvelList::FindByProperty(const QString& APropName, const QVariant& AValue, bool ACaseInsensitive) const
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i] && PropertyMatches(m_items[i], APropName, AValue, ACaseInsensitive))
            return i;
    return -1;
}

// Needed besides Clear, because a virtual call from the base destructor no longer reaches this
// class.
TQuorvelStringList::~TQuorvelStringList()
{
    FreeObjects();
}

void TQuorvelStringList::FreeObjects()
{
    for (int i = 0; i < Count(); ++i) {
        delete static_cast<QObject*>(Objects(i));
        // Cleared so that a later pass, such as the destructor's, does not free the object again.
        SetObject(i, nullptr);
    }
}

void TQuorvelStringList::Clear()
{
    FreeObjects();
    TStringList::Clear();
}
