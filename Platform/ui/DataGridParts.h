#pragma once

// The inner parts of TDataGrid; only the grid's own sources include this.

#include "ui/DataGrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>

#include <memory>

class TGridSortKey;
class TGridSortKeys;

// The rows the grid shows: the records that pass the filter row in the grid's order,
// under their group rows. Built once per change (Invalidate schedules it, EnsureBuilt
// runs it at once).
class TGridModel : public QAbstractTableModel
{
public:
    struct TGroup
    {
        int Level = 0;
        int Parent = -1;
        int First = 0; // position in the ordered records
        int Count = 0;
        QString Key; // the path of group values, for the expanded state
        QString ValueText;
        bool Expanded = false;
        std::vector<QVariant> Summaries;
        std::vector<int> Children;
    };

    explicit TGridModel(TDataGrid* grid);
    ~TGridModel() override;

    void Attach(TDataSource* source);
    void Detach();
    void Invalidate();
    void EnsureBuilt();
    // The summaries are counted anew over the rows shown; the rows, and what is selected, stay.
    void RecountSummaries();
    void InsertColumn(TGridColumn* column);
    void RemoveColumn(TGridColumn* column);

    int RowGroup(int row) const;
    int RowRecord(int row) const;
    int DisplayRowOfRecord(int record) const;
    const TGroup& GroupAt(int group) const { return m_groups[size_t(group)]; }
    QString GroupText(int group) const;
    void SetGroupExpanded(int group, bool expanded);
    void SetAllExpanded(bool expanded);
    int FilteredCount() const { return int(m_order.size()); }
    QVariant FooterValue(int index) const;
    // The rows of an export, every group expanded; allRows builds without the filter row
    // until EndExport.
    QList<TDataGrid::TExportRow> ExportRows(bool allRows);
    void EndExport();
    bool ToggleCheck(const QModelIndex& index);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct TRow
    {
        int Group;
        int Record;
    };
    void ConnectDataSet();
    void Build(std::vector<int>& order, std::vector<TGroup>& groups, bool applyFilter) const;
    void Flatten();
    void ComputeSummaries();
    bool WriteCell(int record, TGridColumn* column, const QVariant& value, bool asText);

    TDataGrid* m_grid;
    QPointer<TDataSource> m_source;
    QPointer<TDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    QList<QMetaObject::Connection> m_dataSetConnections;
    bool m_dirty = true;
    bool m_scheduled = false;
    bool m_defaultExpanded = false;
    bool m_ignoreFilter = false;
    QSet<QString> m_toggled; // groups whose state differs from the default
    std::vector<int> m_order;
    std::vector<TGroup> m_groups;
    std::vector<TRow> m_rows;
    std::vector<int> m_displayOfRecord;
    // The sort's keys and scratch, kept from build to build: a grid in an order rebuilds
    // on every change of a row, and fresh memory costs more than the sort itself.
    std::unique_ptr<TGridSortKeys> m_sortKeys;
    std::vector<QVariant> m_footerValues;
};

class TGridTableView : public QTableView
{
public:
    explicit TGridTableView(TDataGrid* grid);
    void RefreshGeometries() { updateGeometries(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    TDataGrid* m_grid;
};

// Column captions with the bands above them and the filter row below them.
class TGridHeader : public QHeaderView
{
public:
    explicit TGridHeader(TDataGrid* grid);

    int BandHeight() const;
    int CaptionHeight() const { return m_captionHeight; }
    int FilterHeight() const;
    void UpdateLayout();
    void UpdateFilterEditors();
    QLineEdit* FilterEditor(int logical) const { return m_editors.value(logical); }
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void updateGeometries() override;

private:
    void PlaceEditors();
    bool OverGroupByBox(const QPointF& pos) const;
    TDataGrid* m_grid;
    int m_captionHeight = 26;
    QHash<int, QLineEdit*> m_editors;
    bool m_pressInCaption = false;
    int m_pressedColumn = -1; // logical index of a caption being dragged
    QPointF m_pressPos;
};

class TGridFooter : public QWidget
{
public:
    explicit TGridFooter(TDataGrid* grid);
    QSize sizeHint() const override { return {100, 26}; }

    struct TCellText
    {
        QString Text;
        QRect Rect; // where it is drawn, in the footer's coordinates
        Qt::Alignment Alignment;
    };
    // The summaries as drawn: a text longer than its column runs on over the neighbouring
    // columns that show none (leftwards when right-aligned), as far as it needs.
    QList<TCellText> CellTexts() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TDataGrid* m_grid;
};

class TGridGroupByBox : public QWidget
{
public:
    explicit TGridGroupByBox(TDataGrid* grid);
    QSize sizeHint() const override { return {100, 38}; }
    // Shown while a column header is dragged over the box.
    void SetDropHint(bool on);
    bool DropHint() const { return m_dropHint; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct TChip
    {
        QRect Rect;
        QRect Close;
        TGridColumn* Column;
    };
    QList<TChip> Chips() const;
    TDataGrid* m_grid;
    bool m_dropHint = false;
};

class TGridDelegate : public QStyledItemDelegate
{
public:
    explicit TGridDelegate(TDataGrid* grid);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Lookup columns edit through a drop-down of their list; other cells as text.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    void PaintGroupRow(QPainter* painter, const QStyleOptionViewItem& option, int row) const;
    TDataGrid* m_grid;
};

// Colours of the grid's look.
// Inner space of a data cell on each side of its text.
inline constexpr int kGridCellPadding = 6;

namespace GridLook {
inline const QColor RowBase{0xFF, 0xFF, 0xFF};
inline const QColor RowAlternate{0xF4, 0xF7, 0xFB};
inline const QColor GroupRow{0xE6, 0xEC, 0xF3};
inline const QColor Selected{0xCC, 0xE3, 0xF8};
inline const QColor FocusedRow{0xE2, 0xEE, 0xFA};
inline const QColor FocusFrame{0x2F, 0x6F, 0xB3};
inline const QColor Lines{0xE0, 0xE4, 0xEA};
inline const QColor Text{0x1F, 0x29, 0x33};
inline const QColor Footer{0xEE, 0xF1, 0xF5};
} // namespace GridLook
