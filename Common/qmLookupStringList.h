#pragma once

#include "vcl/StringList.h"

// Display texts with a parallel list of values: entry i of Values belongs to text i.
// Keep it unsorted, or texts and values part company.
class TqmLookupStringList : public TStringList
{
public:
    int AddLookup(const QString& ADisplayText, const QString& AValue);
    // The value of the first text matching ADisplayText (ignoring case), "" when none.
    QString GetLookupValue(const QString& ADisplayText) const;
    // From another lookup list the values come along.
    void Assign(const TStrings& Source) override;

    using TStringList::Values;
    TStringList& Values() { return m_values; }
    const TStringList& Values() const { return m_values; }

private:
    TStringList m_values;
};
