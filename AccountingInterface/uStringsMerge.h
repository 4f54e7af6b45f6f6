#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The items of one record: each text with its one-line flag.
using TExportRecordStrings = QList<QPair<QString, bool>>;

// Joins the items of a record, or of several detail records gathered into one merged record,
// into one line. One-line items are tagged 1, 2, ... within their record; with
// repeatIndividualFields the same one-line field of successive records stands together.
class TStringsMerge
{
public:
    TStringsMerge(bool ARepeatIndividualFields, const QString& ASeparator, bool ADetailLinesOnNewLine);

    void Add(const TExportRecordStrings& ARecord);
    // The line without its line end; with detailLinesOnNewLine a CR LF stands between the
    // groups of a merged record.
    QString Text() const;
    void Clear() { m_items.clear(); }

private:
    int FindInsertPosition(int ATag) const;

    QList<QPair<QString, int>> m_items;
    bool m_repeatIndividualFields;
    QString m_separator;
    bool m_detailLinesOnNewLine;
};
