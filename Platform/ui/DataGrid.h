#pragma once

#include "memtable/CsvWriter.h"
#include "memtable/DataSet.h" // DataSource.h needs the complete TDataSet
#include "memtable/DataSource.h"
#include "vcl/Graphics.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTableView>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QLineEdit;
class QPainter;
class TDataGrid;
class TDataSet;
class TDataSource;
class TField;
class TGridBand;
class TGridCustomizationForm;
class TGridFooter;
class TGridGroupByBox;
class TGridHeader;
class TGridModel;

// Summary kinds, numbered as the program stores them.
enum TSummaryKind { skNone = 0, skSum = 1, skMin = 2, skMax = 3, skCount = 4, skAverage = 5 };
QString SummaryKindName(TSummaryKind kind); // "None", "Sum", "Min", "Max", "Count", "Average"
// The kinds a field of this type offers: None and Count always; Max and Min for numbers,
// dates and times; Sum and Average for numbers only.
QList<TSummaryKind> SummaryKindsForFieldType(int fieldType);

enum TGridSortOrder { soNone = 0, soAscending = 1, soDescending = 2 };
enum TGridColumnKind { gckText, gckCheckBox };

// "col" and the field name without blanks: Client No gives colClientNo.
QString ColumnNameForField(const QString& fieldName);

// A grid column bound to a field of the grid's dataset.
class TGridColumn : public QObject
{
    Q_OBJECT
public:
    TGridColumn(TDataGrid* grid, const QString& name, const QString& fieldName);

    TDataGrid* Grid() const { return m_grid; }
    QString Name() const { return objectName(); }
    int Index() const;       // creation position (the model column)
    int VisualIndex() const; // position on the screen
    void SetVisualIndex(int index);

    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& fieldName);
    TField* Field() const; // nullptr while the dataset is closed
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    int Width() const;
    void SetWidth(int width);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    TGridColumnKind Kind() const { return m_kind; }
    void SetKind(TGridColumnKind kind);
    // Check-box columns: the stored values of ticked and unticked (-1 and 0 by default).
    QVariant CheckedValue() const { return m_checked; }
    void SetCheckedValue(const QVariant& value)
    {
        m_checked = value;
        Changed(false);
    }
    QVariant UncheckedValue() const { return m_unchecked; }
    void SetUncheckedValue(const QVariant& value)
    {
        m_unchecked = value;
        Changed(false);
    }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Filtering() const { return m_filtering; } // offers a filter-row edit
    void SetFiltering(bool filtering);
    QString FilterText() const { return m_filterText; }
    void SetFilterText(const QString& text);
    TGridSortOrder SortOrder() const { return m_sortOrder; }
    void SetSortOrder(TGridSortOrder order);
    int SortIndex() const { return m_sortIndex; }
    int GroupIndex() const { return m_groupIndex; } // -1: not grouped
    void SetGroupIndex(int index);
    TGridBand* Band() const { return m_band; }
    void SetBand(TGridBand* band);
    Qt::Alignment Alignment() const; // numbers right, check boxes centred
    void SetAlignment(Qt::Alignment alignment)
    {
        m_alignment = alignment;
        m_alignmentSet = true;
    }

    // Lookup columns: the cell is edited through a drop-down of the rows of a list dataset,
    // the list fields side by side (the first shows in the closed editor); the chosen row's
    // key field value is stored in the column's field.
    void SetLookup(TDataSet* list, const QString& keyField, const QStringList& listFields, int dropDownWidth = 0);
    TDataSet* LookupDataSet() const { return m_lookupList; }
    QString LookupKeyField() const { return m_lookupKey; }
    QStringList LookupListFields() const { return m_lookupFields; }
    int LookupDropDownWidth() const { return m_lookupWidth; }

    // Replaces the display text of a record (the record is the dataset row, 0-based). A
    // column with this handler sorts, groups and filters on the text it gives.
    std::function<void(TGridColumn* column, int record, QString& text)> OnGetDisplayText;

private:
    friend class TDataGrid;
    friend class TGridHeader;
    friend class TGridGroupByBox;
    void Changed(bool regroup);

    TDataGrid* m_grid;
    QString m_fieldName;
    QString m_caption;
    int m_width = 0;
    bool m_visible = true;
    TGridColumnKind m_kind = gckText;
    QVariant m_checked = -1;
    QVariant m_unchecked = 0;
    bool m_readOnly = false;
    bool m_filtering = true;
    QString m_filterText;
    TGridSortOrder m_sortOrder = soNone;
    int m_sortIndex = -1;
    int m_groupIndex = -1;
    QPointer<TGridBand> m_band;
    Qt::Alignment m_alignment;
    bool m_alignmentSet = false;
    QPointer<TDataSet> m_lookupList;
    QString m_lookupKey;
    QStringList m_lookupFields;
    int m_lookupWidth = 0;
};

// A header band over several columns.
class TGridBand : public QObject
{
    Q_OBJECT
public:
    TGridBand(TDataGrid* grid, const QString& caption);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption);
    QList<TGridColumn*> Columns() const;

private:
    TDataGrid* m_grid;
    QString m_caption;
};

// A footer summary (under ColumnName, over FieldName) or a group summary (ColumnName
// empty: shown in the group row). Format is a number picture of FormatFloat; literal text
// in it is kept ("Net:Sum= 0 "). An empty format shows the plain value.
struct TGridSummaryItem
{
    QString ColumnName;
    QString FieldName;
    TSummaryKind Kind = skNone;
    QString Format;
};

// What a cell hook is told.
struct TGridCellInfo
{
    int DisplayRow = -1;
    int Record = -1; // dataset row; -1 for a group row
    TGridColumn* Column = nullptr;
    bool Selected = false;
    bool Focused = false;
    QString Text;
};

// The data grid: a table view over a model of the dataset of its data source, with
// columns bound to fields, sorting, a filter row, grouping with expand and collapse,
// footer and group summaries, header bands, multi-selection, cell hooks, check-box columns,
// layouts in files and exports to .xlsx, HTML and CSV. Rows are painted, never widgets;
// the order, groups and summaries are worked out once per change of the data or of the
// grid's settings, not per paint.
class TDataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit TDataGrid(QWidget* parent = nullptr);
    ~TDataGrid() override;

    TDataSource* DataSource() const { return m_dataSource; }
    void SetDataSource(TDataSource* dataSource);
    TDataSet* DataSet() const;

    // --- columns
    TGridColumn* AddColumn(const QString& fieldName, const QString& caption = QString(), int width = 0,
                           bool visible = true, const QString& name = QString());
    void CreateAllColumns(); // one column per field of the open dataset
    void ClearColumns();
    void RemoveColumn(TGridColumn* column);
    int ColumnCount() const { return int(m_columns.size()); }
    TGridColumn* Column(int index) const { return m_columns.value(index); }
    TGridColumn* ColumnByName(const QString& name) const; // ignoring case
    TGridColumn* ColumnForField(const QString& fieldName) const;
    QList<TGridColumn*> VisibleColumns() const; // in screen order
    QList<TGridColumn*> GroupColumns() const;   // by group index
    QList<TGridColumn*> SortColumns() const;    // by sort index
    void ClearSorting();
    void ClearGrouping();

    TGridBand* AddBand(const QString& caption);
    QList<TGridBand*> Bands() const { return m_bands; }
    void ClearBands();

    // --- summaries
    void AddFooterSummary(const QString& columnName, const QString& fieldName, TSummaryKind kind,
                          const QString& format = QString());
    void AddGroupSummary(const QString& fieldName, TSummaryKind kind, const QString& format = QString());
    const QList<TGridSummaryItem>& FooterSummaries() const { return m_footerItems; }
    const QList<TGridSummaryItem>& GroupSummaries() const { return m_groupItems; }
    void RemoveFooterSummary(int index);
    void SetFooterSummary(int index, const TGridSummaryItem& item);
    void RemoveGroupSummary(int index);
    void ClearSummaries();
    QVariant FooterValue(int index);               // of FooterSummaries()[index]
    QString FooterText(const TGridColumn* column); // what the footer shows under it
    QString FormatSummary(const TGridSummaryItem& item, const QVariant& value) const;

    // --- parts of the view
    bool GroupByBoxVisible() const { return m_groupByBoxVisible; }
    void SetGroupByBoxVisible(bool visible);
    bool FooterVisible() const { return m_footerVisible; }
    void SetFooterVisible(bool visible);
    bool FilterRowVisible() const { return m_filterRowVisible; }
    void SetFilterRowVisible(bool visible);
    bool Editing() const { return m_editing; }
    void SetEditing(bool editing);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool multiSelect);
    int DefaultRowHeight() const { return m_rowHeight; }
    void SetDefaultRowHeight(int height);

    // --- rows as shown: group rows and the records of expanded groups
    int DisplayRowCount();
    bool IsGroupRow(int displayRow);
    int DisplayRowRecord(int displayRow); // -1 for a group row
    int DisplayRowOfRecord(int record);   // the record's row, or its collapsed group's; -1 when filtered out
    int GroupLevel(int displayRow);
    QString GroupRowText(int displayRow);
    int GroupRecordCount(int displayRow); // records under a group row
    QVariant GroupSummaryValue(int displayRow, int summaryIndex);
    bool GroupExpanded(int displayRow);
    void SetGroupExpanded(int displayRow, bool expanded);
    void FullExpand();
    void FullCollapse();
    int FilteredRecordCount(); // records that pass the filter row
    QString CellText(int record, const TGridColumn* column) const;
    QVariant CellValue(int record, const TGridColumn* column) const;

    // --- focus and selection (records are dataset rows, 0-based)
    int FocusedRecord();
    void SetFocusedRecord(int record);
    int FocusedDisplayRow() const;
    // Scrolls the rows sideways, as little as it takes, until the column is in view.
    void ScrollToColumn(const TGridColumn* column);
    QList<int> SelectedRecords(); // group rows are left out
    int SelectedRowCount() const;
    void SelectRecords(const QList<int>& records);
    void SelectAll();
    void ClearSelection();

    // --- hooks
    std::function<void(const TGridCellInfo& cell, TColor& background, TColor& text, QFont& font)> OnGetCellStyle;
    // Paints a cell instead of the grid (set handled) or on top of it.
    std::function<void(QPainter* painter, const QRect& rect, const TGridCellInfo& cell, bool& handled)>
        OnCustomDrawCell;

    // --- cell hints: with them on, a data cell whose text is cut off shows its whole text
    // as a hint; OnGetCellHint may give another text (an empty one shows no hint).
    bool CellHints() const { return m_cellHints; }
    void SetCellHints(bool on) { m_cellHints = on; }
    std::function<void(const TGridCellInfo& cell, QString& hint)> OnGetCellHint;
    // The hint of the cell under a point of the view's viewport.
    QString CellHintAt(const QPoint& viewportPos);

    // --- the column customisation window, where columns are shown and hidden
    bool ColumnsCustomizing() const;
    void SetColumnsCustomizing(bool on);
    TGridCustomizationForm* CustomizationForm() const; // nullptr until first shown

    // --- layout files (ini format) and exports
    void SaveLayout(const QString& fileName) const;
    void LoadLayout(const QString& fileName);
    // Group rows are written expanded; allRows ignores the filter row.
    void ExportToXlsx(const QString& fileName, bool allRows = false);
    void ExportToHtml(const QString& fileName, bool allRows = false);
    // UTF-8 with a byte-order mark unless the old code page is asked for; text values that a
    // spreadsheet would take as formulas are guarded (TCsvWriter).
    void ExportToCsv(const QString& fileName, bool allRows = false, QChar separator = QLatin1Char(','),
                     TCsvEncoding encoding = TCsvEncoding::Utf8);

    QTableView* View() const { return m_view; }
    TGridHeader* Header() const { return m_header; }
    TGridModel* Model() const { return m_model; }
    // Works out the order, groups and summaries now if a change is pending.
    void Rebuild();

signals:
    void FocusedRecordChanged(int previousRecord, int record);
    void SelectionChanged();
    void RecordDoubleClicked(int record);
    void LayoutChanged(); // columns, sorting, grouping or filter changed

private:
    friend class TGridColumn;
    friend class TGridBand;
    friend class TGridModel;
    friend class TGridHeader;
    friend class TGridFooter;
    friend class TGridGroupByBox;
    friend class TGridDelegate;
    friend class TGridTableView;
    void ColumnChanged(TGridColumn* column, bool regroup);
    void SyncColumnsToView();
    void FollowCursor();
    void OnCurrentChanged(int displayRow);
    void UpdateParts();
    void ShowHeaderMenu(const QPoint& pos);
    struct TExportRow
    {
        int Group;
        int Record;
    };
    QList<TExportRow> ExportRows(bool allRows);

    QPointer<TDataSource> m_dataSource;
    QList<TGridColumn*> m_columns;
    QList<TGridBand*> m_bands;
    QList<TGridSummaryItem> m_footerItems;
    QList<TGridSummaryItem> m_groupItems;
    TGridModel* m_model;
    QTableView* m_view;
    TGridHeader* m_header;
    TGridFooter* m_footer;
    TGridGroupByBox* m_groupByBox;
    bool m_groupByBoxVisible = false;
    bool m_footerVisible = false;
    bool m_filterRowVisible = false;
    bool m_editing = true;
    bool m_multiSelect = false;
    bool m_cellHints = false;
    QPointer<QWidget> m_customizationForm; // the TGridCustomizationForm
    int m_rowHeight = 24;
    int m_lastFocusedRecord = -1;
    int m_syncing = 0;
    int m_nextSortIndex = 0;
};
