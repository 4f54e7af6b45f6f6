/*
 * Saves a grid's columns, sorting, grouping, filters and summaries to an ini file and applies them
 * again. SaveLayout writes the current state in one go. LoadLayout first clears sorting, grouping
 * and filters, then sets up the columns named in the file, numbers the sorting, moves the header
 * sections and reads the summaries. The model and the parts are brought up to date at the end,
 * once all of this is in place.
 */
#include "ui/DataGrid.h"
#include "ui/DataGridParts.h"

#include "vcl/IniFiles.h"
#include "vcl/StringList.h"

#include <QFile>

// Grid layouts are ini files: [Layout] holds the parts shown and the columns in screen
// order, one [Column:<name>] section per column, then the footer and group summaries.

namespace {

const QString kLayout = QStringLiteral("Layout");
const QString kColumnPrefix = QStringLiteral("Column:");
const QString kFooter = QStringLiteral("FooterSummaries");
const QString kGroup = QStringLiteral("GroupSummaries");

// Values are stored quoted, so that leading and trailing blanks of a format survive.
QString Quoted(const QString& value)
{
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QString Unquoted(const QString& value)
{
    // Takes off one outer pair, so quotes that belong to the value stay. The size test keeps a
    // lone quote from counting as both ends.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

void WriteSummaries(TMemIniFile& ini, const QString& section, const QList<TGridSummaryItem>& items)
{
    ini.WriteInteger(section, QStringLiteral("Count"), int(items.size()));
    for (int i = 0; i < items.size(); ++i) {
        // The keys count from 1, so the first entry is Item1.Column; ReadSummaries builds the same
        // names.
        const QString p = QStringLiteral("Item%1.").arg(i + 1);
        ini.WriteString(section, p + QStringLiteral("Column"), items[i].ColumnName);
        ini.WriteString(section, p + QStringLiteral("Field"), items[i].FieldName);
        ini.WriteInteger(section, p + QStringLiteral("Kind"), int(items[i].Kind));
        ini.WriteString(section, p + QStringLiteral("Format"), Quoted(items[i].Format));
    }
}

QList<TGridSummaryItem> ReadSummaries(const TMemIniFile& ini, const QString& section)
{
    QList<TGridSummaryItem> items;
    // Without a Count the list comes back empty.
    const int count = ini.ReadInteger(section, QStringLiteral("Count"), 0);
    for (int i = 0; i < count; ++i) {
        const QString p = QStringLiteral("Item%1.").arg(i + 1);
        TGridSummaryItem item;
        item.ColumnName = ini.ReadString(section, p + QStringLiteral("Column"), QString());
        item.FieldName = ini.ReadString(section, p + QStringLiteral("Field"), QString());
        // Clamped before the cast, so a number out of range still gives a kind from 0 to 5: 9 is
        // read as 5.
        item.Kind = TSummaryKind(std::clamp(ini.ReadInteger(section, p + QStringLiteral("Kind"), 0), 0, 5));
        item.Format = Unquoted(ini.ReadString(section, p + QStringLiteral("Format"), QString()));
        items.append(item);
    }
    return items;
}

} // namespace

void TDataGrid::SaveLayout(const QString& fileName) const
{
    QFile::remove(fileName); // the file is written anew
    TMemIniFile ini(fileName);
    ini.WriteInteger(kLayout, QStringLiteral("Version"), 1);
    ini.WriteBool(kLayout, QStringLiteral("GroupByBox"), m_groupByBoxVisible);
    ini.WriteBool(kLayout, QStringLiteral("Footer"), m_footerVisible);
    ini.WriteBool(kLayout, QStringLiteral("FilterRow"), m_filterRowVisible);
    QStringList order;
    // Walks the header by screen position, which can differ from the order in m_columns. Hidden
    // columns are listed too and so keep their place.
    for (int v = 0; v < m_header->count(); ++v)
        if (const TGridColumn* c = m_columns.value(m_header->logicalIndex(v)))
            order.append(c->Name());
    ini.WriteString(kLayout, QStringLiteral("Columns"), order.join(QLatin1Char(',')));
    for (const TGridColumn* c : m_columns) {
        const QString s = kColumnPrefix + c->Name();
        ini.WriteString(s, QStringLiteral("FieldName"), c->FieldName());
        ini.WriteString(s, QStringLiteral("Caption"), Quoted(c->Caption()));
        ini.WriteInteger(s, QStringLiteral("Width"), c->Width());
        ini.WriteBool(s, QStringLiteral("Visible"), c->Visible());
        ini.WriteInteger(s, QStringLiteral("SortOrder"), int(c->SortOrder()));
        ini.WriteInteger(s, QStringLiteral("SortIndex"), c->SortIndex());
        ini.WriteInteger(s, QStringLiteral("GroupIndex"), c->GroupIndex());
        ini.WriteString(s, QStringLiteral("Filter"), Quoted(c->FilterText()));
    }
    WriteSummaries(ini, kFooter, m_footerItems);
    WriteSummaries(ini, kGroup, m_groupItems);
    ini.UpdateFile();
}

void TDataGrid::LoadLayout(const QString& fileName)
{
    TMemIniFile ini(fileName);
    const QStringList order =
        ini.ReadString(kLayout, QStringLiteral("Columns"), QString()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    struct TSorted
    {
        TGridColumn* Column;
        int Index;
        TGridSortOrder Order;
    };
    // Sorted columns are gathered first, because their order is known only after all sections are
    // read.
    QList<TSorted> sorted;
    // Covers the columns that the file does not name as well: they lose sorting, grouping and
    // filter but keep caption, width and visibility.
    for (TGridColumn* c : m_columns) {
        c->m_sortOrder = soNone;
        c->m_sortIndex = -1;
        c->m_groupIndex = -1;
        c->m_filterText.clear();
    }
    for (const QString& name : order) {
        const QString s = kColumnPrefix + name;
        TGridColumn* column = ColumnByName(name);
        if (!column) {
            // A column of the layout that the grid lacks is made from its field.
            const QString field = ini.ReadString(s, QStringLiteral("FieldName"), QString());
            if (field.isEmpty())
                continue;
            // The column is given the layout's name, by which the pass that moves the sections
            // finds it again.
            column = AddColumn(field, Unquoted(ini.ReadString(s, QStringLiteral("Caption"), field)), 0, true, name);
        }
        // The default is quoted because Unquoted takes a pair off again; a current caption with
        // quotes of its own would otherwise lose them.
        column->m_caption = Unquoted(ini.ReadString(s, QStringLiteral("Caption"), Quoted(column->Caption())));
        const int width = ini.ReadInteger(s, QStringLiteral("Width"), 0);
        // A missing or zero width leaves the column as wide as it was.
        if (width > 0)
            column->SetWidth(width);
        column->m_visible = ini.ReadBool(s, QStringLiteral("Visible"), true);
        m_header->setSectionHidden(column->Index(), !column->m_visible);
        column->m_groupIndex = ini.ReadInteger(s, QStringLiteral("GroupIndex"), -1);
        column->m_filterText = Unquoted(ini.ReadString(s, QStringLiteral("Filter"), QString()));
        const auto sortOrder = TGridSortOrder(std::clamp(ini.ReadInteger(s, QStringLiteral("SortOrder"), 0), 0, 2));
        if (sortOrder != soNone)
            sorted.append({column, ini.ReadInteger(s, QStringLiteral("SortIndex"), 0), sortOrder});
    }
    // Equal indexes keep the order of the columns in the layout. The stored numbers serve for
    // ordering alone: with 4 and 9 in the file and m_nextSortIndex at 12, the columns get 12 and
    // 13.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TSorted& a, const TSorted& b) { return a.Index < b.Index; });
    for (const TSorted& s : sorted) {
        s.Column->m_sortOrder = s.Order;
        s.Column->m_sortIndex = m_nextSortIndex++;
    }
    // Goes from left to right, so a later move does not disturb the places already filled. With A,
    // B, C on screen and the order B, A, the first step gives B, A, C and the second changes
    // nothing. The list can be longer than the header, hence the upper bound.
    for (int v = 0; v < order.size(); ++v)
        if (TGridColumn* c = ColumnByName(order[v]))
            m_header->moveSection(m_header->visualIndex(c->Index()), std::min(v, m_header->count() - 1));
    m_footerItems = ReadSummaries(ini, kFooter);
    m_groupItems = ReadSummaries(ini, kGroup);
    // The current state is the default, so a file without these keys leaves the parts as they are.
    m_groupByBoxVisible = ini.ReadBool(kLayout, QStringLiteral("GroupByBox"), m_groupByBoxVisible);
    m_footerVisible = ini.ReadBool(kLayout, QStringLiteral("Footer"), m_footerVisible);
    m_filterRowVisible = ini.ReadBool(kLayout, QStringLiteral("FilterRow"), m_filterRowVisible);
    m_model->Invalidate();
    UpdateParts();
    // Comes last because listeners read the columns at once, as the customization window does when
    // it rebuilds its list.
    emit LayoutChanged();
}
