/*
 * Keeps the columns, bands, summary items and view settings of a grid and passes changes on to the
 * model, header, footer and group-by box that show them. Column setters store their value and most
 * end in ColumnChanged, which either marks the model for a rebuild or just repaints, then
 * announces LayoutChanged. The rebuild is lazy: row, group, summary and selection queries call
 * Rebuild first, so a series of settings costs one recalculation. The dataset cursor and the
 * view's current row follow each other through FollowCursor and OnCurrentChanged, with m_syncing
 * stopping one from setting off the other and m_lastFocusedRecord keeping a change of record from
 * being signalled twice.
 */
#include "ui/DataGrid.h"

#include "ui/DataGridParts.h"
#include "ui/Dialogs.h"
#include "ui/GridCustomizationForm.h"

#include "memtable/DataSet.h"
#include "memtable/DataSource.h"
#include "memtable/Field.h"
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"
#include "vcl/NumberFormat.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// --- free routines ------------------------------------------------------------------

QString SummaryKindName(TSummaryKind kind)
{
    switch (kind) {
    case skNone: return QStringLiteral("None");
    case skSum: return QStringLiteral("Sum");
    case skMin: return QStringLiteral("Min");
    case skMax: return QStringLiteral("Max");
    case skCount: return QStringLiteral("Count");
    case skAverage: return QStringLiteral("Average");
    }
    // Reached only by a number cast to the enum that matches none of its values; the name is then
    // empty.
    return {};
}

QList<TSummaryKind> SummaryKindsForFieldType(int fieldType)
{
    // The order here is the order a caller gets: an ftDate field yields None, Count, Max, Min, and
    // an ftInteger field adds Sum and Average after those. Types in neither group, such as text,
    // keep the first two.
    QList<TSummaryKind> kinds{skNone, skCount};
    const auto type = TFieldType(fieldType);
    const bool dateLike = type == ftDate || type == ftTime || type == ftDateTime;
    const bool number = type == ftSmallint || type == ftInteger || type == ftWord || type == ftFloat
                        || type == ftCurrency || type == ftBCD || type == ftAutoInc;
    if (number || dateLike)
        kinds << skMax << skMin;
    if (number)
        kinds << skSum << skAverage;
    return kinds;
}

QString ColumnNameForField(const QString& fieldName)
{
    QString name = fieldName;
    name.remove(QLatin1Char(' '));
    return QStringLiteral("col") + name;
}

// --- TGridColumn --------------------------------------------------------------------

TGridColumn::TGridColumn(TDataGrid* grid, const QString& name, const QString& fieldName)
    : QObject(grid), m_grid(grid), m_fieldName(fieldName), m_caption(fieldName)
{
    setObjectName(name);
}

int TGridColumn::Index() const
{
    // A linear search, so the index changes when an earlier column is removed and is -1 while the
    // column is not in the grid's list. The list holds non-const pointers, hence the cast.
    return int(m_grid->m_columns.indexOf(const_cast<TGridColumn*>(this)));
}

int TGridColumn::VisualIndex() const
{
    return m_grid->m_header->visualIndex(Index());
}

void TGridColumn::SetVisualIndex(int index)
{
    // moveSection works on screen positions at both ends. The model column, and so Index(), stays
    // the same.
    m_grid->m_header->moveSection(VisualIndex(), index);
}

void TGridColumn::SetFieldName(const QString& fieldName)
{
    m_fieldName = fieldName;
    // Another field means other values to sort, group and filter on, so the rows have to be worked
    // out again.
    Changed(true);
}

TField* TGridColumn::Field() const
{
    TDataSet* ds = m_grid->DataSet();
    // Looked up by name on every call rather than kept, so no field pointer is left dangling when
    // the dataset closes or its fields change.
    return ds && ds->Active() ? ds->FindField(m_fieldName) : nullptr;
}

void TGridColumn::SetCaption(const QString& caption)
{
    m_caption = caption;
    Changed(false);
}

int TGridColumn::Width() const
{
    // The header reports 0 for a hidden section; m_width still holds the width that was asked for.
    return m_grid->m_header->sectionSize(Index());
}

void TGridColumn::SetWidth(int width)
{
    // A width of 0 or less means automatic: it is only stored here, and SyncColumnsToView picks a
    // size the next time it runs.
    m_width = width;
    if (width > 0)
        m_grid->m_header->resizeSection(Index(), width);
}

void TGridColumn::SetVisible(bool visible)
{
    m_visible = visible;
    m_grid->m_header->setSectionHidden(Index(), !visible);
    Changed(false);
}

void TGridColumn::SetKind(TGridColumnKind kind)
{
    m_kind = kind;
    Changed(false);
}

void TGridColumn::SetLookup(TDataSet* list, const QString& keyField, const QStringList& listFields, int dropDownWidth)
{
    // The list dataset is not owned. It sits in a QPointer, so LookupDataSet() turns null if the
    // dataset is deleted first.
    m_lookupList = list;
    m_lookupKey = keyField;
    m_lookupFields = listFields;
    m_lookupWidth = dropDownWidth;
}

void TGridColumn::SetFiltering(bool filtering)
{
    m_filtering = filtering;
    m_grid->m_header->UpdateFilterEditors();
}

void TGridColumn::SetFilterText(const QString& text)
{
    // Setting the same text again ends here, without a rebuild or a LayoutChanged signal.
    if (text == m_filterText)
        return;
    m_filterText = text;
    m_grid->m_header->UpdateFilterEditors();
    Changed(true);
}

void TGridColumn::SetSortOrder(TGridSortOrder order)
{
    if (order == m_sortOrder)
        return;
    m_sortOrder = order;
    // Sort priority is the order in which the sorts were set, taken from a counter that only
    // grows. Sorting A gives it 0 and B gives it 1; turning A to descending then gives it 2, so B
    // becomes the leading sort column. Columns without a sort hold -1.
    m_sortIndex = order == soNone ? -1 : m_grid->m_nextSortIndex++;
    Changed(true);
}

void TGridColumn::SetGroupIndex(int index)
{
    if (index == m_groupIndex)
        return;
    // The other columns are not renumbered. GroupColumns() goes by relative order, so gaps do no
    // harm, and two columns with the same index keep their creation order.
    m_groupIndex = index;
    Changed(true);
}

void TGridColumn::SetBand(TGridBand* band)
{
    m_band = band;
    Changed(false);
}

Qt::Alignment TGridColumn::Alignment() const
{
    // An alignment set by the caller wins, then the column kind, then the field type. With the
    // dataset closed Field() is null, so a numeric column reads as left-aligned until it opens.
    if (m_alignmentSet)
        return m_alignment;
    if (m_kind == gckCheckBox)
        return Qt::AlignCenter;
    const TField* field = Field();
    if (field && IsNumericFieldType(field->DataType()))
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void TGridColumn::Changed(bool regroup)
{
    m_grid->ColumnChanged(this, regroup);
}

// --- TGridBand ----------------------------------------------------------------------

TGridBand::TGridBand(TDataGrid* grid, const QString& caption) : QObject(grid), m_grid(grid), m_caption(caption) {}

void TGridBand::SetCaption(const QString& caption)
{
    m_caption = caption;
    m_grid->m_header->viewport()->update();
}

QList<TGridColumn*> TGridBand::Columns() const
{
    // A band keeps no list of its own: membership is the Band() pointer in the column. Hidden
    // columns are left out, and the result is in screen order.
    QList<TGridColumn*> result;
    for (TGridColumn* c : m_grid->VisibleColumns())
        if (c->Band() == this)
            result.append(c);
    return result;
}

// --- TDataGrid ----------------------------------------------------------------------

TDataGrid::TDataGrid(QWidget* parent) : QWidget(parent)
{
    m_model = new TGridModel(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_groupByBox = new TGridGroupByBox(this);
    layout->addWidget(m_groupByBox);
    m_view = new TGridTableView(this);
    m_header = new TGridHeader(this);
    // The header is put in place before the model is set, so it is this header that receives the
    // model's columns.
    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    layout->addWidget(m_view, 1);
    m_footer = new TGridFooter(this);
    layout->addWidget(m_footer);

    // setModel creates the view's selection model, so these connections must come after it, and a
    // later setModel would leave them on the old one. An invalid index is passed on as row -1.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { OnCurrentChanged(current.isValid() ? current.row() : -1); });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { emit SelectionChanged(); });
    // The footer draws its texts under the columns, so it has to repaint whenever a column is
    // resized or moved or the rows scroll sideways.
    connect(m_header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(m_header, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    UpdateParts();
}

TDataGrid::~TDataGrid()
{
    m_model->Detach();
    delete m_customizationForm;
    // The parts call back into the grid (size hints, layout) while QWidget frees its
    // children, which is after the TDataGrid part is gone: free them while it stands.
    delete m_footer;
    // The header is a child of the view since setHorizontalHeader and goes with it, so it must not
    // be deleted separately.
    delete m_view;
    delete m_groupByBox;
}

TDataSet* TDataGrid::DataSet() const
{
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

void TDataGrid::SetDataSource(TDataSource* dataSource)
{
    // The data source is not owned; the QPointer clears itself if the source is deleted first, and
    // DataSet() then returns null.
    m_dataSource = dataSource;
    m_model->Attach(dataSource);
}

TGridColumn* TDataGrid::AddColumn(const QString& fieldName, const QString& caption, int width, bool visible,
                                  const QString& name)
{
    // The constructor uses the field name as the caption. A caption passed in replaces it, and
    // failing that the field's display label does, provided the dataset is open at this moment.
    auto* column = new TGridColumn(this, name.isEmpty() ? ColumnNameForField(fieldName) : name, fieldName);
    if (!caption.isEmpty())
        column->m_caption = caption;
    else if (const TField* f = DataSet() && DataSet()->Active() ? DataSet()->FindField(fieldName) : nullptr)
        column->m_caption = f->DisplayLabel();
    // Index() searches the grid's column list, so the header section can be addressed only once
    // the model has inserted the column.
    m_model->InsertColumn(column);
    m_header->setSectionHidden(column->Index(), !visible);
    // Written directly rather than through SetVisible and SetWidth, which need a section already
    // in step and would signal LayoutChanged for a column still being set up.
    column->m_visible = visible;
    column->m_width = width;
    SyncColumnsToView();
    m_model->Invalidate();
    return column;
}

void TDataGrid::CreateAllColumns()
{
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active())
        return;
    // Fields that already have a column under the default name are passed over, so a second call
    // adds no duplicates. A column added under a name of its own does not count as a match.
    for (TField* f : ds->Fields())
        if (f->Visible() && !ColumnForField(f->FieldName()))
            AddColumn(f->FieldName(), f->DisplayLabel());
}

void TDataGrid::ClearColumns()
{
    // RemoveColumn takes the column off m_columns, which is what ends this loop. Going from the
    // last to the first leaves the indexes of the remaining columns unchanged.
    while (!m_columns.isEmpty())
        RemoveColumn(m_columns.last());
}

void TDataGrid::RemoveColumn(TGridColumn* column)
{
    // Null and columns of another grid are ignored.
    if (!m_columns.contains(column))
        return;
    // The column leaves the model and the list before it is deleted, so nothing reaches it through
    // m_columns afterwards. Pointers held by callers are invalid from here on.
    m_model->RemoveColumn(column);
    delete column;
    m_model->Invalidate();
    UpdateParts();
}

TGridColumn* TDataGrid::ColumnByName(const QString& name) const
{
    for (TGridColumn* c : m_columns)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

TGridColumn* TDataGrid::ColumnForField(const QString& fieldName) const
{
    // Matching is by derived name, not by the column's current FieldName(): blanks and case make
    // no difference, and a later SetFieldName does not change what is found.
    return ColumnByName(ColumnNameForField(fieldName));
}

QList<TGridColumn*> TDataGrid::VisibleColumns() const
{
    QList<TGridColumn*> result;
    for (int v = 0; v < m_header->count(); ++v) {
        // Walks screen positions and maps each to its model column. value() gives null instead of
        // failing if the header has a section without a column.
        TGridColumn* c = m_columns.value(m_header->logicalIndex(v));
        if (c && c->Visible())
            result.append(c);
    }
    return result;
}

QList<TGridColumn*> TDataGrid::GroupColumns() const
{
    QList<TGridColumn*> result;
    for (TGridColumn* c : m_columns)
        if (c->GroupIndex() >= 0)
            result.append(c);
    std::stable_sort(result.begin(), result.end(),
                     [](TGridColumn* a, TGridColumn* b) { return a->GroupIndex() < b->GroupIndex(); });
    return result;
}

QList<TGridColumn*> TDataGrid::SortColumns() const
{
    QList<TGridColumn*> result;
    // Grouped columns are left out even when they carry a sort order; they are listed by
    // GroupColumns() instead.
    for (TGridColumn* c : m_columns)
        if (c->SortOrder() != soNone && c->GroupIndex() < 0)
            result.append(c);
    std::stable_sort(result.begin(), result.end(),
                     [](TGridColumn* a, TGridColumn* b) { return a->SortIndex() < b->SortIndex(); });
    return result;
}

void TDataGrid::ClearSorting()
{
    // The members are set directly so that ColumnChanged runs once for the lot, not once per
    // column. m_nextSortIndex keeps counting, which is harmless because only the relative order
    // matters.
    for (TGridColumn* c : m_columns) {
        c->m_sortOrder = soNone;
        c->m_sortIndex = -1;
    }
    ColumnChanged(nullptr, true);
}

void TDataGrid::ClearGrouping()
{
    for (TGridColumn* c : m_columns)
        c->m_groupIndex = -1;
    // No single column is concerned, so null is passed; ColumnChanged does not use the pointer.
    ColumnChanged(nullptr, true);
}

TGridBand* TDataGrid::AddBand(const QString& caption)
{
    auto* band = new TGridBand(this, caption);
    m_bands.append(band);
    UpdateParts();
    return band;
}

void TDataGrid::ClearBands()
{
    // Columns hold their band in a QPointer, so deleting the bands also resets Band() to null in
    // the columns that used them.
    qDeleteAll(m_bands);
    m_bands.clear();
    UpdateParts();
}

void TDataGrid::AddFooterSummary(const QString& columnName, const QString& fieldName, TSummaryKind kind,
                                 const QString& format)
{
    // The position in this list is the index that FooterValue, SetFooterSummary and
    // RemoveFooterSummary take, so removing an item shifts those after it.
    m_footerItems.append({columnName, fieldName, kind, format});
    m_model->RecountSummaries();
}

void TDataGrid::AddGroupSummary(const QString& fieldName, TSummaryKind kind, const QString& format)
{
    m_groupItems.append({QString(), fieldName, kind, format});
    m_model->RecountSummaries();
}

void TDataGrid::RemoveFooterSummary(int index)
{
    if (index >= 0 && index < m_footerItems.size())
        m_footerItems.removeAt(index);
    m_model->RecountSummaries();
}

void TDataGrid::SetFooterSummary(int index, const TGridSummaryItem& item)
{
    if (index >= 0 && index < m_footerItems.size())
        m_footerItems[index] = item;
    m_model->RecountSummaries();
}

void TDataGrid::RemoveGroupSummary(int index)
{
    if (index >= 0 && index < m_groupItems.size())
        m_groupItems.removeAt(index);
    m_model->RecountSummaries();
}

void TDataGrid::ClearSummaries()
{
    m_footerItems.clear();
    m_groupItems.clear();
    m_model->RecountSummaries();
}

QVariant TDataGrid::FooterValue(int index)
{
    Rebuild();
    return m_model->FooterValue(index);
}

QString TDataGrid::FooterText(const TGridColumn* column)
{
    Rebuild();
    QStringList parts;
    // Several summaries may sit under one column; they are shown in list order, separated by two
    // blanks. Model values run parallel to m_footerItems, so the same index serves both.
    for (int i = 0; i < m_footerItems.size(); ++i)
        if (m_footerItems[i].ColumnName.compare(column->Name(), Qt::CaseInsensitive) == 0)
            parts.append(FormatSummary(m_footerItems[i], m_model->FooterValue(i)));
    return parts.join(QStringLiteral("  "));
}

QString TDataGrid::FormatSummary(const TGridSummaryItem& item, const QVariant& value) const
{
    // With nothing to summarise, a format is still applied to 0 so that its literal text stays
    // visible; without a format the text is empty.
    if (!value.isValid() || value.isNull() || value.metaType() == QMetaType::fromType<std::nullptr_t>())
        return item.Format.isEmpty() ? QString() : FormatFloat(item.Format, 0);
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<TDateTime>()) {
        const TDateTime d = value.value<TDateTime>();
        if (!item.Format.isEmpty())
            return FormatDateTime(item.Format, d);
        // The whole part of a TDateTime is the day and the fraction the time: 45000.0 shows as a
        // date alone, 45000.5 as a date with noon.
        return std::trunc(double(d)) == double(d) ? DateToStr(d) : DateTimeToStr(d);
    }
    if (type == QMetaType::fromType<Currency>()) {
        const Currency c = value.value<Currency>();
        return FormatCurr(item.Format.isEmpty() ? QStringLiteral(",0.00") : item.Format, c);
    }
    if (type == QMetaType::fromType<qlonglong>() || type == QMetaType::fromType<int>())
        return item.Format.isEmpty() ? QString::number(value.toLongLong()) : FormatFloat(item.Format, value.toDouble());
    if (type == QMetaType::fromType<double>())
        return FormatFloat(item.Format.isEmpty() ? QStringLiteral("0.##") : item.Format, value.toDouble());
    return value.toString();
}

void TDataGrid::SetGroupByBoxVisible(bool visible)
{
    m_groupByBoxVisible = visible;
    UpdateParts();
}

void TDataGrid::SetFooterVisible(bool visible)
{
    m_footerVisible = visible;
    UpdateParts();
}

void TDataGrid::SetFilterRowVisible(bool visible)
{
    m_filterRowVisible = visible;
    UpdateParts();
}

void TDataGrid::SetEditing(bool editing)
{
    m_editing = editing;
}

void TDataGrid::SetMultiSelect(bool multiSelect)
{
    m_multiSelect = multiSelect;
    // Extended selection lets Ctrl and Shift add rows; single selection keeps at most one.
    m_view->setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TDataGrid::SetDefaultRowHeight(int height)
{
    m_rowHeight = height;
    m_view->verticalHeader()->setDefaultSectionSize(height);
}

void TDataGrid::Rebuild()
{
    m_model->EnsureBuilt();
}

int TDataGrid::DisplayRowCount()
{
    Rebuild();
    return m_model->rowCount();
}

bool TDataGrid::IsGroupRow(int displayRow)
{
    Rebuild();
    return m_model->RowGroup(displayRow) >= 0;
}

int TDataGrid::DisplayRowRecord(int displayRow)
{
    Rebuild();
    return m_model->RowRecord(displayRow);
}

int TDataGrid::DisplayRowOfRecord(int record)
{
    Rebuild();
    return m_model->DisplayRowOfRecord(record);
}

int TDataGrid::GroupLevel(int displayRow)
{
    Rebuild();
    const int g = m_model->RowGroup(displayRow);
    // A negative group number marks a data row, which has no level. The same test in the methods
    // below gives an empty text, a count of 0 or false.
    return g >= 0 ? m_model->GroupAt(g).Level : -1;
}

QString TDataGrid::GroupRowText(int displayRow)
{
    Rebuild();
    const int g = m_model->RowGroup(displayRow);
    return g >= 0 ? m_model->GroupText(g) : QString();
}

int TDataGrid::GroupRecordCount(int displayRow)
{
    Rebuild();
    const int g = m_model->RowGroup(displayRow);
    return g >= 0 ? m_model->GroupAt(g).Count : 0;
}

QVariant TDataGrid::GroupSummaryValue(int displayRow, int summaryIndex)
{
    Rebuild();
    const int g = m_model->RowGroup(displayRow);
    // summaryIndex counts in the order of GroupSummaries(). A data row or an index out of range
    // gives an invalid QVariant.
    if (g < 0 || summaryIndex < 0 || summaryIndex >= int(m_model->GroupAt(g).Summaries.size()))
        return {};
    return m_model->GroupAt(g).Summaries[summaryIndex];
}

bool TDataGrid::GroupExpanded(int displayRow)
{
    Rebuild();
    const int g = m_model->RowGroup(displayRow);
    return g >= 0 && m_model->GroupAt(g).Expanded;
}

void TDataGrid::SetGroupExpanded(int displayRow, bool expanded)
{
    Rebuild();
    m_model->SetGroupExpanded(m_model->RowGroup(displayRow), expanded);
}

void TDataGrid::FullExpand()
{
    m_model->SetAllExpanded(true);
}

void TDataGrid::FullCollapse()
{
    m_model->SetAllExpanded(false);
}

int TDataGrid::FilteredRecordCount()
{
    Rebuild();
    return m_model->FilteredCount();
}

QVariant TDataGrid::CellValue(int record, const TGridColumn* column) const
{
    TDataSet* ds = DataSet();
    const TField* field = column->Field();
    // Field() is non-null only with an open dataset, so testing it first is what allows ds to be
    // used without a check of its own.
    if (!field || record < 0 || record >= ds->RecordCount())
        return {};
    return ds->RowValue(record, field);
}

QString TDataGrid::CellText(int record, const TGridColumn* column) const
{
    TDataSet* ds = DataSet();
    const TField* field = column->Field();
    QString text;
    if (field && record >= 0 && record < ds->RecordCount() && column->Kind() != gckCheckBox)
        text = ds->RowDisplayText(record, field);
    // Runs even when there is no field or the record is out of range, with empty text to start
    // from. That lets a handler fill a column bound to no field, but it must cope with whatever
    // record number the caller passed.
    if (column->OnGetDisplayText)
        column->OnGetDisplayText(const_cast<TGridColumn*>(column), record, text);
    return text;
}

int TDataGrid::FocusedRecord()
{
    Rebuild();
    return m_model->RowRecord(FocusedDisplayRow());
}

int TDataGrid::FocusedDisplayRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TDataGrid::SetFocusedRecord(int record)
{
    Rebuild();
    // A record inside a collapsed group yields the row of that group, which then takes the focus
    // while the dataset cursor stays put. A filtered-out record changes nothing.
    const int row = m_model->DisplayRowOfRecord(record);
    if (row < 0)
        return;
    const QModelIndex current = m_view->currentIndex();
    // Keeps the current column. The view then reports the new row to OnCurrentChanged, which moves
    // the dataset cursor.
    m_view->setCurrentIndex(m_model->index(row, current.isValid() ? current.column() : 0));
}

void TDataGrid::ScrollToColumn(const TGridColumn* column)
{
    if (!column || !column->Visible())
        return;
    const int logical = column->Index();
    const int start = m_header->sectionPosition(logical);
    const int width = m_header->sectionSize(logical);
    QScrollBar* bar = m_view->horizontalScrollBar();
    const int shown = m_view->viewport()->width();
    if (start < bar->value())
        bar->setValue(start);
    else if (start + width > bar->value() + shown)
        bar->setValue(std::min(start, start + width - shown));
}

QList<int> TDataGrid::SelectedRecords()
{
    Rebuild();
    QList<int> result;
    // Qt returns the selected rows in no set order, so the records are sorted into display order
    // below. Group rows have record -1 and are dropped, while SelectedRowCount() does count them.
    for (const QModelIndex& index : m_view->selectionModel()->selectedRows()) {
        const int record = m_model->RowRecord(index.row());
        if (record >= 0)
            result.append(record);
    }
    std::sort(result.begin(), result.end(),
              [this](int a, int b) { return m_model->DisplayRowOfRecord(a) < m_model->DisplayRowOfRecord(b); });
    return result;
}

int TDataGrid::SelectedRowCount() const
{
    return int(m_view->selectionModel()->selectedRows().size());
}

void TDataGrid::SelectRecords(const QList<int>& records)
{
    Rebuild();
    QItemSelection selection;
    for (int record : records) {
        const int row = m_model->DisplayRowOfRecord(record);
        // For a record in a collapsed group DisplayRowOfRecord gives the group's row. Comparing
        // the record back keeps that group row from being selected in its place.
        if (row >= 0 && m_model->RowRecord(row) == record)
            selection.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    }
    // Applied as one selection, so the view changes in a single step. Each range spans all columns
    // because selectedRows() reports only fully selected rows.
    m_view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void TDataGrid::SelectAll()
{
    Rebuild();
    m_view->selectAll();
}

void TDataGrid::ClearSelection()
{
    m_view->clearSelection();
}

QString TDataGrid::CellHintAt(const QPoint& viewportPos)
{
    const QModelIndex index = m_view->indexAt(viewportPos);
    if (!index.isValid() || IsGroupRow(index.row()))
        return QString();
    TGridCellInfo cell;
    cell.DisplayRow = index.row();
    cell.Record = DisplayRowRecord(index.row());
    cell.Column = Column(index.column());
    cell.Text = index.data(Qt::DisplayRole).toString();
    QString hint;
    if (m_cellHints && cell.Column && cell.Column->Kind() == gckText) {
        TColor background = clNone;
        TColor text = clNone;
        QFont font = m_view->font();
        // The style hook is asked for its font because a bold or larger one needs more room. The
        // two colours are ignored here.
        if (OnGetCellStyle)
            OnGetCellStyle(cell, background, text, font);
        const int room = m_view->visualRect(index).width() - 2 * kGridCellPadding;
        if (QFontMetrics(font).horizontalAdvance(cell.Text) > room)
            hint = cell.Text;
    }
    // Called for every data cell, even with m_cellHints off, and can replace or empty the hint
    // worked out above.
    if (OnGetCellHint)
        OnGetCellHint(cell, hint);
    return hint;
}

TGridCustomizationForm* TDataGrid::CustomizationForm() const
{
    return static_cast<TGridCustomizationForm*>(m_customizationForm.data());
}

bool TDataGrid::ColumnsCustomizing() const
{
    return m_customizationForm && m_customizationForm->isVisible();
}

void TDataGrid::SetColumnsCustomizing(bool on)
{
    if (on) {
        // The window is created on first use and later only hidden, so it is refreshed before each
        // showing to pick up columns changed in the meantime. The QPointer leads to a new window
        // if the old one was destroyed.
        if (!m_customizationForm)
            m_customizationForm = new TGridCustomizationForm(this);
        CustomizationForm()->Refresh();
        m_customizationForm->show();
        m_customizationForm->raise();
    } else if (m_customizationForm) {
        m_customizationForm->hide();
    }
}

void TDataGrid::ColumnChanged(TGridColumn* column, bool regroup)
{
    Q_UNUSED(column);
    // Regroup is for changes that affect which rows appear or their order; anything else needs
    // just a repaint of the cells.
    if (regroup)
        m_model->Invalidate();
    else
        m_view->viewport()->update();
    UpdateParts();
    emit LayoutChanged();
}

void TDataGrid::SyncColumnsToView()
{
    const QFontMetrics fm(m_view->font());
    for (TGridColumn* c : m_columns) {
        if (c->m_width > 0) {
            m_header->resizeSection(c->Index(), c->m_width);
            continue;
        }
        // A default from the field's display width; never measured over the rows.
        const TField* f = c->Field();
        // The field's width is held to 4 to 30 characters, or 12 without a field. With digits 7
        // pixels wide, a width of 10 gives 7 * 10 + 16 = 86; a 50-pixel caption needs 74, so the
        // column gets 86. Defaults stop at 260, while widths set by the caller are taken as they
        // are.
        const int chars = f ? std::clamp(f->DisplayWidth(), 4, 30) : 12;
        const int width =
            std::max(fm.horizontalAdvance(QLatin1Char('0')) * chars + 16, fm.horizontalAdvance(c->Caption()) + 24);
        m_header->resizeSection(c->Index(), std::min(width, 260));
    }
}

void TDataGrid::UpdateParts()
{
    m_groupByBox->setVisible(m_groupByBoxVisible);
    m_groupByBox->update();
    m_footer->setVisible(m_footerVisible);
    m_footer->update();
    m_header->UpdateLayout();
}

void TDataGrid::FollowCursor()
{
    TDataSet* ds = DataSet();
    if (m_syncing || !ds || !ds->Active())
        return;
    const int record = ds->CurrentRow();
    const int row = m_model->DisplayRowOfRecord(record);
    // Moving the current index calls OnCurrentChanged at once; the raised counter keeps it from
    // moving the dataset again.
    ++m_syncing;
    if (row >= 0) {
        const QModelIndex current = m_view->currentIndex();
        const QModelIndex target = m_model->index(row, current.isValid() ? current.column() : 0);
        // In multi-selection the focus moves without touching the rows the user picked; otherwise
        // the new row also becomes the selected one.
        if (target != current)
            m_view->selectionModel()->setCurrentIndex(
                target, m_multiSelect ? QItemSelectionModel::NoUpdate
                                      : QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    --m_syncing;
    // If OnCurrentChanged has already signalled this record during the move, the numbers are equal
    // and nothing is sent. The signal is sent here when the record has no row of its own, because
    // it is filtered out or in a collapsed group.
    if (record != m_lastFocusedRecord) {
        const int previous = m_lastFocusedRecord;
        m_lastFocusedRecord = record;
        emit FocusedRecordChanged(previous, record);
    }
}

void TDataGrid::OnCurrentChanged(int displayRow)
{
    const int record = m_model->RowRecord(displayRow);
    TDataSet* ds = DataSet();
    // Group rows have no record, so focusing one leaves the dataset where it is. During
    // FollowCursor the counter is above 0 and the cursor is not moved again.
    if (!m_syncing && record >= 0 && ds && ds->Active() && ds->CurrentRow() != record) {
        ++m_syncing;
        try {
            // Records count from 0 and RecNo from 1, so record 4 becomes RecNo 5.
            ds->SetRecNo(record + 1);
        } catch (const Exception& e) {
            // The counter is lowered before the dialog opens, since FollowCursor does nothing
            // while it is raised. The way back is put off to the event loop, so that the view
            // finishes the current change first, and no focus signal is sent for the refused row.
            --m_syncing;
            MessageDlg(e.Message(), mtError, {mbOK});
            QTimer::singleShot(0, this, [this] { FollowCursor(); }); // back to the row kept
            return;
        }
        --m_syncing;
    }
    if (record >= 0 && record != m_lastFocusedRecord) {
        const int previous = m_lastFocusedRecord;
        m_lastFocusedRecord = record;
        emit FocusedRecordChanged(previous, record);
    }
}

void TDataGrid::ShowHeaderMenu(const QPoint& pos)
{
    // Right of the last column logicalIndexAt gives -1, so column is null and only the entries for
    // the whole grid are offered.
    TGridColumn* column = m_columns.value(m_header->logicalIndexAt(pos));
    QMenu menu(this);
    if (column) {
        // Sorting from the menu adds to the sorts already set instead of replacing them; see
        // SetSortOrder for the priority.
        menu.addAction(QStringLiteral("Sort Ascending"), this, [column] { column->SetSortOrder(soAscending); });
        menu.addAction(QStringLiteral("Sort Descending"), this, [column] { column->SetSortOrder(soDescending); });
        menu.addAction(QStringLiteral("Clear Sorting"), this, [this] { ClearSorting(); });
        menu.addSeparator();
        // The new group takes the next index and becomes the innermost: with groups at 0 and 1 it
        // gets 2.
        if (column->GroupIndex() < 0)
            menu.addAction(QStringLiteral("Group By This Column"), this,
                           [this, column] { column->SetGroupIndex(int(GroupColumns().size())); });
        else
            menu.addAction(QStringLiteral("Remove From Grouping"), this, [column] { column->SetGroupIndex(-1); });
        menu.addAction(QStringLiteral("Hide This Column"), this, [column] { column->SetVisible(false); });
        menu.addSeparator();
    }
    menu.addAction(m_groupByBoxVisible ? QStringLiteral("Hide Group By Box") : QStringLiteral("Show Group By Box"),
                   this, [this] { SetGroupByBoxVisible(!m_groupByBoxVisible); });
    menu.addAction(m_footerVisible ? QStringLiteral("Hide Footer") : QStringLiteral("Show Footer"), this,
                   [this] { SetFooterVisible(!m_footerVisible); });
    menu.addAction(m_filterRowVisible ? QStringLiteral("Hide Filter Row") : QStringLiteral("Show Filter Row"), this,
                   [this] { SetFilterRowVisible(!m_filterRowVisible); });
    menu.addAction(QStringLiteral("Full Expand"), this, [this] { FullExpand(); });
    menu.addAction(QStringLiteral("Full Collapse"), this, [this] { FullCollapse(); });
    // exec() returns only after the menu has closed, so the menu can live on the stack and the
    // column pointer captured by its actions is used while this call is running.
    menu.exec(m_header->mapToGlobal(pos));
}

QList<TDataGrid::TExportRow> TDataGrid::ExportRows(bool allRows)
{
    Rebuild();
    return m_model->ExportRows(allRows);
}
