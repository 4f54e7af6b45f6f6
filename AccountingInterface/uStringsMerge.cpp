/*
 * Collects the texts of one or more records in a tagged list, then joins them into one string. Add
 * may run several times before Text; the tags it stores decide both where later items go and where
 * Text breaks the line.
 */
#include "AccountingInterface/uStringsMerge.h"

TStringsMerge::TStringsMerge(bool ARepeatIndividualFields, const QString& ASeparator, bool ADetailLinesOnNewLine)
    : m_repeatIndividualFields(ARepeatIndividualFields), m_separator(ASeparator),
      m_detailLinesOnNewLine(ADetailLinesOnNewLine)
{
}

void TStringsMerge::Add(const TExportRecordStrings& ARecord)
{
    int n = 0;
    for (const auto& item : ARecord)
    {
        if (!item.second)
        {
            m_items.append({item.first, 0});
            continue;
        }
        ++n;
        if (m_repeatIndividualFields)
            m_items.insert(FindInsertPosition(n), {item.first, n});
        else
            m_items.append({item.first, n});
    }
}

int TStringsMerge::FindInsertPosition(int ATag) const
{
    // Skips to the first run of the tag, then past its end. With A, B held, adding A1, B1 gives A,
    // A1, B, B1; a tag not yet present goes to the end.
    int i = 0;
    while (i < m_items.size() && m_items[i].second != ATag)
        ++i;
    if (i == m_items.size())
        return i;
    while (i < m_items.size() && m_items[i].second == ATag)
        ++i;
    return i;
}

QString TStringsMerge::Text() const
{
    QString text;
    for (int i = 0; i < m_items.size(); ++i)
    {
        if (i > 0)
        {
            const int before = m_items[i - 1].second;
            const int after = m_items[i].second;
            const bool breakLine = m_detailLinesOnNewLine
                                   && ((before == 0 && after > 0) || (before > 0 && after == 0)
                                       || (before > 0 && after < before));
            text += breakLine ? QStringLiteral("\r\n") : m_separator;
        }
        text += m_items[i].first;
    }
    return text;
}
