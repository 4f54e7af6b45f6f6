/*
 * Pairs display texts with values by equal index and finds a value through the position of its
 * text.
 */
#include "Common/qmLookupStringList.h"

int TqmLookupStringList::AddLookup(const QString& ADisplayText, const QString& AValue)
{
    m_values.Add(AValue);
    return Add(ADisplayText);
}

QString TqmLookupStringList::GetLookupValue(const QString& ADisplayText) const
{
    const int index = IndexOf(ADisplayText);
    // The upper bound covers texts added through the plain list calls, which bring no value.
    if (index < 0 || index >= m_values.Count())
        return QString();
    return m_values.Strings(index);
}

void TqmLookupStringList::Assign(const TStrings& Source)
{
    TStringList::Assign(Source);
    if (const auto* lookup = dynamic_cast<const TqmLookupStringList*>(&Source))
        m_values.Assign(lookup->m_values);
}
